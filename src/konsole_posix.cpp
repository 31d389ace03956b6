// Console layer for POSIX systems.
#include "konsole.h"
#include "ausgabe.h"
#include "einstellungen.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

void konsole_pause()
{
    timespec rest = {TASTWERK_PAUSE_MS / 1000, (TASTWERK_PAUSE_MS % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) == -1 && errno == EINTR) {
    }
}

// One read of standard input. Another program may have left it in
// non-blocking mode (the flag belongs to the open file, which the shell
// shares): "nothing yet" then means waiting for input, as a blocking read
// would. The flag itself stays as it was found.
static ssize_t lesen(char* ziel, std::size_t n)
{
    for (;;) {
        ssize_t r = read(STDIN_FILENO, ziel, n);
        if (r >= 0)
            return r;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd pfd = {STDIN_FILENO, POLLIN, 0};
            poll(&pfd, 1, -1);  // readable, at its end, or failed: read tells
        } else if (errno != EINTR) {
            return r;
        }
    }
}

long konsole_lesen(char* ziel, std::size_t n)
{
    return static_cast<long>(lesen(ziel, n));
}

void konsole_binaer()
{
}

// ---- Final key wait ----------------------------------------------------------------
// On a terminal one key press ends the wait: for that one key the terminal
// is put into a one-key mode (no line editing, no echo, no flow control, so
// Ctrl-S and Ctrl-Q are keys like any other). Its original settings are
// saved in order to restore them afterwards, before a signal ends the
// program during the wait, and before Ctrl-Z stops it; when the job is
// continued, the one-key mode and the prompt come back. Each handler runs
// with all the caught signals blocked, so no Ctrl-Z can slip in between a
// restore and the death that follows it.
static termios urzustand, einzeln;
static const char* aufforderung;

// Ctrl-Z last; every one of them can hit the wait from the terminal.
static const int signale[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
constexpr std::size_t anzahl_signale = sizeof signale / sizeof signale[0];
static struct sigaction vorher[anzahl_signale];
static struct sigaction fang;

// Set when the program is continued after a stop. A process group that no
// shell controls (the program started straight by a terminal window, for
// one) is never stopped by Ctrl-Z: then the wait simply goes on.
static volatile sig_atomic_t fortgesetzt;
static struct sigaction vorher_cont;

static void bei_fortsetzung(int)
{
    fortgesetzt = 1;
}

static void terminal_zurueck()
{
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &urzustand);
}

// Stops the program as Ctrl-Z would have without us, with the shell's
// terminal back in place, and takes up the wait again when continued.
static void anhalten()
{
    fortgesetzt = 0;
    terminal_zurueck();
    raise(SIGTSTP);  // the default action is back (SA_RESETHAND), but blocked here
    sigset_t halt;
    sigemptyset(&halt);
    sigaddset(&halt, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &halt, nullptr);  // stopped here until continued
    sigprocmask(SIG_BLOCK, &halt, nullptr);
    sigaction(SIGTSTP, &fang, nullptr);
    if (!fortgesetzt) {
        // No stop happened: back to the one-key mode as it was, without
        // throwing away a key or printing the prompt again.
        tcsetattr(STDIN_FILENO, TCSANOW, &einzeln);
        return;
    }
    // After a stop the shell's job line stands after the prompt.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &einzeln);
    ssize_t r = write(STDOUT_FILENO, aufforderung, std::strlen(aufforderung));
    (void)r;  // nothing sensible to do about it inside a signal handler
}

// Runs with the default action already back in place (SA_RESETHAND): a
// signal raised again ends the program as it would have without us.
static void bei_signal(int sig)
{
    int alt = errno;
    if (sig == SIGTSTP) {
        anhalten();
    } else {
        terminal_zurueck();
        raise(sig);
    }
    errno = alt;
}

static sigset_t gefangene()
{
    sigset_t alle;
    sigemptyset(&alle);
    for (int sig : signale)
        sigaddset(&alle, sig);
    return alle;
}

// Blocks the caught signals while the handlers and the terminal change
// together, so that no handler sees one half changed; returns the old mask.
static sigset_t signale_sperren()
{
    sigset_t alle = gefangene(), alt;
    sigprocmask(SIG_BLOCK, &alle, &alt);
    return alt;
}

static void signale_fangen()
{
    fang.sa_handler = bei_signal;
    fang.sa_flags = SA_RESETHAND;
    fang.sa_mask = gefangene();
    for (std::size_t i = 0; i < anzahl_signale; ++i) {
        sigaction(signale[i], nullptr, &vorher[i]);
        if (vorher[i].sa_handler != SIG_IGN)  // an ignored signal stays ignored
            sigaction(signale[i], &fang, nullptr);
    }
    struct sigaction weiter = {};
    weiter.sa_handler = bei_fortsetzung;
    sigemptyset(&weiter.sa_mask);
    sigaction(SIGCONT, &weiter, &vorher_cont);
}

static void signale_lassen()
{
    for (std::size_t i = 0; i < anzahl_signale; ++i)
        sigaction(signale[i], &vorher[i], nullptr);
    sigaction(SIGCONT, &vorher_cont, nullptr);
}

bool konsole_taste(const char* text)
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &urzustand) != 0)
        return false;
    einzeln = urzustand;
    einzeln.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    einzeln.c_iflag &= ~static_cast<tcflag_t>(IXON);
    einzeln.c_cc[VMIN] = 1;
    einzeln.c_cc[VTIME] = 0;
    aufforderung = text;

    // The one-key mode before the prompt: a key pressed as soon as the
    // prompt shows must not be flushed away by the switch.
    sigset_t maske = signale_sperren();
    signale_fangen();
    bool an = tcsetattr(STDIN_FILENO, TCSAFLUSH, &einzeln) == 0;
    if (!an)
        einzeln = urzustand;  // so a Ctrl-Z has no one-key mode to bring back
    sigprocmask(SIG_SETMASK, &maske, nullptr);

    ausgabe(aufforderung);
    char c;
    lesen(&c, 1);

    // A Ctrl-Z that comes now waits until the terminal is restored and then
    // stops the program the ordinary way.
    maske = signale_sperren();
    if (an)
        terminal_zurueck();
    signale_lassen();
    sigprocmask(SIG_SETMASK, &maske, nullptr);
    zeile("");
    return true;
}
