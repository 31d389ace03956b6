// Console layer for POSIX systems.
#include "konsole.h"
#include "tastwerk.h"
#include "einstellungen.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <termios.h>
#include <unistd.h>

void konsole_pause()
{
    timespec rest = {TASTWERK_PAUSE_MS / 1000, (TASTWERK_PAUSE_MS % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) == -1 && errno == EINTR) {
    }
}

long konsole_lesen(char* ziel, std::size_t n)
{
    for (;;) {
        ssize_t r = read(STDIN_FILENO, ziel, n);
        if (r >= 0 || errno != EINTR)
            return static_cast<long>(r);
    }
}

// ---- Final key wait -------------------------------------------------------------------
// On a terminal one key press ends the wait: the terminal is put into raw
// mode (no line editing, no echo) for that one key. Its original settings
// are saved in order to restore them afterwards, and before a signal that
// ends the program during the wait takes effect.
static termios urzustand;
static const int endsignale[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
static struct sigaction vorher[sizeof endsignale / sizeof endsignale[0]];

static void terminal_zurueck()
{
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &urzustand);
}

// Runs with the default action already back in place (SA_RESETHAND): the
// signal raised again ends the program as it would have without us.
static void bei_signal(int sig)
{
    terminal_zurueck();
    raise(sig);
}

static void signale_fangen()
{
    for (std::size_t i = 0; i < sizeof endsignale / sizeof endsignale[0]; ++i) {
        struct sigaction neu {};
        neu.sa_handler = bei_signal;
        neu.sa_flags = SA_RESETHAND;
        sigemptyset(&neu.sa_mask);
        sigaction(endsignale[i], nullptr, &vorher[i]);
        if (vorher[i].sa_handler != SIG_IGN)  // an ignored signal stays ignored
            sigaction(endsignale[i], &neu, nullptr);
    }
}

static void signale_lassen()
{
    for (std::size_t i = 0; i < sizeof endsignale / sizeof endsignale[0]; ++i)
        sigaction(endsignale[i], &vorher[i], nullptr);
}

static void taste_am_terminal()
{
    termios roh = urzustand;
    roh.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    roh.c_cc[VMIN] = 1;
    roh.c_cc[VTIME] = 0;
    signale_fangen();
    // Raw mode before the prompt: a key pressed as soon as the prompt shows
    // must not be flushed away by the switch.
    bool roh_an = tcsetattr(STDIN_FILENO, TCSAFLUSH, &roh) == 0;
    ausgabe("Druecken Sie eine beliebige Taste . . . ");
    char c;
    while (read(STDIN_FILENO, &c, 1) == -1 && errno == EINTR) {
    }
    if (roh_an)
        terminal_zurueck();
    signale_lassen();
}

void konsole_warten()
{
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &urzustand) == 0) {
        taste_am_terminal();
    } else {
        ausgabe("Druecken Sie eine beliebige Taste . . . ");
        ein_byte_lesen();
    }
    zeile("");
}
