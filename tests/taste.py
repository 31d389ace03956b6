#!/usr/bin/env python3
"""The final key wait and Ctrl-C on a real terminal (a pseudo-terminal that
is the program's controlling terminal).

- One key, without Enter, ends the wait: exit 0, the key not echoed, the
  terminal's settings exactly as before.
- Ctrl-C during the wait: death by SIGINT, the settings restored; so too
  every other signal of the wait's table (all but SIGTSTP), the real-time
  ones included. A signal ignored by whoever started the program (SIGHUP
  under nohup) stays ignored: the wait goes on, and a key ends it.
- A key pressed while the prompt is being written (strace holds the write
  back) ends the wait: the one-key mode is on before the prompt goes out.
- The prompt cannot be written (strace makes its write fail): the output
  error, status 1, the settings restored; with SIGPIPE as from a pipe whose
  reader has gone: death by SIGPIPE, the settings restored.
- Ctrl-C at a prompt of the dialogue: death by SIGINT, settings untouched.

- Ctrl-S and Ctrl-Q are keys like any other at the wait (no flow control).
- Ctrl-Z at the wait, as a job of an interactive shell (bash, and dash,
  which leaves the terminal as the stopped job left it): the program stops
  with the terminal's settings restored; `fg` brings back the one-key mode;
  one key ends it with status 0 and the settings as before.

Usage: taste.py PROGRAM [EMULATOR...]
"""
from dataclasses import dataclass
import fcntl
import os
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

PROMPT = b"Druecken Sie eine beliebige Taste . . . "
AUSGABEFEHLER = b"tastwerk: Die Ausgabe konnte nicht geschrieben werden. Das Programm bricht ab."
EMULATOR = []  # qemu-user and its arguments, for a build for another processor


def command(prog):
    return EMULATOR + [prog]

ANSWERS = b"0\n" * 6 + b"n\na\n"


# ---- The terminal ------------------------------------------------------------

class Terminal:
    def __init__(self, cmd, child_setup=None, **kw):
        """child_setup: called in the child before the program starts."""
        self.master, self.slave = os.openpty()
        self.before = termios.tcgetattr(self.slave)
        self.out = b""

        def setup():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if child_setup:
                child_setup()

        self.proc = subprocess.Popen(
            cmd, stdin=self.slave, stdout=self.slave, stderr=self.slave,
            start_new_session=True, preexec_fn=setup, **kw)

    def read(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if select.select([self.master], [], [], min(0.05, seconds))[0]:
                self.out += os.read(self.master, 4096)

    def wait_for(self, what, seconds=20):
        end = time.monotonic() + seconds
        while what(self) is False and time.monotonic() < end:
            self.read(0.005)
        return what(self) is not False

    def raw(self):
        return not termios.tcgetattr(self.slave)[3] & termios.ICANON

    def to_key_wait(self):
        """Answers the whole dialogue, then waits for the key wait in the
        one-key mode; False if it does not come."""
        os.write(self.master, ANSWERS)
        return self.key_wait_reached()

    def key_wait_reached(self):
        """Waits for the key wait in the one-key mode, the answers given."""
        return self.wait_for(lambda t: PROMPT in t.out and t.raw())

    def no_key_wait(self):
        return f"no key wait in raw mode; output tail {self.out[-200:]!r}"

    def finish(self, seconds=20, tail=0.2):
        try:
            rc = self.proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            rc = "still running"
        self.read(tail)
        after = termios.tcgetattr(self.slave)
        os.close(self.master)
        os.close(self.slave)
        return rc, after


# ---- How a run ends: the status, then the terminal as it was -----------------

def status_text(rc):
    """An exit status as Popen gives it, in words: -N is death by signal N."""
    if isinstance(rc, str):  # "still running"
        return rc
    if rc < 0:
        try:
            return f"death by {signal.Signals(-rc).name}"
        except ValueError:  # a real-time signal has no name of its own
            return f"death by signal {-rc}"
    return f"exit status {rc}"


TERMIOS_FIELDS = ("iflag", "oflag", "cflag", "lflag", "ispeed", "ospeed", "cc")


def ends_with(t, status, seconds=20, tail=0.2):
    """Lets the program on t end (Terminal.finish), then checks its exit
    status against status (-N: death by signal N) and the terminal's
    settings against those it had before the run. Returns failure texts."""
    rc, after = t.finish(seconds, tail)
    fails = []
    if rc != status:
        fails.append(f"{status_text(rc)}, want {status_text(status)}")
    if after != t.before:
        # Which fields differ, so that a failure shows where to look.
        changed = [n for n, a, b in zip(TERMIOS_FIELDS, t.before, after) if a != b]
        fails.append(f"terminal settings not as before: {', '.join(changed)} changed")
    return fails


# ---- Keys at the wait: one table ---------------------------------------------
# Any key ends the wait with status 0, Ctrl-S and Ctrl-Q too: the one-key
# mode has no flow control. The terminal's keys for signals that end the
# program end it by that signal. A terminal left non-blocking by another
# program is waited on all the same, and left so. Whatever ends the wait,
# the terminal is as it was before.

@dataclass
class Fall:
    """One run up to the key wait, and how it ends.
    key: the bytes typed at the wait, or a signal (an int) sent to the
      program instead.
    status: the exit status; -N is death by signal N.
    nonblocking: the terminal is handed over with O_NONBLOCK set, as
      another program may have left it; the program must leave it so."""
    name: str
    key: object
    status: int = 0
    nonblocking: bool = False


KEYS_AT_WAIT = [
    Fall("one key", b"x"),
    Fall("Ctrl-S", b"\x13"),
    Fall("Ctrl-Q", b"\x11"),
    Fall("Ctrl-C at the wait", b"\x03", -signal.SIGINT),
    Fall("Ctrl-\\ at the wait", b"\x1c", -signal.SIGQUIT),
    Fall("non-blocking terminal", b"x", nonblocking=True),
]


def key_wait(prog, fall):
    """Runs the dialogue up to the key wait, ends the wait as fall says and
    checks how the program ends. Returns failure texts."""
    t = Terminal(command(prog))
    if fall.nonblocking:
        fcntl.fcntl(t.slave, fcntl.F_SETFL, fcntl.fcntl(t.slave, fcntl.F_GETFL) | os.O_NONBLOCK)
    fails = []
    if not t.to_key_wait():
        fails.append(t.no_key_wait())
    t.read(0.3)
    if t.proc.poll() is not None:
        fails.append("the wait ended before a key was pressed")
    if isinstance(fall.key, int):
        os.kill(t.proc.pid, fall.key)
    else:
        os.write(t.master, fall.key)
    if fall.nonblocking and not fcntl.fcntl(t.slave, fcntl.F_GETFL) & os.O_NONBLOCK:
        fails.append("the program cleared O_NONBLOCK")
    fails += ends_with(t, fall.status)
    if fall.status == 0:
        # A key ended the wait: it is not echoed, only the line end follows.
        tail = t.out[t.out.rfind(PROMPT) + len(PROMPT):]
        if tail != b"\r\n":
            fails.append(f"after the prompt {tail!r}, want only the line end")
    return [f"[{fall.name}] {x}" for x in fails]


# ---- Signals at the wait -----------------------------------------------------
# The key wait's table of caught signals (src/konsole_posix.cpp), by name,
# and then the real-time range; SIGTSTP, which stops the program instead,
# has cases of its own.
CAUGHT = ["INT", "QUIT", "TERM", "HUP", "PIPE", "ALRM", "VTALRM", "PROF", "XCPU", "XFSZ",
          "USR1", "USR2", "SEGV", "BUS", "FPE", "ILL", "TRAP", "SYS", "ABRT"]
CAUGHT_LINUX = ["POLL", "PWR", "STKFLT"]
AT_ONCE = 8  # programs waiting side by side: each one only waits


def caught_signals(real_time):
    """(name, number) for each signal of the table, with the real-time range
    if real_time."""
    names = CAUGHT + (CAUGHT_LINUX if sys.platform.startswith("linux") else [])
    table = [("SIG" + n, getattr(signal, "SIG" + n)) for n in names]
    if real_time:
        table += [(f"SIGRTMIN+{s - signal.SIGRTMIN}", s)
                  for s in range(signal.SIGRTMIN, signal.SIGRTMAX + 1)]
    return table


def no_core():
    # Faults and SIGQUIT end the program with a core by default: none here.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def signals_at_wait(prog, table):
    """Each signal of table sent at the key wait: death by that signal, with
    the terminal's settings restored. Several programs wait at a time."""
    # Under the sanitizers SIGSEGV, SIGBUS and SIGFPE have the sanitizer's
    # handler, which the wait leaves in place; without it the wait catches
    # them as the others.
    env = asan_env("handle_segv=0:handle_sigbus=0:handle_sigfpe=0")
    fails = []
    for first in range(0, len(table), AT_ONCE):
        runs = [(name, sig, Terminal(command(prog), child_setup=no_core, env=env))
                for name, sig in table[first:first + AT_ONCE]]
        for _, _, t in runs:
            os.write(t.master, ANSWERS)
        for name, sig, t in runs:
            if t.key_wait_reached():
                os.kill(t.proc.pid, sig)
            else:
                fails.append(f"[{name} at the wait] {t.no_key_wait()}")
        for name, sig, t in runs:
            fails += [f"[{name} at the wait] {x}" for x in ends_with(t, -sig, tail=0)]
    return fails


def ignored_hangup(prog):
    """SIGHUP ignored by whoever started the program (as nohup does) stays
    ignored at the wait: it changes nothing there, and a key then ends the
    wait as ever."""
    t = Terminal(command(prog),
                 child_setup=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
    if not t.to_key_wait():
        t.finish(1)
        return [t.no_key_wait()]
    os.kill(t.proc.pid, signal.SIGHUP)
    t.read(0.3)
    fails = []
    if t.proc.poll() is not None:
        fails.append(f"SIGHUP ended the program: exit status {t.proc.returncode}")
    elif not t.raw():
        fails.append("SIGHUP ended the one-key mode")
    return fails + key_ends(t)


# ---- Keys that need a run of their own ---------------------------------------

def arrow_key(prog):
    """An arrow key (ESC [ A) as the key: the wait ends at its first byte,
    and the rest does not reach whoever reads the terminal next; status 0,
    the terminal as it was."""
    t = Terminal(command(prog))
    fails = []
    if not t.to_key_wait():
        fails.append(t.no_key_wait())
    os.write(t.master, b"\x1b[A")
    try:
        t.proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        fails.append("the arrow key did not end the wait: still running")
    # The next reader gets a line end typed now, and nothing before it.
    os.write(t.master, b"\n")
    time.sleep(0.2)
    os.set_blocking(t.slave, False)
    try:
        left = os.read(t.slave, 100)
    except BlockingIOError:
        left = b""
    if left != b"\n":
        fails.append(f"the next reader of the terminal gets {left!r}, want only the line end")
    return fails + ends_with(t, 0)


def ctrl_c_ctrl_z(prog, runs=200):
    """Ctrl-C and, 0 to 150 microseconds later, Ctrl-Z at the wait, many
    times; the program leads its own session, so Ctrl-Z cannot stop it.
    Whatever the order in which the two signals are handled, the program
    dies of SIGINT and the terminal is as it was."""
    fails = []
    for i in range(runs):
        t = Terminal(command(prog))
        if not t.to_key_wait():
            fails.append(f"run {i}: {t.no_key_wait()}")
            t.finish(1)
            break
        gap = (i % 16) * 10e-6
        os.write(t.master, b"\x03")
        end = time.perf_counter() + gap
        while time.perf_counter() < end:
            pass
        os.write(t.master, b"\x1a")
        fails += [f"run {i} ({gap * 1e6:.0f} us apart): {x}"
                  for x in ends_with(t, -signal.SIGINT, tail=0)]
    return fails


def orphaned_ctrl_z(prog):
    """Ctrl-Z where no shell can stop the program (it leads its own session):
    the wait goes on in the one-key mode, without the prompt again, and the
    next key ends it."""
    t = Terminal(command(prog))
    fails = []
    if not t.to_key_wait():
        return [t.no_key_wait()]
    for _ in range(2):
        os.write(t.master, b"\x1a")
        t.read(0.3)
    if process_state(t.proc.pid) in ("T", None):
        fails.append(f"state {process_state(t.proc.pid)} after Ctrl-Z, want running")
    if t.out.count(PROMPT) != 1 or not t.out.endswith(PROMPT):
        fails.append(f"output after Ctrl-Z: {t.out[-120:]!r}, want the prompt once and nothing after")
    if not t.raw():
        fails.append("not in the one-key mode after Ctrl-Z")
    return fails + key_ends(t)


def key_ends(t):
    """A key ends the wait: status 0 and the terminal as it was."""
    os.write(t.master, b"x")
    return [f"after the key: {x}" for x in ends_with(t, 0)]


def ctrl_c_in_dialogue(prog):
    """Ctrl-C at a prompt of the dialogue, before the one-key mode: death by
    SIGINT, the terminal's settings untouched."""
    t = Terminal(command(prog))
    fails = []
    if not t.wait_for(lambda t: b"mit F0 vorwaerts" in t.out):
        fails.append("no first prompt")
    os.write(t.master, b"v\n\x03")
    return fails + ends_with(t, -signal.SIGINT)


# ---- The prompt's write under strace -----------------------------------------

def asan_env(options):
    """The environment with options added to ASAN_OPTIONS: for a build with
    the sanitizers; harmless for one without."""
    return dict(os.environ,
                ASAN_OPTIONS=":".join(filter(None, (os.environ.get("ASAN_OPTIONS"), options))))


def strace_terminal(log, *args):
    """A terminal running strace with args, logged to log. The sanitizers'
    leak check cannot work under ptrace and would end a sound run with
    status 1: it is off."""
    return Terminal(["strace", "-o", log, *args], env=asan_env("detect_leaks=0"))


def strace_usable():
    """Why strace cannot run the prompt write cases here, or None."""
    if EMULATOR:
        return "the program runs under an emulator, whose writes are not the program's"
    if not shutil.which("strace"):
        return "strace not installed"
    if subprocess.run(["strace", "-o", os.devnull, "true"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        return "strace cannot trace here"
    return None


def prompt_write(prog, tmp):
    """The number of the write that carries the prompt (1 for the first),
    counted in a run under strace that ends with a key."""
    log = os.path.join(tmp, "writes")
    t = strace_terminal(log, "-e", "trace=write", "-s", "64", prog)
    ok = t.to_key_wait()
    os.write(t.master, b"x")
    t.finish()
    with open(log, encoding="latin-1") as f:
        writes = [l for l in f if l.startswith("write(")]
    for n, line in enumerate(writes, 1):
        if PROMPT.decode() in line:
            return n
    raise RuntimeError(f"no write of the prompt among {len(writes)}; key wait reached: {ok}")


def prompt_write_fails(prog, tmp, n, inject, want_rc, want_err):
    """The dialogue under strace, which makes write n (the prompt) fail as
    inject says; checks the exit status, the message and the terminal
    afterwards. Returns failure texts."""
    log = os.path.join(tmp, "injected")
    t = strace_terminal(log, "-e", "trace=write", "-e", f"inject=write:{inject}:when={n}", prog)
    os.write(t.master, ANSWERS)
    fails = ends_with(t, want_rc)
    with open(log, encoding="latin-1") as f:
        hit = [l for l in f if "INJECTED" in l]
    if len(hit) != 1 or PROMPT.decode()[:20] not in hit[0]:
        fails.append(f"the failed writes were {hit}, want the prompt's alone")
    if want_err and want_err not in t.out:
        fails.append(f"no output error message; output tail {t.out[-200:]!r}")
    return fails


def key_during_prompt(prog, tmp, n):
    """A key pressed while the prompt is being written ends the wait: the
    one-key mode, whose switch discards pending input, is on before the
    prompt goes out. strace holds the prompt's write (write n) back for
    1.5 s; the key comes meanwhile."""
    log = os.path.join(tmp, "delayed")
    t = strace_terminal(log, "-e", "trace=write",
                        "-e", f"inject=write:delay_enter=1500000:when={n}", prog)
    os.write(t.master, ANSWERS)
    fails = []
    # The closing lines' last line end is out: the held-back prompt is next.
    if not t.wait_for(lambda t: b"vorbei:\r\n" in t.out and t.out.endswith(b"\r\n\r\n")):
        fails.append(f"no closing lines; output tail {t.out[-200:]!r}")
    t.read(0.3)
    if PROMPT in t.out:
        fails.append("the prompt was out before the key: its write was not held back")
    os.write(t.master, b"x")
    try:
        t.proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        fails.append("the key pressed while the prompt was written was lost: still waiting")
        os.write(t.master, b"y")
    return fails + ends_with(t, 0)


# ---- Ctrl-Z as a job of an interactive shell ---------------------------------

def process_state(pid):
    """The state letter of a process ("T" when stopped), or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


def find_process(prog, parent):
    """The child of parent whose command line begins with the program's
    command: other tests may run the same program meanwhile."""
    want = [a.encode() for a in command(prog)]
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                with open(f"/proc/{name}/cmdline", "rb") as f:
                    if ppid == parent and f.read().split(b"\0")[:len(want)] == want:
                        return int(name)
            except (OSError, ValueError, IndexError):
                pass
    return None


def ctrl_z(prog, shell):
    """Ctrl-Z at the key wait of a job of an interactive shell, then fg and
    one key. Returns failure texts."""
    tmp = tempfile.mkdtemp()
    files = {n: os.path.join(tmp, n) for n in ("before", "stopped1", "stopped2", "after", "rc")}
    env = dict(os.environ, PS1="$ ", TERM="dumb", HOME=tmp, HISTFILE="/dev/null", ENV="")
    args = [shell, "--norc", "--noprofile", "-i"] if shell.endswith("bash") else [shell, "-i"]
    t = Terminal(args, env=env, cwd=tmp)
    fails = []

    def step(ok, what):
        if not ok:
            fails.append(f"{what}; output tail {t.out[-300:]!r}")
        return ok

    def file_done(name):
        return lambda t: os.path.exists(files[name]) and open(files[name]).read().endswith("\n")

    def stopped(pid):
        return lambda t: process_state(pid) == "T"

    def waiting_again(pid):
        # Running again, in the one-key mode, with the prompt shown anew.
        return lambda t: (process_state(pid) not in ("T", None) and t.raw()
                          and t.out.rstrip().endswith(PROMPT.rstrip()))

    try:
        os.write(t.master, b"stty -g > before\n")
        if not step(t.wait_for(file_done("before")), "the shell did not run stty"):
            return fails
        os.write(t.master, " ".join(command(prog)).encode() + b"\n")
        if not step(t.wait_for(lambda t: b"mit F0 vorwaerts" in t.out), "no first prompt"):
            return fails
        if not step(t.to_key_wait(), "no key wait in one-key mode"):
            return fails
        pid = find_process(prog, t.proc.pid)
        # Two rounds: the handler must be in place again after the first.
        for n in ("1", "2"):
            os.write(t.master, b"\x1a")
            if not step(t.wait_for(stopped(pid)), f"Ctrl-Z {n} did not stop the program"):
                return fails
            os.write(t.master, f"stty -g > stopped{n}\n".encode())
            step(t.wait_for(file_done("stopped" + n)), f"the shell did not run stty after stop {n}")
            os.write(t.master, b"fg\n")
            if not step(t.wait_for(waiting_again(pid)), f"fg {n} did not bring back the key wait"):
                return fails
        os.write(t.master, b"x")
        if not step(t.wait_for(lambda t: process_state(pid) is None), "one key did not end the wait"):
            return fails
        os.write(t.master, b"echo $? > rc; stty -g > after\n")
        step(t.wait_for(file_done("after")), "the shell did not run stty at the end")
        read = {n: open(f).read().strip() if os.path.exists(f) else None for n, f in files.items()}
        for n in ("stopped1", "stopped2"):
            if read[n] != read["before"]:
                fails.append(f"terminal while {n} {read[n]}, before {read['before']}")
        if read["after"] != read["before"]:
            fails.append(f"terminal at the end {read['after']}, before {read['before']}")
        if read["rc"] != "0":
            fails.append(f"exit status {read['rc']}, want 0")
    finally:
        t.proc.kill()
        t.finish(5)
        shutil.rmtree(tmp)
    return fails


# ---- Running -----------------------------------------------------------------

def main():
    prog = os.path.abspath(sys.argv[1])
    EMULATOR[:] = sys.argv[2:]
    fails = []

    for fall in KEYS_AT_WAIT:
        fails += key_wait(prog, fall)

    for shell in ("bash", "dash"):
        path = shutil.which(shell)
        if not path:
            fails.append(f"[Ctrl-Z under {shell}] {shell} not found")
            continue
        fails += [f"[Ctrl-Z under {shell}] {x}" for x in ctrl_z(prog, path)]

    # Every signal of the wait's table, sent. Under qemu-user (7.2) the
    # real-time signals 34 and 35 end the program before it can restore the
    # terminal: under an emulator the table goes without the real-time range.
    if EMULATOR:
        print("taste: note: the real-time signals are not sent: under qemu-user "
              "some of them (34, 35) end the program before it can restore the terminal")
    fails += signals_at_wait(prog, caught_signals(real_time=not EMULATOR))
    fails += [f"[SIGHUP ignored] {x}" for x in ignored_hangup(prog)]

    # The prompt's write fails: with EPIPE alone (as where SIGPIPE is
    # ignored), and with SIGPIPE as well (as from a pipe whose reader has gone).
    why_not = strace_usable()
    if why_not:
        print(f"taste: note: the failing and the slow prompt write are not tested: {why_not}")
    else:
        tmp = tempfile.mkdtemp()
        try:
            n = prompt_write(prog, tmp)
            for name, inject, want_rc, want_err in (
                    ("EPIPE", "error=EPIPE", 1, AUSGABEFEHLER),
                    ("SIGPIPE", "error=EPIPE:signal=SIGPIPE", -signal.SIGPIPE, None)):
                fails += [f"[prompt write fails, {name}] {x}"
                          for x in prompt_write_fails(prog, tmp, n, inject, want_rc, want_err)]
            fails += [f"[key while the prompt is written] {x}"
                      for x in key_during_prompt(prog, tmp, n)]
        finally:
            shutil.rmtree(tmp)

    fails += [f"[arrow key] {x}" for x in arrow_key(prog)]
    # qemu-user carries out a stop as SIGSTOP, which stops even a process
    # group that no shell controls; there the kernel itself would not stop
    # the program, so this case means something only without an emulator.
    if not EMULATOR:
        fails += [f"[Ctrl-Z without job control] {x}" for x in orphaned_ctrl_z(prog)]
    fails += [f"[Ctrl-C then Ctrl-Z] {x}" for x in ctrl_c_ctrl_z(prog)]
    fails += [f"[Ctrl-C in the dialogue] {x}" for x in ctrl_c_in_dialogue(prog)]

    for x in fails:
        print(x, file=sys.stderr)
    print(f"taste: {len(fails)} failure(s)")
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
