#!/usr/bin/env python3
"""The packages as a user gets them.

  pakete.py zip ZIP OBJDUMP   the Windows zip holds exactly tastwerk.exe (a
                              32-bit console program that imports only
                              KERNEL32 and msvcrt, with its version resource
                              and manifest), LIESMICH.txt (the Windows
                              user's part of the README: at most 80 columns,
                              CR LF, nothing about building on Linux, the
                              console and PowerShell explained, the licence
                              by its name in the zip), LIZENZ.txt (the
                              licence, CR LF) and antworten.txt (the example
                              answer file, CR LF)
  pakete.py deb DEB [EMULATOR...]
                              the Debian package: lintian finds no error and
                              no warning; DEP-5 copyright, changelog, man
                              page and the example answer file in examples/;
                              a hardened program. Without an emulator
                              it installs with apt-get, puts tastwerk on the
                              PATH, runs a whole dialogue from there, shows
                              its man page and removes cleanly (needs root);
                              with one (a package for another processor) the
                              unpacked program runs the dialogue under it.
Both: the SHA-256 file beside the package verifies with sha256sum -c.
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HIER = os.path.dirname(os.path.abspath(__file__))
WURZEL = os.path.dirname(HIER)
BEISPIEL = os.path.join(WURZEL, "paket", "antworten.txt")
ANSWERS = b"0\n" * 6 + b"n\na\n"


def sh(*cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def check_checksum(path):
    folder, name = os.path.split(os.path.abspath(path))
    got = sh("sha256sum", "-c", name + ".sha256", cwd=folder)
    return [] if got.returncode == 0 else [f"sha256sum -c {name}.sha256: {got.stdout}{got.stderr}"]


def check_run(cmd):
    """A whole dialogue with the answers from a file."""
    with tempfile.TemporaryFile() as answers:
        answers.write(ANSWERS)
        answers.seek(0)
        run = subprocess.run(cmd, stdin=answers, capture_output=True, timeout=120)
    if run.returncode != 0 or not run.stdout.endswith(b"Druecken Sie eine beliebige Taste . . . \n") \
            or b"In CV 234 den Wert 0\n" not in run.stdout or run.stderr:
        return [f"{' '.join(cmd)}: status {run.returncode}, stdout tail {run.stdout[-120:]!r}, "
                f"stderr {run.stderr[:200]!r}"]
    return []


# ---- The zip for Windows ---------------------------------------------------------

LINUX_WORDS = ("apt-get", "ctest", "cmake", "cpack", "qemu", "wine", "debian", "sudo",
               "python", "bench", "/usr/")


def check_liesmich(text):
    fails = []
    if not text.startswith(b"Tastwerk\r\n========\r\n") or not text.endswith(b"\r\n"):
        fails.append(f"LIESMICH.txt does not start as the README: {text[:40]!r}")
    if text.replace(b"\r\n", b"").count(b"\n") or b"\r" in text.replace(b"\r\n", b""):
        fails.append("LIESMICH.txt has line ends other than CR LF")
    lines = text.decode("ascii").split("\r\n")
    wide = [l for l in lines if len(l) > 80]
    if wide:
        fails.append(f"LIESMICH.txt has {len(wide)} line(s) over 80 columns: {wide[0]!r}")
    if any(mark in text.decode() for mark in ("`", "\n#", "|---", "<!--", "-->")):
        fails.append("LIESMICH.txt still has Markdown marks")
    if "LICENSE" in text.decode():
        fails.append("LIESMICH.txt names the licence LICENSE, which is LIZENZ.txt in the zip")
    low = text.decode().lower()
    linux = [w for w in LINUX_WORDS if w in low]
    if linux:
        fails.append(f"LIESMICH.txt speaks of building on Linux: {linux}")
    for needed in ('"j"', '"a"', '"w"', '"0"', "Doppelklick", "antworten.txt", "Rueckgabewert",
                   "MIT-Lizenz", '"LIZENZ.txt"', "certutil", "Adressleiste",
                   "Get-Content antworten.txt | .\\tastwerk", 'cmd /c "tastwerk < antworten.txt"',
                   "In CV 156 den Wert 32"):
        if needed not in text.decode():
            fails.append(f"LIESMICH.txt lacks {needed}")
    return fails


def check_zip(path, objdump):
    fails = check_checksum(path)
    with zipfile.ZipFile(path) as z, tempfile.TemporaryDirectory() as tmp:
        names = z.namelist()
        want = ["LIESMICH.txt", "LIZENZ.txt", "antworten.txt", "tastwerk.exe"]
        if names != want:
            return fails + [f"zip holds {names}, want {', '.join(want)} in this order"]
        fails += check_liesmich(z.read("LIESMICH.txt"))
        with open(os.path.join(WURZEL, "LICENSE"), "rb") as f:
            licence = f.read()
        if z.read("LIZENZ.txt") != licence.replace(b"\n", b"\r\n"):
            fails.append("LIZENZ.txt is not LICENSE with CR LF")
        with open(BEISPIEL, "rb") as f:
            if z.read("antworten.txt") != f.read().replace(b"\n", b"\r\n"):
                fails.append("antworten.txt is not paket/antworten.txt with CR LF")
        exe = z.extract("tastwerk.exe", tmp)
        for check in (["pe_kopf.py", objdump, exe, "i686"],
                      ["pe_ressource.py", exe, version_of(path), os.path.join(WURZEL, "LICENSE")]):
            got = sh(sys.executable, os.path.join(HIER, check[0]), *check[1:])
            print(got.stdout, end="")
            if got.returncode:
                fails.append(f"tastwerk.exe: {got.stderr.strip()}")
        dlls = sorted(d.lower() for d in re.findall(r"DLL Name: (\S+)", sh(objdump, "-p", exe).stdout))
        if dlls != ["kernel32.dll", "msvcrt.dll"]:
            fails.append(f"tastwerk.exe imports {dlls}, want only KERNEL32 and msvcrt")
    return fails


def version_of(path):
    return re.search(r"tastwerk[-_]([0-9.]+)[-_]", os.path.basename(path)).group(1)


# ---- The Debian package ---------------------------------------------------------------

def check_hardening(program):
    """PIE, RELRO bound at start, stack protector, checked functions."""
    fails = []
    head = sh("readelf", "-h", "-l", "-d", "--dyn-syms", "-W", program).stdout
    if not re.search(r"Type:\s+DYN", head):
        fails.append("not position independent (PIE)")
    if "GNU_RELRO" not in head:
        fails.append("no RELRO segment")
    if not re.search(r"\(FLAGS\)\s+BIND_NOW|\(FLAGS_1\)\s+Flags:.*\bNOW\b", head):
        fails.append("not bound at start (BIND_NOW)")
    if "__stack_chk_fail" not in head:
        fails.append("no stack protector (__stack_chk_fail)")
    if not re.search(r"__\w+_chk\b", head.replace("__stack_chk_fail", "")):
        fails.append("no checked functions (_FORTIFY_SOURCE)")
    return fails


CONTENTS = ["usr/bin/tastwerk", "usr/share/doc/tastwerk/README.md",
            "usr/share/doc/tastwerk/changelog.gz", "usr/share/doc/tastwerk/copyright",
            "usr/share/doc/tastwerk/examples/antworten.txt", "usr/share/man/man1/tastwerk.1.gz"]
ELF_MACHINE = {"amd64": "x86-64", "arm64": "ARM aarch64", "armhf": "ARM, EABI5"}


def check_deb_contents(path, tmp):
    fails = check_checksum(path)
    lint = sh("lintian", "--fail-on", "error,warning", path)
    tags = [l for l in lint.stdout.splitlines() if re.match(r"[EW]: ", l)]
    if lint.returncode or tags:
        fails.append(f"lintian: {tags or lint.stderr.strip()}")
    arch = sh("dpkg-deb", "-f", path, "Architecture").stdout.strip()
    if not path.endswith(f"_{arch}.deb"):
        fails.append(f"Architecture {arch} does not match the file name")
    depends = sh("dpkg-deb", "-f", path, "Depends").stdout.strip()
    if not re.fullmatch(r"libc6 \(>= 2\.[0-9]+\)", depends):
        fails.append(f"Depends: {depends!r}, want only libc6 with a version")
    sh("dpkg-deb", "-x", path, tmp, check=True)
    doc = os.path.join(tmp, "usr/share/doc/tastwerk")
    files = sorted(os.path.relpath(os.path.join(d, f), tmp)
                   for d, _, names in os.walk(tmp) for f in names)
    if files != CONTENTS:
        return fails + [f"the package holds {files}, want {CONTENTS}"]
    elf = sh("file", "-b", os.path.join(tmp, "usr/bin/tastwerk")).stdout
    if ELF_MACHINE[arch] not in elf or "stripped" not in elf or "not stripped" in elf:
        fails.append(f"usr/bin/tastwerk is {elf.strip()!r}, want a stripped {ELF_MACHINE[arch]} program")
    with open(os.path.join(doc, "copyright")) as f:
        copyright_text = f.read()
    if not copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n") \
            or "\nLicense: Expat\n" not in copyright_text \
            or "Copyright: 2026 Die Tastwerk-Autoren" not in copyright_text:
        fails.append(f"copyright is not the DEP-5 file of the licence: {copyright_text[:200]!r}")
    with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as f:
        first = f.readline()
    if not first.startswith(f"tastwerk ({version_of(path)}) "):
        fails.append(f"changelog begins {first!r}, not with version {version_of(path)}")
    with open(BEISPIEL, "rb") as f, open(os.path.join(doc, "examples/antworten.txt"), "rb") as g:
        if g.read() != f.read():
            fails.append("examples/antworten.txt is not paket/antworten.txt")
    fails += check_hardening(os.path.join(tmp, "usr/bin/tastwerk"))
    return fails


def check_deb_installed(path):
    fails = []
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    got = sh("apt-get", "install", "-y", "-q", os.path.abspath(path), env=env)
    if got.returncode:
        return [f"apt-get install failed: {got.stdout[-800:]}{got.stderr[-800:]}"]
    try:
        where = shutil.which("tastwerk")
        if where != "/usr/bin/tastwerk":
            fails.append(f"tastwerk on the PATH is {where}, want /usr/bin/tastwerk")
        fails += check_run(["tastwerk"])
        page = sh("man", "tastwerk", env=dict(env, MANPAGER="cat", MANWIDTH="80"))
        if page.returncode or "tastwerk - CV-Werte fuer die Funktionszuordnung" not in page.stdout:
            fails.append(f"man tastwerk: status {page.returncode}, {page.stdout[:200]!r}{page.stderr[:200]!r}")
    finally:
        gone = sh("apt-get", "remove", "--purge", "-y", "-q", "tastwerk", env=env)
    if gone.returncode:
        fails.append(f"apt-get remove failed: {gone.stderr[-800:]}")
    left = [f for f in ("/usr/bin/tastwerk", "/usr/share/doc/tastwerk",
                        "/usr/share/man/man1/tastwerk.1.gz") if os.path.exists(f)]
    if left or sh("dpkg", "-s", "tastwerk").returncode == 0:
        fails.append(f"not removed cleanly: {left or 'package still known to dpkg'}")
    return fails


def check_deb(path, emulator):
    with tempfile.TemporaryDirectory() as tmp:
        fails = check_deb_contents(path, tmp)
        if emulator and not fails:
            fails += check_run(emulator + [os.path.join(tmp, "usr/bin/tastwerk")])
    if not emulator:
        fails += check_deb_installed(path)
    return fails


def main():
    what = sys.argv[1]
    if what == "zip":
        fails = check_zip(*sys.argv[2:4])
    else:
        fails = check_deb(sys.argv[2], sys.argv[3:])
    for f in fails:
        print(f"[{what}] {f}", file=sys.stderr)
    print(f"pakete {what}: {len(fails)} failure(s)")
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
