// Output to standard output and standard error. A write to standard output
// that fails is an error: the user did not get the dialogue, so the program
// stops with status 1, never 0.
#include "ausgabe.h"

#include <cstdio>
#include <cstdlib>

void meldung(const char* text)
{
    // Flushed every time: some runtimes (msvcrt) buffer standard error
    // fully when it is no console.
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

[[noreturn]] static void ausgabefehler()
{
    meldung("tastwerk: Die Ausgabe konnte nicht geschrieben werden. "
            "Das Programm bricht ab.");
    std::exit(1);
}

void ausgabe_leeren()
{
    if (std::fflush(stdout) == EOF)
        ausgabefehler();
}

void ausgabe(const char* text)
{
    if (std::fputs(text, stdout) == EOF)
        ausgabefehler();
    ausgabe_leeren();
}

void zeile(const char* text)
{
    if (std::fputs(text, stdout) == EOF || std::putchar('\n') == EOF)
        ausgabefehler();
    ausgabe_leeren();
}
