// Output to standard output. A write that fails is an error: the user did
// not get the dialogue, so the program stops with status 1, never 0.
#include "ausgabe.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] static void ausgabefehler()
{
    std::fputs("tastwerk: Die Ausgabe konnte nicht geschrieben werden. "
               "Das Programm bricht ab.\n", stderr);
    std::exit(1);
}

void ausgabe(const char* text)
{
    if (std::fputs(text, stdout) == EOF || std::fflush(stdout) == EOF)
        ausgabefehler();
}

void zeile(const char* text)
{
    if (std::fputs(text, stdout) == EOF || std::putchar('\n') == EOF)
        ausgabefehler();
    ausgabe("");
}
