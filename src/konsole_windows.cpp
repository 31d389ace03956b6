// Console layer for Windows. Standard input and output stay in text mode,
// so CR LF arrives as a line feed and every line feed leaves as CR LF.
#include "konsole.h"
#include "einstellungen.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

void konsole_pause()
{
    Sleep(TASTWERK_PAUSE_MS);
}

// ---- Ctrl-C at the console ----------------------------------------------------------
// Ctrl-C and Ctrl-Break end the program by the system's default handling,
// without a message of its own. But a read from the console that they cut
// short comes back with no bytes and no error, exactly like Ctrl-Z and
// Enter, the end of the input, while the default handling ends the process
// on a thread of its own. Without more, the program would race it and might
// report an early end of the input, with status 1, although the user had
// pressed Ctrl-C.
// So the program notes these two events in a handler that changes nothing
// else: it returns FALSE, and the default handling goes on as before. It is
// the program's only handler, and its thread (the system's) only sets the
// flag; everything else still happens on the main thread. A read at the
// console that brings nothing gives the handler a short moment; if it has
// noted an interrupt, the program waits for the end that is on its way.
static std::atomic<bool> unterbrochen(false);

static BOOL WINAPI bei_abbruch(DWORD art)
{
    if (art == CTRL_C_EVENT || art == CTRL_BREAK_EVENT)
        unterbrochen = true;
    return FALSE;
}

// True if standard input is a console; the handler is installed with the
// first look. Redirected input is never cut short like that.
static bool an_konsole()
{
    static int konsole = -1;
    if (konsole < 0) {
        DWORD modus;
        konsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &modus) ? 1 : 0;
        if (konsole)
            SetConsoleCtrlHandler(bei_abbruch, TRUE);
    }
    return konsole == 1;
}

// The handler runs on a thread the system starts for the event; 100 ms is
// ample for it to be called, and short beside a person's Ctrl-Z and Enter.
// Counted by the clock: a Sleep lasts at least one tick of the system's
// timer, often 15.6 ms.
static void abbruch_abwarten()
{
    const DWORD anfang = GetTickCount();
    while (!unterbrochen && GetTickCount() - anfang < 100)
        Sleep(1);
    if (unterbrochen)
        Sleep(INFINITE);  // the default handling ends the process
}

// ---- Input ---------------------------------------------------------------------------------
long konsole_lesen(char* ziel, std::size_t n)
{
    // Console reads of large blocks can fail; a pipe or file gives up to
    // this much per call anyway.
    const std::size_t hoechstens = 16384;
    bool konsole = an_konsole();
    long r = _read(0, ziel, static_cast<unsigned>(n < hoechstens ? n : hoechstens));
    // A read cut short may also come back as an error (ERROR_OPERATION_ABORTED).
    if (r <= 0 && konsole)
        abbruch_abwarten();
    return r;
}

void konsole_binaer()
{
    _setmode(0, _O_BINARY);
}

// ---- Final key wait ------------------------------------------------------------------------
// The command processor's PAUSE shows the platform's own prompt and waits,
// at a console and on redirected input alike.
bool konsole_taste(const char*)
{
    std::system("PAUSE");
    return true;
}
