// Console layer: the platform services the program needs, one implementation
// per platform (konsole_posix.cpp, konsole_windows.cpp, and konsole_web.cpp
// for the page). It uses only the output module.
#ifndef TASTWERK_KONSOLE_H
#define TASTWERK_KONSOLE_H

#include <cstddef>

// The pause of the introduction (TASTWERK_PAUSE_MS milliseconds).
void konsole_pause();

// Reads up to n bytes of standard input, whatever is there now (at least one
// byte, or it waits). Returns the count, 0 at end of input, < 0 on error.
long konsole_lesen(char* ziel, std::size_t n);

// From now on the input's bytes exactly as they come: on Windows the
// runtime's text mode would end a UTF-16 input at a byte 26 and join a byte
// 13 with a following 10. Elsewhere there is nothing to switch.
void konsole_binaer();

// The final wait for one key press at the console, the platform's way; on
// POSIX and in the page with the given prompt. False if standard input is
// no terminal (in the page: the answers come from a file): the caller then
// waits for the input's next byte itself.
bool konsole_taste(const char* aufforderung);

#endif
