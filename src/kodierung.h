// The input's encoding: standard input as text. Answer files written on
// Windows may begin with a byte order mark; what follows it is handed on as
// the same text in UTF-8, so the entry reader sees one kind of input only.
// Uses the console layer and the output module.
#ifndef TASTWERK_KODIERUNG_H
#define TASTWERK_KODIERUNG_H

#include <cstddef>

// Up to n bytes (n at least 1) of the input as text: the count, at least one
// (it waits for them), 0 at its end, below 0 on an error. Once it has ended
// or failed, every further call says so again without reading.
long text_lesen(char* ziel, std::size_t n);

#endif
