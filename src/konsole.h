// Console layer: the platform services the program needs, one implementation
// per platform (konsole_posix.cpp, konsole_windows.cpp). It uses only the
// output module.
#ifndef TASTWERK_KONSOLE_H
#define TASTWERK_KONSOLE_H

#include <cstddef>

// The pause of the introduction (TASTWERK_PAUSE_MS milliseconds).
void konsole_pause();

// Reads up to n bytes of standard input, whatever is there now (at least one
// byte, or it waits). Returns the count, 0 at end of input, < 0 on error.
long konsole_lesen(char* ziel, std::size_t n);

// The final wait for one key press at the console, the platform's way; on
// POSIX with the given prompt. False if standard input is no terminal: the
// caller then waits for the input's next byte itself.
bool konsole_taste(const char* aufforderung);

#endif
