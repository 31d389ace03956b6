#!/usr/bin/env python3
"""The page's content security policy names its scripts by their hashes.

Run on each linked page (tastwerk.html, tastwerk_ohne_pause.html) before
anything copies it: puts the sha256 of every inline script element, base64,
into the policy's script-src where web/seite.html.in has the placeholder.
The program's script carries the WebAssembly, so each page has its own.

Anything not as expected stops the build: a page that changed under the
step must not ship with a wrong hash, or with the placeholder. The page is
removed then, so that the next build links it again instead of taking the
unfinished one for done.

    richtlinie.py PAGE
"""
import base64
import hashlib
import os
import re
import sys

PLATZHALTER = b"TASTWERK_SKRIPT_HASHES"
RICHTLINIE = re.compile(
    rb'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', re.I)
# A script's start tag; its content runs to the first end tag, which the
# browser's tokenizer finds the same way as long as the content has no
# "<!--" (that would switch it into the escaped states).
START = re.compile(rb"<script(?=[\s/>])([^>]*)>", re.I)
ENDE = re.compile(rb"</script", re.I)
MIT_SRC = re.compile(rb"(^|\s)src\s*=", re.I)


class Fehler(Exception):
    pass


# ---- The page's inline scripts ------------------------------------------------------
def inhalt_pruefen(inhalt, nummer):
    """The bytes must be what the browser hashes: no line ends it would
    normalize, no NUL it would replace, valid UTF-8, no escaped state."""
    for wert, warum in ((b"\r", "a CR (the browser turns it into LF)"),
                        (b"\0", "a NUL (the browser replaces it)"),
                        (b"<!--", '"<!--" (the script might end elsewhere)')):
        if wert in inhalt:
            raise Fehler(f"script {nummer} contains {warum}")
    try:
        inhalt.decode("utf-8")
    except UnicodeDecodeError as e:
        raise Fehler(f"script {nummer} is not UTF-8: {e}")


def skripte(seite):
    """(position of its start tag, content) of every script without src."""
    liste = []
    pos = 0
    while (start := START.search(seite, pos)):
        ende = ENDE.search(seite, start.end())
        if not ende or seite[ende.start():ende.start() + 9].lower() != b"</script>":
            raise Fehler(f"no </script> after the script at byte {start.start()}")
        if not MIT_SRC.search(start.group(1)):
            inhalt = seite[start.end():ende.start()]
            inhalt_pruefen(inhalt, len(liste) + 1)
            liste.append((start.start(), inhalt))
        pos = ende.start() + 9
    if not liste:
        raise Fehler("no inline script found")
    return liste


def hash_quelle(inhalt):
    return b"'sha256-" + base64.b64encode(hashlib.sha256(inhalt).digest()) + b"'"


# ---- The policy ---------------------------------------------------------------------------
def einsetzen(seite):
    treffer = list(RICHTLINIE.finditer(seite))
    if len(treffer) != 1:
        raise Fehler(f"{len(treffer)} content security policies instead of one")
    richtlinie = treffer[0]
    if seite.count(PLATZHALTER) != 1 or PLATZHALTER not in richtlinie.group(1):
        raise Fehler(f"the placeholder {PLATZHALTER.decode()} is not once in the policy")
    liste = skripte(seite)
    if liste[0][0] < richtlinie.start():
        raise Fehler("a script comes before the policy, which does not cover it")
    neu = richtlinie.group(1).replace(PLATZHALTER, b" ".join(hash_quelle(i) for _, i in liste))
    direktiven = {d.split()[0].lower(): d.split()[1:] for d in neu.split(b";") if d.strip()}
    quellen = direktiven.get(b"script-src", [])
    if b"'wasm-unsafe-eval'" not in quellen:
        raise Fehler("script-src has no 'wasm-unsafe-eval'")
    for name, werte in direktiven.items():
        if name.startswith(b"script-src") and b"'unsafe-inline'" in werte:
            raise Fehler(f"{name.decode()} still allows 'unsafe-inline'")
    return seite[:richtlinie.start(1)] + neu + seite[richtlinie.end(1):]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: richtlinie.py PAGE")
    pfad = sys.argv[1]
    with open(pfad, "rb") as f:
        seite = f.read()
    try:
        fertig = einsetzen(seite)
    except Fehler as e:
        os.remove(pfad)
        sys.exit(f"richtlinie.py: {pfad}: {e}; the page is removed")
    with open(pfad + ".neu", "wb") as f:
        f.write(fertig)
    os.replace(pfad + ".neu", pfad)


if __name__ == "__main__":
    main()
