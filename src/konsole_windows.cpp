// Console layer for Windows. Standard input and output stay in text mode,
// so CR LF arrives as a line feed and every line feed leaves as CR LF.
#include "konsole.h"
#include "einstellungen.h"

#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

void konsole_pause()
{
    Sleep(TASTWERK_PAUSE_MS);
}

long konsole_lesen(char* ziel, std::size_t n)
{
    // Console reads of large blocks can fail; a pipe or file gives up to
    // this much per call anyway.
    const std::size_t hoechstens = 16384;
    return _read(0, ziel, static_cast<unsigned>(n < hoechstens ? n : hoechstens));
}

void konsole_binaer()
{
    _setmode(0, _O_BINARY);
}

// The command processor's PAUSE shows the platform's own prompt and waits,
// at a console and on redirected input alike.
bool konsole_taste(const char*)
{
    std::system("PAUSE");
    return true;
}
