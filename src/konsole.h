// Console layer: the platform services the dialogue needs, one
// implementation per platform (konsole_posix.cpp, konsole_windows.cpp).
#ifndef TASTWERK_KONSOLE_H
#define TASTWERK_KONSOLE_H

#include <cstddef>

// The pause of the introduction (TASTWERK_PAUSE_MS milliseconds).
void konsole_pause();

// Reads up to n bytes of standard input, whatever is there now (at least one
// byte, or it waits). Returns the count, 0 at end of input, < 0 on error.
long konsole_lesen(char* ziel, std::size_t n);

// The final wait for a key press, prompt included.
void konsole_warten();

#endif
