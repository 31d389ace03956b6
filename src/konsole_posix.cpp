// Console layer for POSIX systems.
#include "konsole.h"
#include "ausgabe.h"
#include "einstellungen.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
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
long konsole_lesen(char* ziel, std::size_t n)
{
    for (;;) {
        ssize_t r = read(STDIN_FILENO, ziel, n);
        if (r >= 0)
            return static_cast<long>(r);
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd pfd = {STDIN_FILENO, POLLIN, 0};
            poll(&pfd, 1, -1);  // readable, at its end, or failed: read tells
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

void konsole_binaer()
{
}

// ---- Final key wait ----------------------------------------------------------------
// On a terminal one key press ends the wait: for that one key the terminal
// is put into a one-key mode (no line editing, no echo, no flow control, so
// Ctrl-S and Ctrl-Q are keys like any other). Its original settings are
// saved, and every way out of the wait puts them back first:
//
//   way out of the wait               terminal                 program
//   a key, end of input, read error   restored                 goes on: line end,
//                                                              closing lines, exit 0
//   a caught signal (signale[] and    restored by the handler  dies of that signal
//     the real-time ones), SIGPIPE                             by its default action
//     of a prompt that finds no reader                         (a core where due)
//   the prompt not written (SIGPIPE   restored by the exit     the output error
//     ignored, EPIPE or another       handler                  message, exit 1
//     write error)
//   Ctrl-Z (SIGTSTP)                  restored while stopped;  stops; continued, it
//                                     one-key mode again       waits on with the prompt
//   Ctrl-Z where no shell stops it    one-key mode stays       waits on, no new prompt
//   a signal ignored or handled by    one-key mode stays       as that action says
//     someone else when the wait began
//   SIGKILL, SIGSTOP                  left as it is            cannot be caught
//
// And state by state: before the switch and after the restore every caught
// signal has the action it had before the wait. While the handlers and the
// mode change together, the caught signals are blocked, so a signal that
// comes then waits and meets the wait's state complete on one side or the
// other. Each handler runs with all the caught signals blocked, so no
// Ctrl-Z can slip in between a restore and the death that follows it.
static termios urzustand, einzeln;
static const char* aufforderung;
static bool an;      // the one-key mode was switched on
static bool wartet;  // from the switch to the restore

// The caught signals: every one whose default action ends the program and
// that can be caught. The handler restores the terminal and raises the
// signal again under its default action, so the program ends as it would
// have without us, core and all.
static const int signale[] = {
    // From the terminal's keys, its hangup and the shell's kill.
    SIGINT, SIGQUIT, SIGTERM, SIGHUP,
    // From elsewhere: a reader of standard output that has gone, timers,
    // limits of CPU time and file size, other programs.
    SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2,
    // Faults, also sent by kill, and abort. The handler needs nothing a
    // fault could have spoiled (two calls on static data); the raised signal
    // ends the program as soon as it returns, and a fault that came back
    // would meet the default action (SA_RESETHAND, which Linux applies to
    // SIGILL and SIGTRAP as well). Only a stack overflow leaves the handler
    // no stack to run on: then the kernel ends the program at once.
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT,
#ifdef __linux__
    // These end a program by default on Linux; elsewhere some are ignored
    // by default, and raising one again would not end the wait.
    SIGPOLL, SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#endif
    // Ctrl-Z: stops the program instead (anhalten).
    SIGTSTP};

// Calls f for every caught signal: the table, then the real-time signals,
// whose range the C library knows only at run time.
template <typename F>
static void jedes_signal(F f)
{
    for (int sig : signale)
        f(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        f(sig);
}

static struct sigaction vorher[NSIG];  // by signal number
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
    jedes_signal([&alle](int sig) { sigaddset(&alle, sig); });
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
    jedes_signal([](int sig) {
        // Only the default action is replaced: an ignored signal stays
        // ignored, and a handler of someone else's (a sanitizer's) stays.
        if (sigaction(sig, nullptr, &vorher[sig]) == 0 && vorher[sig].sa_handler == SIG_DFL)
            sigaction(sig, &fang, nullptr);
    });
    struct sigaction weiter = {};
    weiter.sa_handler = bei_fortsetzung;
    sigemptyset(&weiter.sa_mask);
    sigaction(SIGCONT, &weiter, &vorher_cont);
}

static void signale_lassen()
{
    jedes_signal([](int sig) { sigaction(sig, &vorher[sig], nullptr); });
    sigaction(SIGCONT, &vorher_cont, nullptr);
}

// The end of the wait: the terminal and the handlers as they were. A
// signal that comes meanwhile waits and then takes its old action.
static void warten_beenden()
{
    sigset_t maske = signale_sperren();
    if (an)
        terminal_zurueck();
    signale_lassen();
    wartet = false;
    sigprocmask(SIG_SETMASK, &maske, nullptr);
}

// The output module ends the program with exit(1) when the prompt cannot
// be written, in the one-key mode: the wait ends here then.
static void bei_exit()
{
    if (wartet)
        warten_beenden();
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
    static bool angemeldet = false;
    if (!angemeldet)
        angemeldet = std::atexit(bei_exit) == 0;

    // The one-key mode before the prompt: a key pressed as soon as the
    // prompt shows must not be flushed away by the switch.
    sigset_t maske = signale_sperren();
    signale_fangen();
    an = tcsetattr(STDIN_FILENO, TCSAFLUSH, &einzeln) == 0;
    if (!an)
        einzeln = urzustand;  // so a Ctrl-Z has no one-key mode to bring back
    wartet = true;
    sigprocmask(SIG_SETMASK, &maske, nullptr);

    ausgabe(aufforderung);
    char c;
    konsole_lesen(&c, 1);

    // A Ctrl-Z that comes now waits until the terminal is restored and then
    // stops the program the ordinary way.
    warten_beenden();
    zeile("");
    return true;
}
