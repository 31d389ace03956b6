#!/usr/bin/env python3
"""The example answer file as the README shows it: the file's lines are the
README's, and the listing the README shows is the one the program gives
for the file.

Usage: beispiel.py PROGRAM [EMULATOR...]
"""
import os
import subprocess
import sys

WURZEL = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATEI = os.path.join(WURZEL, "paket", "antworten.txt")
KOPF = "Sie muessen nachfolgende Werte in die angegebenen CVs schreiben:"


def block_nach(text, ende):
    """The indented block that follows the line ending in ende, unindented."""
    zeilen = text.splitlines()
    i = next(i for i, z in enumerate(zeilen) if z.endswith(ende)) + 1
    while not zeilen[i].strip():
        i += 1
    block = []
    while i < len(zeilen) and (zeilen[i].startswith("    ") or not zeilen[i].strip()):
        block.append(zeilen[i][4:])
        i += 1
    return "\n".join(block).rstrip("\n") + "\n"


def main():
    cmd = sys.argv[2:] + sys.argv[1:2]
    with open(os.path.join(WURZEL, "README.md")) as f:
        readme = f.read()
    with open(DATEI) as f:
        datei = f.read()
    fehler = []
    if block_nach(readme, "zum Beispiel `antworten.txt`:") != datei:
        fehler.append(f"the README shows another file than paket/antworten.txt:\n"
                      f"{block_nach(readme, 'zum Beispiel `antworten.txt`:')}")
    with open(DATEI, "rb") as eingabe:
        lauf = subprocess.run(cmd, stdin=eingabe, capture_output=True, timeout=120)
    aus = lauf.stdout.decode("latin-1").replace("\r\n", "\n")
    if lauf.returncode != 0 or lauf.stderr or KOPF not in aus:
        fehler.append(f"the example ran with status {lauf.returncode}, stderr {lauf.stderr[:300]!r}, "
                      f"stdout tail {aus[-300:]!r}")
    else:
        liste = aus[aus.index(KOPF):aus.index("\n\nVielen Dank")] + "\n"
        gezeigt = block_nach(readme, "mit dieser Auflistung:")
        if liste != gezeigt:
            fehler.append(f"the README shows the listing\n{gezeigt}but the program gives\n{liste}")
    for f in fehler:
        print(f"[beispiel] {f}", file=sys.stderr)
    print(f"beispiel: {len(fehler)} failure(s)")
    sys.exit(1 if fehler else 0)


if __name__ == "__main__":
    main()
