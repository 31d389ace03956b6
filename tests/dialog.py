#!/usr/bin/env python3
"""Transcript tests: an input, the exact standard output, the exit status and
the exact standard error.

Usage: TASTWERK_HOMEPAGE=ADDRESS dialog.py GROUP PROGRAM [EMULATOR...]
       dialog.py --gruppen    the groups that ctest runs, one a line
GROUP is one of the groups at the end of this file. The emulator (wine,
qemu-user with its arguments) runs the program. A Windows build (PROGRAM
ends in .exe): its output arrives with CR LF, and it ends with the
platform's own key-wait prompt instead of ours. ADDRESS: the web address
the build was configured with (-DTASTWERK_HOMEPAGE); ctest passes it.
"""
from dataclasses import dataclass
import fcntl
import os
import random
import re
import select
import struct
import subprocess
import sys
import termios
import threading
import time
import tty

# ---- The expected texts ------------------------------------------------------

INTRO = """\
Tastwerk fuer ESU Decoder
===========================================

Dieses Programm gibt Ihnen die notwendigen CV Werte
fuer die Zuordnung der Funktionsausgaenge zu den Funktionstasten aus.
Die CV Angaben stimmen nur bei ESU Decodern.
Sie muessen nun nacheinander eingeben, welche Funktionen mit der
jeweiligen Taste geschaltet werden sollen.
Dazu nutzen Sie die in der Klammer angegebenen Zeichen:

(v) fuer Licht vorne
(h) fuer Licht hinten
(1) fuer Aux 1
(2) fuer Aux 2
(3) fuer Aux 3
(4) fuer Aux 4
(5) fuer Aux 5
(6) fuer Aux 6
(7) fuer Aux 7
(8) fuer Aux 8
(0) fuer Eingabereihe beenden

Bitte bestaetigen Sie nach jeder Eingabe mit der Enter-Taster.
Ist die Eingabereihe fuer eine Taste abgeschlossen oder es sollen
mit der Taste keine Funktionen ausgeloest werden, so druecken Sie
bitte (0) und danach Enter. Sie werden dann zur naechsten Taste befragt.
Jeweils nach den Zuordnungen fuer die Tasten F2 und F8
werden Sie gefragt, ob Sie weitere Zuordnungen durchfuehren wollen.
Fuer weitere Zuordnungen ja (j) druecken, ansonsten nein (n).
Am Ende des Auswertung koennen Sie eingeben, ob Sie nur
diejenigen CVs angezeigt bekommen wollen, die von der
Werkseinstellung abweichen, oder ob alle aufgelistet werden sollen.

Die Zuordnung beginnt nun.

"""
FRAGE = "Wollen Sie weitere Funktionstasten belegen (j/n)?\n"
LISTENFRAGE = """
Wollen Sie alle CVs angezeigt bekommen (a) oder nur diejenigen,
die von der Werkseinstellung abweichen (w) ?
"""
KOPF = "Sie muessen nachfolgende Werte in die angegebenen CVs schreiben:\n\n"
# The closing lines name the web address the build was configured with.
HOMEPAGE = os.environ.get("TASTWERK_HOMEPAGE")
SCHLUSS = f"""
Vielen Dank, dass Sie dieses Programm genutzt haben.
Schauen Sie doch auch mal auf meiner Homepage vorbei:
{HOMEPAGE}

"""
TASTE = "Druecken Sie eine beliebige Taste . . . \n"

# The slots in dialogue order: (name, prompt, CV, factory value).
SLOTS = []
for k in range(16):
    SLOTS.append((f"{k}v", f"mit F{k} vorwaerts", 141 + 6 * k))
    SLOTS.append((f"{k}r", f"mit F{k} rueckwaerts", 144 + 6 * k))
SLOTS += [("sv", "im Stand vorwaerts", 129), ("sr", "im Stand rueckwaerts", 132),
          ("fv", "bei Fahrt vorwaerts", 135), ("fr", "bei Fahrt rueckwaerts", 138)]
SLOTS = [(n, f"Welche Funktionen sollen {w} geschaltet werden?\n", cv) for n, w, cv in SLOTS]
FACTORY = {141: 1, 144: 2, 147: 4, 150: 4, 153: 8, 156: 8}
VALUE = {"v": 1, "h": 2, **{str(i): 1 << (i + 1) for i in range(1, 9)}}


def prompts(first, last):
    return "".join(p for _, p, _ in SLOTS[first:last])


def transcript(blocks, listing, values=None):
    """The whole stdout of a dialogue that runs to the end.
    blocks: 1, 2 or 3 blocks answered; listing: the listing answer;
    values: slot name -> value, every other slot 0."""
    values = values or {}
    out = INTRO + prompts(0, 6) + FRAGE
    if blocks >= 2:
        out += prompts(6, 18) + FRAGE
    if blocks == 3:
        out += prompts(18, 36)
    out += LISTENFRAGE + "\n"
    if listing in ("a", "w"):
        out += KOPF
        by_cv = {cv: values.get(n, 0) for n, _, cv in SLOTS}
        for cv in sorted(by_cv):
            if listing == "a" or by_cv[cv] != FACTORY.get(cv, 0):
                out += f"In CV {cv} den Wert {by_cv[cv]}\n"
    return out + SCHLUSS + TASTE


# ---- What standard error carries ---------------------------------------------
# A case names the whole of standard error, put together from these
# messages, in the order they come; "" is nothing at all.

ENDE = "tastwerk: Die Eingabe endet vor der letzten Antwort. Das Programm bricht ab.\n"
LESEFEHLER = "tastwerk: Die Eingabe konnte nicht gelesen werden. Das Programm bricht ab.\n"
SCHREIBFEHLER = "tastwerk: Die Ausgabe konnte nicht geschrieben werden. Das Programm bricht ab.\n"
UNGERADES_BYTE = "tastwerk: Hinweis: ungerades Byte am Ende der UTF-16-Eingabe uebergangen.\n"


def ignoriert(*gezeigt):
    """The hints on entries that name no output, one per entry, as shown."""
    return "".join(eingabe_ignoriert(f'"{g}"') for g in gezeigt)


def gekuerzt(anfang, laenge):
    """The hint on an entry longer than 32 bytes: its first 32 as shown,
    and its length."""
    return eingabe_ignoriert(f'"{anfang}..." ({laenge} Zeichen)')


def eingabe_ignoriert(wort):
    """The hint on one such entry; wort: the entry as shown, with its quotes."""
    return f"tastwerk: Eingabe {wort} ignoriert; gueltig: v, h, 1 bis 8, 0 (Ende).\n"


def als_n(gezeigt):
    """The hint on an answer to a continuation question that is taken as no."""
    return f'tastwerk: Antwort "{gezeigt}" gilt als "n"; nur "j" fuehrt weiter.\n'


def keine_liste(gezeigt):
    """The hint on a listing answer that lists nothing."""
    return f'tastwerk: Antwort "{gezeigt}" gilt als keine Auflistung (nur "a" oder "w").\n'


def ueber_255(cv, wert):
    """The hint on a listed value above 255. These hints come after the
    listing, in CV order."""
    return f"tastwerk: Hinweis: CV {cv} erhaelt den Wert {wert}; eine CV fasst nur 0 bis 255.\n"


# ---- The case record ---------------------------------------------------------

@dataclass
class Fall:
    """One run of the program and all it must give.
    eingabe: the bytes on standard input; a list: pieces, each one delivered
      to a read of its own.
    ausgabe: the whole standard output, with plain line feeds (with
      zusammen: standard output and standard error through one pipe).
    status: the exit status.
    fehler: the whole standard error, exactly.
    argumente: what stands on the command line after the program."""
    name: str
    eingabe: object
    ausgabe: str
    status: int = 0
    fehler: str = ""
    argumente: tuple = ()
    zusammen: bool = False


ZEROS6 = b"0\n" * 6
REST = b"0\n" * 5 + b"n\na\n"  # the dialogue after F0 forward

# ---- The dialogue's course: blocks and listings ------------------------------

ABLAUF = [
    Fall("n at the first question: 6 prompts, full listing",
         ZEROS6 + b"n\na\n", transcript(1, "a")),
    Fall("j then n: 18 prompts, deviation listing",
         b"0\n" * 6 + b"j\n" + b"0\n" * 12 + b"n\nw\n", transcript(2, "w")),
    Fall("j twice: 36 prompts, conditions last and listed first",
         b"0\n" * 6 + b"j\n" + b"0\n" * 12 + b"j\n" + b"0\n" * 14 + b"v 0 h 0 1 0 2 0\na\n",
         transcript(3, "a", {"sv": 1, "sr": 2, "fv": 4, "fr": 8})),
    Fall("whole dialogue: both j, listing a, 768 with its hint, an ignored entry with its hint",
         b"7 8 X 0\n" + b"0\n" * 5 + b"j\n" + b"0\n" * 12 + b"j\n" + b"0\n" * 18 + b"a\n",
         transcript(3, "a", {"0v": 768}), fehler=ignoriert("X") + ueber_255(141, 768)),
    Fall("factory setting answered: deviation listing is header only",
         b"v\n0\nh\n0\n1\n0\n1\n0\n2\n0\n2\n0\nn\nw\n",
         transcript(1, "w", {"0v": 1, "0r": 2, "1v": 4, "1r": 4, "2v": 8, "2r": 8})),
    Fall("all zero after declining: deviation lists the six factory CVs with 0",
         ZEROS6 + b"n\nw\n", transcript(1, "w")),
    Fall("F3 forward set to Aux 1 shows CV 159",
         ZEROS6 + b"j\n1\n0\n" + b"0\n" * 11 + b"n\nw\n", transcript(2, "w", {"3v": 4})),
]

# ---- The values: a series is a set; values above 255 -------------------------

WERTE = [
    # Naming an output again changes nothing.
    Fall("v v 0 gives 1", b"v v 0\n" + REST, transcript(1, "a", {"0v": 1})),
    Fall("1 1 0 gives 4", b"1 1 0\n" + REST, transcript(1, "a", {"0v": 4})),
    Fall("a very long series stays within 1023", b"8 7 v h " * 200000 + b"0\n" + REST,
         transcript(1, "a", {"0v": 771}), fehler=ueber_255(141, 771)),
    Fall("Aux 7 and Aux 8 give 768, printed whole",
         b"7\n8\n0\n" + REST, transcript(1, "a", {"0v": 768}), fehler=ueber_255(141, 768)),
    Fall("255 is a CV value, 256 is not: a hint for that one only",
         b"v h 1 2 3 4 5 6 0 7 0\n" + b"0\n" * 4 + b"n\nw\n",
         transcript(1, "w", {"0v": 255, "0r": 256}), fehler=ueber_255(144, 256)),
    Fall("values above 255 without a listing: no value hint",
         b"7 0 8 0\n" + b"0\n" * 4 + b"n\nx\n", transcript(1, "x"), fehler=keine_liste("x")),
    Fall("all ten outputs give 1023",
         b"1 2 3 4 5 6 7 8 v h 0\n" + b"0\n" * 5 + b"n\na\n",
         transcript(1, "a", {"0v": 1023}), fehler=ueber_255(141, 1023)),
]

# ---- The answers to the questions --------------------------------------------
# An answer other than the exact words is taken as no, or as no listing, with
# one hint.

ANTWORTEN = [
    Fall("n is no, without a hint", ZEROS6 + b"n\na\n", transcript(1, "a")),
    Fall("ja is no", ZEROS6 + b"ja\na\n", transcript(1, "a"), fehler=als_n("ja")),
    Fall("J is no", ZEROS6 + b"j\n" + b"0\n" * 12 + b"J\na\n", transcript(2, "a"),
         fehler=als_n("J")),
    Fall("x is no", ZEROS6 + b"x\na\n", transcript(1, "a"), fehler=als_n("x")),
    Fall("an answer is shown escaped", ZEROS6 + b"\x1b[1m\xc3\xa4\na\n", transcript(1, "a"),
         fehler=als_n("\\x1b[1m\\xc3\\xa4")),
    Fall("DEL is a control byte: escaped, and j with it is no", ZEROS6 + b"j\x7f\na\n",
         transcript(1, "a"), fehler=als_n(r"j\x7f")),
] + [
    Fall(f"listing answer {ans!r}: no listing, two blank lines",
         ZEROS6 + b"n\n" + ans + b"\n", transcript(1, ans.decode()),
         fehler=keine_liste(ans.decode()))
    for ans in (b"A", b"W", b"alle", b"aw", b"x")
]

# ---- How the input is cut into words -----------------------------------------

WOERTER = [
    Fall("series on one line or on many lines give the same",
         b"v h 0\nv\nh\n0\n" + b"0\n" * 4 + b"n\na\n", transcript(1, "a", {"0v": 3, "0r": 3})),
    Fall("typing ahead: the whole dialogue on one line",
         b"v 0 h 0 0 0 0 0 j" + b" 0" * 12 + b" n w\n",
         transcript(2, "w", {"0v": 1, "0r": 2, "1v": 0, "1r": 0, "2v": 0, "2r": 0})),
    Fall("answer on the line of the series' end",
         b"0\n0\n0\n0\n0\n0 j\n" + b"0\n" * 12 + b"n\na\n", transcript(2, "a")),
    Fall("CR LF line ends",
         b"v\r\n0\r\n" + b"0\r\n" * 5 + b"n\r\na\r\n", transcript(1, "a", {"0v": 1})),
    Fall("tabs, vertical tabs, form feeds and blanks separate",
         b"\t v\x0bh\x0c0 \r" + b"0\t" * 5 + b"n\x0ba", transcript(1, "a", {"0v": 3})),
    Fall("no line end after the last word", ZEROS6 + b"n\na", transcript(1, "a")),
    Fall("00 does not end a series", b"00 v 0\n" + REST, transcript(1, "a", {"0v": 1}),
         fehler=ignoriert("00")),
    Fall("input left over after the listing answer is not read as a dialogue",
         ZEROS6 + b"n\na\nx y z\n", transcript(1, "a")),
]

# Words of 1, 31, 32 and 33 bytes across the boundary of the reader's 64 KiB
# blocks: the word starts `before` bytes ahead of it.
BLOCK = 1 << 16
LETTERS = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJ"
for length in (1, 31, 32, 33):
    word = b"h" if length == 1 else LETTERS[:length]
    hint = ("" if length == 1 else ignoriert(word.decode()) if length <= 32
            else gekuerzt(word[:32].decode(), length))
    for before in sorted({0, 1, length // 2, length - 1, length}):
        WOERTER.append(Fall(
            f"{length}-byte word starting {before} bytes before the block boundary",
            b" " * (BLOCK - before) + word + b" 0\n" + REST,
            transcript(1, "a", {"0v": 2} if length == 1 else {}), fehler=hint))

# ---- Entries that name no output ---------------------------------------------
# They add nothing and are named on standard error, shown escaped and
# shortened.

UNBEKANNT = [
    Fall("unknown entries add nothing", b"V vh 9 10 00 0\n" + REST, transcript(1, "a"),
         fehler=ignoriert("V", "vh", "9", "10", "00")),
    Fall("unknown entry after a valid one does not repeat its value",
         b"v X 0\n" + REST, transcript(1, "a", {"0v": 1}), fehler=ignoriert("X")),
    Fall("hint escapes control bytes", b"\x1b[2J\x07\xc3\xa4\\\" 0\n" + REST, transcript(1, "a"),
         fehler=ignoriert(r'\x1b[2J\x07\xc3\xa4\\\"')),
    Fall("hint shortens a long entry and names its length",
         b"v" + b"x" * 100000 + b" 0\n" + REST, transcript(1, "a"),
         fehler=gekuerzt("v" + "x" * 31, 100001)),
    Fall("an entry of 32 bytes is shown whole, one of 33 shortened",
         b"y" * 32 + b" " + b"z" * 33 + b" 0\n" + REST, transcript(1, "a"),
         fehler=ignoriert("y" * 32) + gekuerzt("z" * 32, 33)),
]

# ---- End of input while an entry or an answer is awaited: stop at once -------

EINGABEENDE = [
    Fall("empty input", b"", INTRO + prompts(0, 1), 1, ENDE),
    Fall("end of input inside a series", b"v h", INTRO + prompts(0, 1), 1, ENDE),
    Fall("end of input at the second slot", b"v 0\n", INTRO + prompts(0, 2), 1, ENDE),
    Fall("end of input at the continuation question", ZEROS6,
         INTRO + prompts(0, 6) + FRAGE, 1, ENDE),
    Fall("end of input at the listing question", ZEROS6 + b"n\n",
         INTRO + prompts(0, 6) + FRAGE + LISTENFRAGE, 1, ENDE),
    Fall("only blanks left", ZEROS6 + b"n \n\t \n",
         INTRO + prompts(0, 6) + FRAGE + LISTENFRAGE, 1, ENDE),
]

# ---- Encodings of answer files -----------------------------------------------
# Editors and shells on Windows write a byte order mark: UTF-8's is skipped,
# after UTF-16's the input is read as UTF-16. Either way the run is that of
# the same answers in ASCII.
def utf16(text, order):
    mark = b"\xff\xfe" if order == "le" else b"\xfe\xff"
    return mark + text.encode("utf-16-" + order, "surrogatepass")


# Both blocks, an ignored entry, a "J" and a value above 255, with CR LF.
RICH = "7 8 X 0\r\n0\r\n1 0\r\n" + "0\r\n" * 3 + "j\r\n" + "0\r\n" * 12 + "J\r\na\r\n"
RICH_OUT = transcript(2, "a", {"0v": 768, "1v": 4})
RICH_ERR = ignoriert("X") + als_n("J") + ueber_255(141, 768)
# Characters above 127 name no output and are shown as their UTF-8 bytes:
# U+041A (a byte 26 in UTF-16), U+0A0D (bytes 13 and 10), a pair, and an
# unpaired surrogate, which becomes U+FFFD.
WIDE = "v \u00e4 \u041a \u0a0d \U0001f600 \ud800 0\r\n" + "0\r\n" * 5 + "n\r\na\r\n"
WIDE_ERR = ignoriert(r"\xc3\xa4", r"\xd0\x9a", r"\xe0\xa8\x8d", r"\xf0\x9f\x98\x80",
                     r"\xef\xbf\xbd")

KODIERUNG = [
    Fall("UTF-8 mark, CR LF", b"\xef\xbb\xbf" + RICH.encode(), RICH_OUT, fehler=RICH_ERR),
    Fall("UTF-8 mark only", b"\xef\xbb\xbf", INTRO + prompts(0, 1), 1, ENDE),
    Fall("an incomplete UTF-8 mark is a word", b"\xef\xbb v 0\n" + REST,
         transcript(1, "a", {"0v": 1}), fehler=ignoriert(r"\xef\xbb")),
    Fall("a mark after the start is part of its word",
         b"\xef\xbb\xbf\xef\xbb\xbfv v \xef\xbb\xbf0 \xff\xfe 0\n" + REST,
         transcript(1, "a", {"0v": 1}),
         fehler=ignoriert(r"\xef\xbb\xbfv", r"\xef\xbb\xbf0", r"\xff\xfe")),
    Fall("UTF-16 mark only", b"\xff\xfe", INTRO + prompts(0, 1), 1, ENDE),
    Fall("UTF-16 LE: an odd last byte after the last word is dropped, with a hint",
         utf16("0\r\n" * 6 + "n\r\na", "le") + b"\n", transcript(1, "a"),
         fehler=UNGERADES_BYTE),
    Fall("UTF-16 LE: an odd last byte where an answer is awaited is the end of input",
         utf16("0\r\n" * 6 + "n\r\n", "le") + b"a", INTRO + prompts(0, 6) + FRAGE + LISTENFRAGE,
         1, UNGERADES_BYTE + ENDE),
] + [
    Fall(f"UTF-16 {order.upper()}, CR LF", utf16(RICH, order), RICH_OUT, fehler=RICH_ERR)
    for order in ("le", "be")
] + [
    Fall(f"UTF-16 {order.upper()}: characters above 127", utf16(WIDE, order),
         transcript(1, "a", {"0v": 1}), fehler=WIDE_ERR)
    for order in ("le", "be")
]

# ---- Input that arrives in pieces, each read on its own ----------------------

STUECKE = [
    Fall("a short word at the end of one read, its line end in the next",
         [b"1 v", b"\nh 0\n" + REST], transcript(1, "a", {"0v": 7})),
    Fall("a word split between two reads is one word",
         [b"v", b"x 0\n" + REST], transcript(1, "a"), fehler=ignoriert("vx")),
    Fall("the end mark at the end of a read",
         [b"v 0", b" h 0\n" + b"0\n" * 4 + b"n\na\n"], transcript(1, "a", {"0v": 1, "0r": 2})),
    Fall("an answer split between two reads",
         [ZEROS6 + b"j", b"a\na\n"], transcript(1, "a"), fehler=als_n("ja")),
    Fall("a long word over three reads",
         [b"x" * 20, b"y" * 20, b"z" * 20 + b" 0\n" + REST], transcript(1, "a"),
         fehler=gekuerzt("x" * 20 + "y" * 12, 60)),
    Fall("the last word without line end, after a pause",
         [ZEROS6 + b"n\n", b"a"], transcript(1, "a")),
    Fall("a UTF-8 mark split after its first byte", [b"\xef", b"\xbb\xbf" + RICH.encode()],
         RICH_OUT, fehler=RICH_ERR),
    Fall("a UTF-8 mark split after its second byte", [b"\xef\xbb", b"\xbf" + RICH.encode()],
         RICH_OUT, fehler=RICH_ERR),
    Fall("a UTF-16 mark split", [b"\xff", utf16(RICH, "le")[1:]], RICH_OUT, fehler=RICH_ERR),
    Fall("a UTF-16 code unit split between two reads",
         [utf16(RICH, "le")[:5], utf16(RICH, "le")[5:]], RICH_OUT, fehler=RICH_ERR),
    Fall("a UTF-16 BE code unit split, many times",
         [utf16(RICH, "be")[i:i + 7] for i in range(0, len(utf16(RICH, "be")), 7)],
         RICH_OUT, fehler=RICH_ERR),
    Fall("a surrogate pair split between its halves, and inside one",
         [utf16(WIDE, "le")[:17], utf16(WIDE, "le")[17:19], utf16(WIDE, "le")[19:]],
         transcript(1, "a", {"0v": 1}), fehler=WIDE_ERR),
]

# ---- Standard output and standard error into one pipe, as with "> log 2>&1" ---
# Each hint stands right after the prompt at which its word was read, the
# value hint right after its value line.

def hinweisfolge():
    p = [p for _, p, _ in SLOTS]
    head = INTRO + p[0] + p[1] + ignoriert("X") + "".join(p[2:6]) + FRAGE
    return [
        Fall("an ignored entry, a J and an A", b"v 0 X 0\n" + b"0\n" * 4 + b"J\nA\n",
             head + als_n("J") + LISTENFRAGE + keine_liste("A") + "\n" + SCHLUSS + TASTE,
             zusammen=True),
        Fall("a value above 255 in the listing", b"v 0 X 7 0\n" + b"0\n" * 4 + b"n\na\n",
             transcript(1, "a", {"0v": 1, "0r": 256}).replace(p[1], p[1] + ignoriert("X"))
             .replace("In CV 144 den Wert 256\n", "In CV 144 den Wert 256\n" + ueber_255(144, 256)),
             zusammen=True),
    ]


# ---- The command line is not read --------------------------------------------
# Whatever stands there, the dialogue is the same and nothing is said about it.

ARGUMENTE = [
    Fall(f"argument {arg!r} is ignored", ZEROS6 + b"n\na\n", transcript(1, "a"), argumente=(arg,))
    for arg in ("--version", "--help", "-h", "/?", "antworten.txt")
]

# ---- Random dialogues --------------------------------------------------------

def random_dialogue(name, rnd):
    """A random dialogue, with its transcript and its hints from the rules
    alone."""
    words, values, hints = [], {}, ""
    blocks = 1
    for i, (slot, _, _) in enumerate(SLOTS):
        if i in (6, 18):
            yes = rnd.random() < 0.6
            answer = "j" if yes else rnd.choice(["n", "J", "ja", "x"])
            words.append(answer)
            if answer not in ("j", "n"):
                hints += als_n(answer)
            if not yes:
                break
            blocks += 1
        chosen = set()
        for _ in range(rnd.randrange(6)):
            w = rnd.choice(list(VALUE) + ["V", "9", "00", "vh"])
            words.append(w)
            if w in VALUE:
                chosen.add(w)
            else:
                hints += ignoriert(w)
        words.append("0")
        values[slot] = sum(VALUE[w] for w in chosen)
    listing = rnd.choice(["a", "w", "a", "w", "n"])
    words.append(listing)
    if listing == "n":
        hints += keine_liste("n")
    else:  # every value above 255 differs from the factory's and is listed
        by_cv = sorted((cv, values.get(slot, 0)) for slot, _, cv in SLOTS)
        hints += "".join(ueber_255(cv, v) for cv, v in by_cv if v > 255)
    seps = [" ", "\n", "\r\n", "\t", "  \n"]
    data = "".join(w + rnd.choice(seps) for w in words).encode()
    return Fall(f"{name}: {data[:80]!r}", data, transcript(blocks, listing, values), fehler=hints)


def zufall():
    rnd = random.Random(20261214)
    return [random_dialogue(f"random {i}", rnd) for i in range(150)]


# A cap for a hung run, generous: a run under an emulator can take a minute.
TIMEOUT = 300


# ---- Running -----------------------------------------------------------------

def starten(name, windows, lauf):
    """lauf() runs the program once and returns its CompletedProcess. The
    program writes its greeting before it reads anything, so a run without a
    single byte never reached it. Wine was seen to end one start in
    thousands like that, with status 1 and no word: such a run is noted here
    and started once more. A second one still fails."""
    p = lauf()
    if windows and p.returncode != 0 and not (p.stdout or p.stderr):
        print(f"[{name}] note: no output at all, status {p.returncode}: started again",
              file=sys.stderr)
        p = lauf()
    return p


def gelaufen(cmd, rc, out, err, problem=None):
    """A finished run that was not started by subprocess.run; problem: what
    went wrong around it (a pipe broken before the last piece, a hang)."""
    p = subprocess.CompletedProcess(cmd, rc, out, err)
    p.problem = problem
    return p


def pruefen(fall, cmd, windows):
    """Runs one case; returns its failure texts."""
    cmd = cmd + list(fall.argumente)
    if isinstance(fall.eingabe, list):
        def lauf():
            return run_pieces(cmd, fall.eingabe)
    else:
        def lauf():
            return subprocess.run(cmd, input=fall.eingabe, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT if fall.zusammen else subprocess.PIPE,
                                  timeout=TIMEOUT)
    return vergleichen(fall, starten(fall.name, windows, lauf), windows)


def vergleichen(fall, p, windows):
    """The failure texts of run p against case fall. An ausgabe of None: the
    run's standard output went elsewhere."""
    out, err = (p.stdout or b"").decode("latin-1"), (p.stderr or b"").decode("latin-1")
    problem = getattr(p, "problem", None)
    want_out = fall.ausgabe
    if windows:
        # Text mode: every line feed leaves as CR LF, none bare.
        if re.search(r"(?<!\r)\n", out + err):
            problem = problem or "a bare line feed in the output"
        out, err = out.replace("\r\n", "\n"), err.replace("\r\n", "\n")
        if want_out is not None and want_out.endswith(TASTE):
            # The platform prints its own key-wait prompt, one last line
            # without line end: compare up to it.
            want_out = want_out[: -len(TASTE)]
            rest = out[len(want_out):]
            if out.startswith(want_out) and rest and "\n" not in rest:
                out = want_out
    fails = [problem] if problem else []
    if want_out is not None and out != want_out:
        fails.append(unterschied("stdout", want_out, out))
    if p.returncode != fall.status:
        fails.append(f"exit status {p.returncode}, want {fall.status}")
    if err != fall.fehler:
        fails.append(unterschied("stderr", fall.fehler, err))
    return [f"[{fall.name}] {f}" for f in fails]


def unterschied(strom, want, got, umfeld=3):
    """Where got parts from want: the number of the first line that differs,
    and that line with a few lines of context on each side, as each has
    them. Lines are shown quoted, with their line ends, so that a control
    byte, a trailing blank or a missing line end shows."""
    w, g = (re.findall(r"[^\n]*\n|[^\n]+\Z", t) for t in (want, got))  # at line feeds only
    i = next((i for i, (a, b) in enumerate(zip(w, g)) if a != b), min(len(w), len(g)))

    def zeilen(z, von, bis, zeichen):
        return "".join(f"  {zeichen if n == i else ' '} {n + 1:5} {zeile(z[n])}\n"
                       for n in range(max(von, 0), min(bis, len(z))))

    def zeile(z):
        r = repr(z)
        return r if len(r) <= 200 else r[:200] + f"... ({len(z)} characters)"

    def ab_hier(z, zeichen):
        return zeilen(z, i, i + 1 + umfeld, zeichen) if i < len(z) else "  (ends before it)\n"

    return (f"{strom} differs at line {i + 1} (want {len(w)} lines, got {len(g)}):\n"
            + zeilen(w, i - umfeld, i, " ")
            + "  want:\n" + ab_hier(w, "-") + "  got:\n" + ab_hier(g, "+"))


def run_pieces(cmd, pieces):
    """The input arrives through a pipe in pieces, each one only once the
    program has taken everything before it out of the pipe: so a piece
    boundary is a boundary between two reads."""
    p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    out, err = [], []
    readers = [threading.Thread(target=lambda f, b: b.append(f.read()), args=(f, b))
               for f, b in ((p.stdout, out), (p.stderr, err))]
    for t in readers:
        t.start()
    problem = None
    try:
        for piece in pieces:
            p.stdin.write(piece)
            p.stdin.flush()
            end = time.monotonic() + 60
            while pipe_fill(p.stdin) and p.poll() is None and time.monotonic() < end:
                time.sleep(0.005)
            time.sleep(0.02)  # the read has returned; let the program scan it
        p.stdin.close()
    except BrokenPipeError:
        problem = "the program stopped reading before the last piece"
    p.wait(timeout=TIMEOUT)
    for t in readers:
        t.join()
    return gelaufen(cmd, p.returncode, out[0], err[0], problem)


def pipe_fill(f):
    """Bytes waiting to be read from the pipe or terminal of f (a file or a
    file descriptor)."""
    fd = f if isinstance(f, int) else f.fileno()
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


# ---- Read errors -------------------------------------------------------------

def lesefehler(cmd, windows):
    """Input that cannot be read: stop with status 1 and the message."""
    fall = Fall("read error", None, INTRO + prompts(0, 1), 1, LESEFEHLER)
    fd = os.open("/", os.O_RDONLY)  # a directory
    try:
        p = starten(fall.name, windows,
                    lambda: subprocess.run(cmd, stdin=fd, capture_output=True, timeout=TIMEOUT))
    finally:
        os.close(fd)
    fails = vergleichen(fall, p, windows)
    if not windows:
        fails += read_error_inside_word(cmd)
    return fails


def read_error_inside_word(cmd):
    """A read error while a word is being read is a read error, not the end
    of the word. The input is a pseudo-terminal's master side: once the
    slave side is closed, reading it fails (EIO)."""
    fall = Fall("read error inside a word", ZEROS6 + b"n\na",  # "a" without an end
                INTRO + prompts(0, 6) + FRAGE + LISTENFRAGE, 1, LESEFEHLER)
    master, slave = os.openpty()
    tty.setraw(slave)
    p = subprocess.Popen(cmd, stdin=master, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = b""
    os.write(slave, fall.eingabe)
    want = fall.ausgabe.encode()
    end = time.monotonic() + 60
    while out != want and time.monotonic() < end and p.poll() is None:
        if select.select([p.stdout], [], [], 0.05)[0]:
            out += os.read(p.stdout.fileno(), 4096)
    while pipe_fill(master) and time.monotonic() < end:  # "a" taken into the reader's buffer
        time.sleep(0.01)
    time.sleep(0.1)
    os.close(slave)
    os.close(master)
    rest, err = p.communicate(timeout=60)
    return vergleichen(fall, gelaufen(cmd, p.returncode, out + rest, err), False)


# ---- Pipes the program does not see end --------------------------------------

def offene_pipe(cmd, windows):
    """Input through a pipe that the program does not see end.
    - Non-blocking (O_NONBLOCK, as another program may leave a pipe or a
      terminal it shares), with the answers coming late and in two parts:
      the program waits for them and runs the whole dialogue.
    - Kept open after the last answer: the final wait takes the line end
      already read and the program ends at once.
    On Windows the platform's PAUSE waits for a key of its own, so these
    run on POSIX systems only."""
    fails = []
    for name, nonblocking, parts in (
            ("non-blocking pipe, answers late", True, [ZEROS6, b"n\na\n"]),
            ("pipe kept open after the last answer", False, [ZEROS6 + b"n\na\n"])):
        fall = Fall(name, parts, transcript(1, "a"))
        r, w = os.pipe()
        os.set_blocking(r, not nonblocking)
        p = subprocess.Popen(cmd, stdin=r, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(r)
        problem = None
        try:
            for part in parts:
                time.sleep(0.3 if nonblocking else 0)
                os.write(w, part)
        except BrokenPipeError:
            problem = "the program stopped reading before the last answer"
        try:
            out, err = p.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
            out, err = p.communicate()
            problem = "still running 10 s after the last answer"
        os.close(w)
        fails += vergleichen(fall, gelaufen(cmd, p.returncode, out, err, problem), False)
    return fails


# ---- Write errors ------------------------------------------------------------

def schreibfehler(cmd, windows):
    """A failed write to stdout is status 1 with a message, never 0: a full
    disk, and a closed pipe with SIGPIPE ignored (Python ignores it, and
    keeps it so for the child with restore_signals=False)."""
    fails = []
    r, w = os.pipe()
    os.close(r)
    with open("/dev/full", "wb") as full:
        for name, out in (("full disk", full), ("closed pipe", w)):
            fall = Fall(name, ZEROS6 + b"n\na\n", None, 1, SCHREIBFEHLER)
            p = starten(name, windows, lambda: subprocess.run(
                cmd, input=fall.eingabe, stdout=out, stderr=subprocess.PIPE,
                restore_signals=False, timeout=TIMEOUT))
            fails += vergleichen(fall, p, windows)
    os.close(w)
    return fails


# ---- The groups --------------------------------------------------------------
# ctest runs each group as a test of its own (dialog_GROUP); tests/CMakeLists.txt
# takes their names from here.

def tabelle(faelle):
    return lambda cmd, windows: [f for fall in faelle for f in pruefen(fall, cmd, windows)]


GRUPPEN = {
    "ablauf": tabelle(ABLAUF),
    "werte": tabelle(WERTE),
    "antworten": tabelle(ANTWORTEN),
    "woerter": tabelle(WOERTER),
    "unbekannt": tabelle(UNBEKANNT),
    "eingabeende": tabelle(EINGABEENDE),
    "kodierung": tabelle(KODIERUNG),
    "stuecke": tabelle(STUECKE),
    "hinweisfolge": tabelle(hinweisfolge()),
    "argumente": tabelle(ARGUMENTE),
    "zufall": tabelle(zufall()),
    "lesefehler": lesefehler,
    "offene_pipe": offene_pipe,
    "schreibfehler": schreibfehler,
}
# Groups that need a POSIX system; elsewhere they end with SKIPPED.
NUR_POSIX = {"offene_pipe"}
SKIPPED = 77


def stichprobe():
    """A handful of strong cases from the groups above, for a slow emulator
    (tests/wine32.sh); not a ctest group, as ctest runs them all anyway."""
    namen = ("whole dialogue: both j, listing a, 768 with its hint, an ignored entry with its hint",
             "end of input inside a series", "argument '--version' is ignored", "UTF-16 LE, CR LF")
    faelle = {f.name: f for f in ABLAUF + EINGABEENDE + ARGUMENTE + KODIERUNG}
    return [faelle[n] for n in namen]


def homepage_given(script):
    """Ends the test if the build's web address is not in the environment."""
    if not HOMEPAGE:
        sys.exit(f"{script}: TASTWERK_HOMEPAGE is not set: the web address the build "
                 "was configured with (ctest sets it)")


def main():
    if sys.argv[1:] == ["--gruppen"]:
        print("\n".join(GRUPPEN))
        return
    homepage_given("dialog.py")
    group, cmd = sys.argv[1], sys.argv[2:]
    windows = cmd[0].endswith(".exe")  # a Windows build, under wine
    cmd = cmd[1:] + cmd[:1]  # emulator first, then the program
    laeufe = {**GRUPPEN, "stichprobe": tabelle(stichprobe())}
    if group not in laeufe:
        sys.exit(f"unknown group {group}; the groups: {', '.join(laeufe)}")
    if windows and group in NUR_POSIX:
        print(f"{group}: not run on Windows")
        sys.exit(SKIPPED)
    fails = laeufe[group](cmd, windows)
    for f in fails:
        print(f, file=sys.stderr)
    print(f"{group}: {len(fails)} failure(s)")
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
