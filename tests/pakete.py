#!/usr/bin/env python3
"""The packages as a user gets them.

  pakete.py zip ZIP OBJDUMP   the Windows zip holds exactly tastwerk.exe (a
                              32-bit console program that needs only
                              Windows' own DLLs) and LIESMICH.txt (plain
                              text, CR LF line ends)
  pakete.py deb DEB           the Debian package installs with apt-get, puts
                              tastwerk on the PATH, runs a whole dialogue
                              from there, and removes cleanly (needs root)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HIER = os.path.dirname(os.path.abspath(__file__))
ANSWERS = b"0\n" * 6 + b"n\na\n"


def check_zip(path, objdump):
    fails = []
    with zipfile.ZipFile(path) as z, tempfile.TemporaryDirectory() as tmp:
        names = sorted(z.namelist())
        if names != ["LIESMICH.txt", "tastwerk.exe"]:
            return [f"zip holds {names}, want exactly LIESMICH.txt and tastwerk.exe"]
        text = z.read("LIESMICH.txt")
        if not text.startswith(b"Tastwerk\r\n========\r\n") or not text.endswith(b"\r\n"):
            fails.append(f"LIESMICH.txt does not start as the README: {text[:40]!r}")
        if text.replace(b"\r\n", b"").count(b"\n") or b"\r" in text.replace(b"\r\n", b""):
            fails.append("LIESMICH.txt has line ends other than CR LF")
        if b"`" in text or b"\n#" in text or b"|---" in text:
            fails.append("LIESMICH.txt still has Markdown marks")
        exe = z.extract("tastwerk.exe", tmp)
        head = subprocess.run([sys.executable, os.path.join(HIER, "pe_kopf.py"), objdump, exe, "i686"],
                              capture_output=True, text=True)
        print(head.stdout, end="")
        if head.returncode:
            fails.append(f"tastwerk.exe: {head.stderr.strip()}")
    return fails


def check_deb(path):
    def sh(*cmd, **kw):
        return subprocess.run(cmd, capture_output=True, text=True, **kw)

    fails = []
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    got = sh("apt-get", "install", "-y", "-q", os.path.abspath(path), env=env)
    if got.returncode:
        return [f"apt-get install failed: {got.stdout[-800:]}{got.stderr[-800:]}"]
    try:
        where = shutil.which("tastwerk")
        if where != "/usr/bin/tastwerk":
            fails.append(f"tastwerk on the PATH is {where}, want /usr/bin/tastwerk")
        run = subprocess.run(["tastwerk"], input=ANSWERS, capture_output=True, timeout=60)
        if run.returncode != 0 or not run.stdout.endswith(b"Druecken Sie eine beliebige Taste . . . \n") \
                or b"In CV 234 den Wert 0\n" not in run.stdout or run.stderr:
            fails.append(f"tastwerk from the PATH: status {run.returncode}, "
                         f"stdout tail {run.stdout[-120:]!r}, stderr {run.stderr[:200]!r}")
        files = sh("dpkg", "-L", "tastwerk").stdout.split()
        for want in ("/usr/bin/tastwerk", "/usr/share/doc/tastwerk/README.md"):
            if want not in files:
                fails.append(f"{want} not in the package")
    finally:
        gone = sh("apt-get", "remove", "--purge", "-y", "-q", "tastwerk", env=env)
    if gone.returncode:
        fails.append(f"apt-get remove failed: {gone.stderr[-800:]}")
    left = [f for f in ("/usr/bin/tastwerk", "/usr/share/doc/tastwerk") if os.path.exists(f)]
    if left or sh("dpkg", "-s", "tastwerk").returncode == 0:
        fails.append(f"not removed cleanly: {left or 'package still known to dpkg'}")
    return fails


def main():
    what = sys.argv[1]
    fails = check_zip(*sys.argv[2:4]) if what == "zip" else check_deb(sys.argv[2])
    for f in fails:
        print(f"[{what}] {f}", file=sys.stderr)
    print(f"pakete {what}: {len(fails)} failure(s)")
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
