// Output: the dialogue's lines on standard output, and hints and messages on
// standard error. The lowest layer; every other part of the program may use
// it, and it uses none of them.
#ifndef TASTWERK_AUSGABE_H
#define TASTWERK_AUSGABE_H

// One line, flushed at once, so it is on the screen before a pause or a read.
void zeile(const char* text);

// Text without a line end, flushed.
void ausgabe(const char* text);

// What is still pending on standard output, onto the screen: before a read.
void ausgabe_leeren();

// One line on standard error, flushed at once: where both streams go to one
// file or pipe, a hint lands right after the prompt it belongs to.
void meldung(const char* text);

#endif
