#!/usr/bin/env python3
"""The final key wait and Ctrl-C on a real terminal (a pseudo-terminal that
is the program's controlling terminal).

- One key, without Enter, ends the wait: exit 0, the key not echoed, the
  terminal's settings exactly as before.
- Ctrl-C during the wait: death by SIGINT, the settings restored.
- Ctrl-C at a prompt of the dialogue: death by SIGINT, settings untouched.

Usage: taste.py PROGRAM
"""
import fcntl
import os
import select
import signal
import subprocess
import sys
import termios
import time

PROMPT = b"Druecken Sie eine beliebige Taste . . . "
ANSWERS = b"0\n" * 6 + b"n\na\n"


class Terminal:
    def __init__(self, prog):
        self.master, self.slave = os.openpty()
        self.before = termios.tcgetattr(self.slave)
        self.out = b""
        self.proc = subprocess.Popen(
            [prog], stdin=self.slave, stdout=self.slave, stderr=self.slave,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))

    def read(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if select.select([self.master], [], [], 0.05)[0]:
                self.out += os.read(self.master, 4096)

    def wait_for(self, what, seconds=20):
        end = time.monotonic() + seconds
        while what(self) is False and time.monotonic() < end:
            self.read(0.05)
        return what(self) is not False

    def raw(self):
        return not termios.tcgetattr(self.slave)[3] & termios.ICANON

    def finish(self, seconds=20):
        try:
            rc = self.proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            rc = "still running"
        self.read(0.2)
        after = termios.tcgetattr(self.slave)
        os.close(self.master)
        os.close(self.slave)
        return rc, after


def key_wait(prog, key):
    t = Terminal(prog)
    os.write(t.master, ANSWERS)
    fails = []
    if not t.wait_for(lambda t: PROMPT in t.out and t.raw()):
        fails.append(f"no key wait in raw mode; output tail {t.out[-200:]!r}")
    t.read(0.3)
    if t.proc.poll() is not None:
        fails.append("the wait ended before a key was pressed")
    os.write(t.master, key)
    rc, after = t.finish()
    return t, rc, after, fails


def main():
    prog = sys.argv[1]
    fails = []

    t, rc, after, f = key_wait(prog, b"x")
    fails += [f"[one key] {x}" for x in f]
    if rc != 0:
        fails.append(f"[one key] exit status {rc}, want 0")
    if after != t.before:
        fails.append("[one key] terminal settings changed")
    tail = t.out[t.out.rfind(PROMPT) + len(PROMPT):]
    if tail != b"\r\n":
        fails.append(f"[one key] after the prompt {tail!r}, want only the line end")

    t, rc, after, f = key_wait(prog, b"\x03")
    fails += [f"[Ctrl-C at the wait] {x}" for x in f]
    if rc != -signal.SIGINT:
        fails.append(f"[Ctrl-C at the wait] exit status {rc}, want death by SIGINT")
    if after != t.before:
        fails.append("[Ctrl-C at the wait] terminal settings not restored")

    t = Terminal(prog)
    if not t.wait_for(lambda t: b"mit F0 vorwaerts" in t.out):
        fails.append("[Ctrl-C in the dialogue] no first prompt")
    os.write(t.master, b"v\n\x03")
    rc, after = t.finish()
    if rc != -signal.SIGINT:
        fails.append(f"[Ctrl-C in the dialogue] exit status {rc}, want death by SIGINT")
    if after != t.before:
        fails.append("[Ctrl-C in the dialogue] terminal settings changed")

    for x in fails:
        print(x, file=sys.stderr)
    print(f"taste: {len(fails)} failure(s)")
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
