#!/usr/bin/env python3
"""The Windows program typed at a console, as most of its users meet it.

Wine gives the program a real console when it runs on a terminal: here a
tmux pane. The answers are typed key by key, and the whole screen, as the
pane shows it with its history, is compared: the program's lines, the
answers echoed by the console on their own lines, and the PAUSE prompt of
wine's command processor at the end.

- One answer per line, each typed when its prompt shows; Enter ends the
  final wait.
- The whole dialogue typed on one line; one printable key for the final
  wait once its prompt shows.
- A printable key typed straight after the last answer: the final wait
  takes it, and the program ends without another key.
- Ctrl-Z and Enter at a prompt: the end of the input, with its message and
  status 1.
- Ctrl-C at a prompt: the program ends at once, without a message and
  without the closing lines.

Keys typed before wine's console reads for the first time arrive mangled
(Enter as Ctrl-J): that is wine's doing, so the first keys wait until the
console has put the terminal into its own mode, which it does when the
program reads.

Usage: konsole_wine.py WINE PROGRAM    (WINEPREFIX and TASTWERK_HOMEPAGE, the
       build's web address, from the environment)
"""
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import termios
import time
from collections import namedtuple

from dialog import ENDE, homepage_given, transcript

# Wine's PAUSE prompt; the locale is set for the pane, so that it is this one.
PAUSE = "Press any key to continue..."
ZEILEN, SPALTEN = 150, 100  # a screen longer than any case's 98 lines
START = 120   # seconds for wine to start and show the first prompt
SCHRITT = 60  # seconds for any later screen the test waits for


# ---- The expected screen -----------------------------------------------------

def lesestellen(text):
    """The program's output cut after every line at which it reads: the
    prompts and the questions, the only lines ending in a question mark."""
    return re.split(r"(?<=\?\n)", text)


def bildschirm(text, echos):
    """The screen of a run whose output is text, with the console's echo of
    a typed line after the read that took it: echos[i] after the i-th read
    point, None where that read took no line (its words were typed ahead).
    The final wait is the command processor's, with its own prompt."""
    teile = lesestellen(text)
    aus = ""
    for i, teil in enumerate(teile):
        aus += teil
        if i < len(echos) and echos[i] is not None:
            aus += echos[i] + "\n"
    return re.sub(r"Druecken Sie eine beliebige Taste \. \. \. \n\Z", PAUSE + "\n", aus)


def zeile(text):
    """The keys of one typed line."""
    return list(text) + ["Enter"]


# ---- Cases -------------------------------------------------------------------
# schritte: (the text the screen must end with, the keys then typed). The
# status None means any status but the program's own 1: after Ctrl-C,
# Windows ends the program with STATUS_CONTROL_C_EXIT, wine with 0.
Fall = namedtuple("Fall", "name schritte bildschirm status")

VOLL = transcript(1, "a")  # six zeros, n, a: the full listing
FRAGEN = [t.splitlines()[-1] for t in lesestellen(VOLL)[:-1]]
ERSTE = lesestellen(VOLL)[0]  # the introduction and the first prompt
ANTWORTEN = ["0"] * 6 + ["n", "a"]

FAELLE = [
    Fall("one answer per line, Enter at the final wait",
         [(frage, zeile(a)) for frage, a in zip(FRAGEN, ANTWORTEN)] + [(PAUSE, ["Enter"])],
         bildschirm(VOLL, ANTWORTEN), 0),
    Fall("the whole dialogue on one line, a printable key at the final wait",
         [(FRAGEN[0], zeile(" ".join(ANTWORTEN))), (PAUSE, ["x"])],
         bildschirm(VOLL, [" ".join(ANTWORTEN)]), 0),
    Fall("a key typed right after the last answer is the final wait's",
         [(frage, zeile(a)) for frage, a in zip(FRAGEN, ANTWORTEN)][:-1]
         + [(FRAGEN[-1], zeile(ANTWORTEN[-1]) + ["x"])],
         bildschirm(VOLL, ANTWORTEN), 0),
    Fall("Ctrl-Z and Enter at a prompt end the input",
         [(FRAGEN[0], zeile("v") + ["C-z", "Enter"])],
         ERSTE + "v\n^Z\n" + ENDE, 1),
    Fall("Ctrl-C at a prompt ends the program without a word",
         [(FRAGEN[0], zeile("v")), ("\nv", ["C-c"])],
         ERSTE + "v\n", None),
]


# ---- tmux ----------------------------------------------------------------------

class Haenger(Exception):
    """A run that did not go on: the test fails instead of waiting for ever."""


class Tmux:
    """A tmux server of the test's own for one run, its socket in the test's
    folder: a server just told to end may still take a new session on its
    socket, and then end with it.
    The exit status comes from a shell around the program, through a file:
    tmux was seen to leave an ended program unreaped now and then, with no
    status to show."""
    laeufe = 0

    def __init__(self, ordner):
        Tmux.laeufe += 1
        self.socket = os.path.join(ordner, f"tmux-{Tmux.laeufe}")
        self.statusdatei = os.path.join(ordner, f"status-{Tmux.laeufe}")

    def __call__(self, *args):
        got = subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args],
                             capture_output=True, text=True, timeout=30,
                             env={k: v for k, v in os.environ.items() if k != "TMUX"})
        if got.returncode:
            raise RuntimeError(f"tmux {' '.join(args)}: {got.stderr.strip()}")
        return got.stdout

    def starten(self, cmd):
        # Ctrl-Z is a key at a Windows console, not the terminal's suspend
        # key. Ctrl-C reaches the shell too: it waits on (a trap, not an
        # ignored signal, which the program would inherit). The pane stays,
        # silent, when the shell has ended.
        huelle = 's=$1; shift; stty susp undef; trap : INT; "$@"; echo $? > "$s"'
        self("new-session", "-d", "-s", "lauf", "-x", str(SPALTEN), "-y", str(ZEILEN),
             "-e", "LC_ALL=C.UTF-8", "-e", "WINEDEBUG=-all",
             "-e", f"WINEPREFIX={os.environ.get('WINEPREFIX', '')}",
             "sh", "-c", huelle, "sh", self.statusdatei, *cmd,
             ";", "set-option", "-t", "lauf", "remain-on-exit", "on",
             ";", "set-option", "-t", "lauf", "remain-on-exit-format", "")

    def schirm(self):
        text = self("capture-pane", "-p", "-t", "lauf", "-S", "-", "-E", "-")
        return "\n".join(z.rstrip() for z in text.rstrip().split("\n")) + "\n"

    def format(self, was):
        return self("display-message", "-p", "-t", "lauf", was).strip()

    def liest(self):
        """Whether wine's console has the terminal in its own mode: no line
        editing by the terminal. It switches when the program reads."""
        fd = os.open(self.format("#{pane_tty}"), os.O_RDONLY | os.O_NOCTTY)
        try:
            return not termios.tcgetattr(fd)[3] & termios.ICANON
        finally:
            os.close(fd)

    def warten(self, ende, sekunden):
        frist = time.monotonic() + sekunden
        while time.monotonic() < frist:
            if self.schirm().endswith(ende + "\n") and self.liest():
                return
            status = self.status_da()
            if status is not None:
                raise Haenger(f"the program ended (status {status}) before the screen ended with {ende!r}")
            time.sleep(0.2)
        raise Haenger(f"hung: the screen did not end with {ende!r} within {sekunden} s")

    def tippen(self, tasten):
        for t in tasten:
            self("send-keys", "-t", "lauf", *(["-l", t] if len(t) == 1 else [t]))

    def status_da(self):
        """The exit status once the program has ended, else None."""
        try:
            with open(self.statusdatei) as f:
                text = f.read()
        except FileNotFoundError:
            return None
        return int(text) if text.endswith("\n") else None

    def status(self, sekunden):
        frist = time.monotonic() + sekunden
        while time.monotonic() < frist:
            status = self.status_da()
            if status is not None:
                return status
            time.sleep(0.2)
        raise Haenger(f"hung: the program did not end within {sekunden} s after the last key")


def pruefen(fall, cmd, ordner):
    tmux = Tmux(ordner)
    fehler = []
    try:
        tmux.starten(cmd)
        for i, (ende, tasten) in enumerate(fall.schritte):
            tmux.warten(ende, START if i == 0 else SCHRITT)
            tmux.tippen(tasten)
        status = tmux.status(SCHRITT)
        schirm = tmux.schirm()
        if schirm != fall.bildschirm:
            fehler.append("screen differs:\n" + "".join(difflib.unified_diff(
                fall.bildschirm.splitlines(True), schirm.splitlines(True), "want", "got")))
        if fall.status is None and status == 1:
            fehler.append("exit status 1, the program's own for the end of the input")
        elif fall.status is not None and status != fall.status:
            fehler.append(f"exit status {status}, want {fall.status}")
    except (Haenger, RuntimeError) as e:
        try:
            schirm = tmux.schirm()[-800:]
        except RuntimeError:
            schirm = "(no screen: tmux has ended)\n"
        fehler.append(f"{e}; the screen so far ends with:\n{schirm}")
    finally:
        subprocess.run(["tmux", "-S", tmux.socket, "kill-server"], capture_output=True)
    return [f"[{fall.name}] {f}" for f in fehler]


def main():
    wine, programm = sys.argv[1:3]
    homepage_given("konsole_wine.py")
    if not shutil.which("tmux"):
        sys.exit("konsole_wine.py: tmux is missing (Debian package tmux)")
    fehler = []
    with tempfile.TemporaryDirectory() as ordner:
        for fall in FAELLE:
            fehler += pruefen(fall, [wine, programm], ordner)
    for f in fehler:
        print(f, file=sys.stderr)
    print(f"konsole: {len(fehler)} failure(s)")
    sys.exit(1 if fehler else 0)


if __name__ == "__main__":
    main()
