// The entry reader and the entry series reader: words from standard input.
#ifndef TASTWERK_RECHNER_H
#define TASTWERK_RECHNER_H

#include "tafel.h"

#include <cstddef>

// One series into temp, up to the end mark "0".
void rechner();

// The next word into e. Ends the program with a message and status 1 if the
// input ends or cannot be read before a word is complete.
void lies_eintrag(Eintrag& e);

// The entry as a hint names it: in quotes, escaped, a long one shortened
// and its length named. Fits a buffer of gezeigt_laenge bytes.
constexpr std::size_t gezeigt_laenge = 4 * sizeof Eintrag::kopf + 48;
void gezeigt(const Eintrag& e, char* ziel);

// One more byte of the input, for the final wait when standard input is no
// terminal; it may already sit in the buffer. End of input ends the wait too.
void ein_byte_lesen();

#endif
