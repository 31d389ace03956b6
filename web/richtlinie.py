#!/usr/bin/env python3
"""The page's content security policy names its scripts and its style by
their hashes.

Run on each linked page (tastwerk.html, tastwerk_ohne_pause.html) before
anything copies it: puts the sha256 of every inline script element, base64,
into the policy's script-src, and that of every style element into its
style-src, where web/seite.html.in has the placeholders. The program's
script carries the WebAssembly, so each page has its own.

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

PLATZHALTER = {b"script": b"TASTWERK_SKRIPT_HASHES", b"style": b"TASTWERK_STIL_HASHES"}
RICHTLINIE = re.compile(
    rb'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', re.I)
# A script's or style's start tag; its content runs to the first end tag,
# which the browser's tokenizer finds the same way as long as the content
# has no "<!--" (that would switch a script into the escaped states).
MIT_SRC = re.compile(rb"(^|\s)src\s*=", re.I)


class Fehler(Exception):
    pass


# ---- The page's inline scripts and styles ----------------------------------------------
def inhalt_pruefen(tag, inhalt, nummer):
    """The bytes must be what the browser hashes: no line ends it would
    normalize, no NUL it would replace, valid UTF-8, no escaped state."""
    name = f"{tag.decode()} {nummer}"
    for wert, warum in ((b"\r", "a CR (the browser turns it into LF)"),
                        (b"\0", "a NUL (the browser replaces it)"),
                        (b"<!--", '"<!--" (the element might end elsewhere)')):
        if wert in inhalt:
            raise Fehler(f"{name} contains {warum}")
    try:
        inhalt.decode("utf-8")
    except UnicodeDecodeError as e:
        raise Fehler(f"{name} is not UTF-8: {e}")


def elemente(seite, tag):
    """(position of its start tag, content) of every inline element tag
    (script without src, or style)."""
    start_re = re.compile(rb"<" + tag + rb"(?=[\s/>])([^>]*)>", re.I)
    ende_re = re.compile(rb"</" + tag, re.I)
    schluss = b"</" + tag + b">"
    liste = []
    pos = 0
    while (start := start_re.search(seite, pos)):
        ende = ende_re.search(seite, start.end())
        if not ende or seite[ende.start():ende.start() + len(schluss)].lower() != schluss:
            raise Fehler(f"no {schluss.decode()} after the {tag.decode()} at byte {start.start()}")
        if not MIT_SRC.search(start.group(1)):
            inhalt = seite[start.end():ende.start()]
            inhalt_pruefen(tag, inhalt, len(liste) + 1)
            liste.append((start.start(), inhalt))
        pos = ende.start() + len(schluss)
    if not liste:
        raise Fehler(f"no inline {tag.decode()} found")
    return liste


def hash_quelle(inhalt):
    return b"'sha256-" + base64.b64encode(hashlib.sha256(inhalt).digest()) + b"'"


# ---- The policy ---------------------------------------------------------------------------
def einsetzen(seite):
    treffer = list(RICHTLINIE.finditer(seite))
    if len(treffer) != 1:
        raise Fehler(f"{len(treffer)} content security policies instead of one")
    richtlinie = treffer[0]
    neu = richtlinie.group(1)
    for tag, platzhalter in PLATZHALTER.items():
        if seite.count(platzhalter) != 1 or platzhalter not in richtlinie.group(1):
            raise Fehler(f"the placeholder {platzhalter.decode()} is not once in the policy")
        liste = elemente(seite, tag)
        if liste[0][0] < richtlinie.start():
            raise Fehler(f"a {tag.decode()} comes before the policy, which does not cover it")
        neu = neu.replace(platzhalter, b" ".join(hash_quelle(i) for _, i in liste))
    direktiven = {d.split()[0].lower(): d.split()[1:] for d in neu.split(b";") if d.strip()}
    quellen = direktiven.get(b"script-src", [])
    if b"'wasm-unsafe-eval'" not in quellen:
        raise Fehler("script-src has no 'wasm-unsafe-eval'")
    for name, werte in direktiven.items():
        if name.split(b"-")[0] in (b"script", b"style") and b"'unsafe-inline'" in werte:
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
