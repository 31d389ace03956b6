#!/usr/bin/env python3
"""Transcript tests: an input, the exact standard output, the exit status and
what standard error must hold.

Usage: dialog.py GROUP PROGRAM [EMULATOR...]
GROUP is one of the case groups below. The emulator (wine, qemu-user with
its arguments) runs the program. A Windows build (PROGRAM ends in .exe):
its output arrives with CR LF, and it ends with the platform's own
key-wait prompt instead of ours.
"""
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
SCHLUSS = """
Vielen Dank, dass Sie dieses Programm genutzt haben.
Schauen Sie doch auch mal auf meiner Homepage vorbei:
https://www.example.org/tastwerk/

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


# ---- Cases -------------------------------------------------------------------
# (name, input bytes, expected stdout, exit status, stderr)
# stderr: "" must be empty; an int n: exactly n lines, each "tastwerk: ...";
# a compiled pattern: must match the whole of it.
ZEROS6 = b"0\n" * 6
HINT = re.compile(r'(tastwerk: Eingabe "[^\n]*" ignoriert; gueltig: v, h, 1 bis 8, 0 \(Ende\)\.\n)+\Z')


READ_MESSAGE = "tastwerk: Die Eingabe konnte nicht gelesen werden. Das Programm bricht ab.\n"
EOF_MESSAGE = "tastwerk: Die Eingabe endet vor der letzten Antwort. Das Programm bricht ab.\n"


def ignoriert(shown):
    """The hint on an entry that names no output, as it is shown."""
    return f'tastwerk: Eingabe "{shown}" ignoriert; gueltig: v, h, 1 bis 8, 0 (Ende).\n'


def als_n(shown):
    """The hint on an answer to a continuation question that is taken as no."""
    return f'tastwerk: Antwort "{shown}" gilt als "n"; nur "j" fuehrt weiter.\n'


def keine_liste(shown):
    """The hint on a listing answer that lists nothing."""
    return f'tastwerk: Antwort "{shown}" gilt als keine Auflistung (nur "a" oder "w").\n'


ABLAUF = [
    ("n at the first question: 6 prompts, full listing",
     ZEROS6 + b"n\na\n", transcript(1, "a"), 0, ""),
    ("j then n: 18 prompts, deviation listing",
     b"0\n" * 6 + b"j\n" + b"0\n" * 12 + b"n\nw\n",
     transcript(2, "w"), 0, ""),
    ("j twice: 36 prompts, conditions last and listed first",
     b"0\n" * 6 + b"j\n" + b"0\n" * 12 + b"j\n" + b"0\n" * 14
     + b"v 0 h 0 1 0 2 0\na\n",
     transcript(3, "a", {"sv": 1, "sr": 2, "fv": 4, "fr": 8}), 0, ""),
    ("factory setting answered: deviation listing is header only",
     b"v\n0\nh\n0\n1\n0\n1\n0\n2\n0\n2\n0\nn\nw\n",
     transcript(1, "w", {"0v": 1, "0r": 2, "1v": 4, "1r": 4, "2v": 8, "2r": 8}), 0, ""),
    ("all zero after declining: deviation lists the six factory CVs with 0",
     ZEROS6 + b"n\nw\n", transcript(1, "w"), 0, ""),
    ("F3 forward set to Aux 1 shows CV 159",
     ZEROS6 + b"j\n1\n0\n" + b"0\n" * 11 + b"n\nw\n",
     transcript(2, "w", {"3v": 4}), 0, ""),
    ("Aux 7 and Aux 8 give 768, printed whole",
     b"7\n8\n0\n" + b"0\n" * 5 + b"n\na\n", transcript(1, "a", {"0v": 768}), 0, ""),
    ("255 is a CV value, 256 is not: a hint for that one only",
     b"v h 1 2 3 4 5 6 0 7 0\n" + b"0\n" * 4 + b"n\nw\n",
     transcript(1, "w", {"0v": 255, "0r": 256}), 0,
     re.compile(r"tastwerk: Hinweis: CV 144 erhaelt den Wert 256; "
                r"eine CV fasst nur 0 bis 255\.\n\Z")),
    ("values above 255 without a listing: no value hint",
     b"7 0 8 0\n" + b"0\n" * 4 + b"n\nx\n", transcript(1, "x"), 0, keine_liste("x")),
    ("all ten outputs give 1023",
     b"1 2 3 4 5 6 7 8 v h 0\n" + b"0\n" * 5 + b"n\na\n",
     transcript(1, "a", {"0v": 1023}), 0, ""),
    # An answer other than the exact words is taken as no, with one hint.
    ("n is no, without a hint", ZEROS6 + b"n\na\n", transcript(1, "a"), 0, ""),
    ("ja is no", ZEROS6 + b"ja\na\n", transcript(1, "a"), 0, als_n("ja")),
    ("J is no", ZEROS6 + b"j\n" + b"0\n" * 12 + b"J\na\n", transcript(2, "a"), 0, als_n("J")),
    ("x is no", ZEROS6 + b"x\na\n", transcript(1, "a"), 0, als_n("x")),
    ("an answer is shown escaped", ZEROS6 + b"\x1b[1m\xc3\xa4\na\n", transcript(1, "a"), 0,
     als_n("\\x1b[1m\\xc3\\xa4")),
] + [
    (f"listing answer {ans!r}: no listing, two blank lines",
     ZEROS6 + b"n\n" + ans + b"\n", transcript(1, ans.decode()), 0, keine_liste(ans.decode()))
    for ans in (b"A", b"W", b"alle", b"aw", b"x")
]

EINGABE = [
    ("series on one line or on many lines give the same",
     b"v h 0\nv\nh\n0\n" + b"0\n" * 4 + b"n\na\n",
     transcript(1, "a", {"0v": 3, "0r": 3}), 0, ""),
    ("typing ahead: the whole dialogue on one line",
     b"v 0 h 0 0 0 0 0 j" + b" 0" * 12 + b" n w\n",
     transcript(2, "w", {"0v": 1, "0r": 2, "1v": 0, "1r": 0, "2v": 0, "2r": 0}), 0, ""),
    ("answer on the line of the series' end",
     b"0\n0\n0\n0\n0\n0 j\n" + b"0\n" * 12 + b"n\na\n", transcript(2, "a"), 0, ""),
    ("CR LF line ends",
     b"v\r\n0\r\n" + b"0\r\n" * 5 + b"n\r\na\r\n", transcript(1, "a", {"0v": 1}), 0, ""),
    ("tabs, vertical tabs, form feeds and blanks separate",
     b"\t v\x0bh\x0c0 \r" + b"0\t" * 5 + b"n\x0ba", transcript(1, "a", {"0v": 3}), 0, ""),
    ("no line end after the last word",
     ZEROS6 + b"n\na", transcript(1, "a"), 0, ""),
    ("00 does not end a series",
     b"00 v 0\n" + b"0\n" * 5 + b"n\na\n", transcript(1, "a", {"0v": 1}), 0, 1),
    ("input left over after the listing answer is not read as a dialogue",
     ZEROS6 + b"n\na\nx y z\n", transcript(1, "a"), 0, ""),
]

# Words of 1, 31, 32 and 33 bytes across the boundary of the reader's 64 KiB
# blocks: the word starts `before` bytes ahead of it.
BLOCK = 1 << 16
LETTERS = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJ"
for length in (1, 31, 32, 33):
    word = b"h" if length == 1 else LETTERS[:length]
    shown = word[:32].decode() + ('..." \\(33 Zeichen\\)' if length > 32 else '"')
    for before in sorted({0, 1, length // 2, length - 1, length}):
        data = b" " * (BLOCK - before) + word + b" 0\n" + b"0\n" * 5 + b"n\na\n"
        EINGABE.append(
            (f"{length}-byte word starting {before} bytes before the block boundary", data,
             transcript(1, "a", {"0v": 2} if length == 1 else {}), 0,
             "" if length == 1 else
             re.compile(f'tastwerk: Eingabe "{shown} ignoriert; [^\\n]*\\n\\Z')))

REST = b"0\n" * 5 + b"n\na\n"  # the dialogue after F0 forward

# ---- Encodings of answer files ----------------------------------------------
# Editors and shells on Windows write a byte order mark: UTF-8's is skipped,
# after UTF-16's the input is read as UTF-16. Either way the run is that of
# the same answers in ASCII.
def utf16(text, order):
    mark = b"\xff\xfe" if order == "le" else b"\xfe\xff"
    return mark + text.encode("utf-16-" + order, "surrogatepass")


ODD_BYTE = "tastwerk: Hinweis: ungerades Byte am Ende der UTF-16-Eingabe uebergangen.\n"
# Both blocks, an ignored entry, a "J" and a value above 255, with CR LF.
RICH = "7 8 X 0\r\n0\r\n1 0\r\n" + "0\r\n" * 3 + "j\r\n" + "0\r\n" * 12 + "J\r\na\r\n"
RICH_OUT = transcript(2, "a", {"0v": 768, "1v": 4})
RICH_ERR = ignoriert("X") + als_n("J")  # and the value hint, which check() adds
# Characters above 127 name no output and are shown as their UTF-8 bytes:
# U+041A (a byte 26 in UTF-16), U+0A0D (bytes 13 and 10), a pair, and an
# unpaired surrogate, which becomes U+FFFD.
WIDE = "v \u00e4 \u041a \u0a0d \U0001f600 \ud800 0\r\n" + "0\r\n" * 5 + "n\r\na\r\n"
WIDE_ERR = "".join(ignoriert(w) for w in (r"\xc3\xa4", r"\xd0\x9a", r"\xe0\xa8\x8d",
                                         r"\xf0\x9f\x98\x80", r"\xef\xbf\xbd"))

KODIERUNG = [
    ("UTF-8 mark, CR LF", b"\xef\xbb\xbf" + RICH.encode(), RICH_OUT, 0, RICH_ERR),
    ("UTF-8 mark only", b"\xef\xbb\xbf", INTRO + prompts(0, 1), 1, EOF_MESSAGE),
    ("an incomplete UTF-8 mark is a word", b"\xef\xbb v 0\n" + REST,
     transcript(1, "a", {"0v": 1}), 0, ignoriert(r"\xef\xbb")),
    ("a mark after the start is part of its word",
     b"\xef\xbb\xbf\xef\xbb\xbfv v \xef\xbb\xbf0 \xff\xfe 0\n" + REST,
     transcript(1, "a", {"0v": 1}), 0,
     ignoriert(r"\xef\xbb\xbfv") + ignoriert(r"\xef\xbb\xbf0") + ignoriert(r"\xff\xfe")),
    ("UTF-16 mark only", b"\xff\xfe", INTRO + prompts(0, 1), 1, EOF_MESSAGE),
    ("UTF-16 LE: an odd last byte after the last word is dropped, with a hint",
     utf16("0\r\n" * 6 + "n\r\na", "le") + b"\n", transcript(1, "a"), 0, ODD_BYTE),
    ("UTF-16 LE: an odd last byte where an answer is awaited is the end of input",
     utf16("0\r\n" * 6 + "n\r\n", "le") + b"a", INTRO + prompts(0, 6) + FRAGE + LISTENFRAGE, 1,
     ODD_BYTE + EOF_MESSAGE),
] + [
    (f"UTF-16 {order.upper()}, CR LF", utf16(RICH, order), RICH_OUT, 0, RICH_ERR)
    for order in ("le", "be")
] + [
    (f"UTF-16 {order.upper()}: characters above 127", utf16(WIDE, order),
     transcript(1, "a", {"0v": 1}), 0, WIDE_ERR)
    for order in ("le", "be")
]

# Input that arrives in pieces, each read on its own: (name, pieces, stdout,
# exit status, stderr) as above.
STUECKE = [
    ("a short word at the end of one read, its line end in the next",
     [b"1 v", b"\nh 0\n" + REST], transcript(1, "a", {"0v": 7}), 0, ""),
    ("a word split between two reads is one word",
     [b"v", b"x 0\n" + REST], transcript(1, "a"), 0,
     re.compile(r'tastwerk: Eingabe "vx" ignoriert; [^\n]*\n\Z')),
    ("the end mark at the end of a read",
     [b"v 0", b" h 0\n" + b"0\n" * 4 + b"n\na\n"], transcript(1, "a", {"0v": 1, "0r": 2}), 0, ""),
    ("an answer split between two reads",
     [ZEROS6 + b"j", b"a\na\n"], transcript(1, "a"), 0, als_n("ja")),
    ("a long word over three reads",
     [b"x" * 20, b"y" * 20, b"z" * 20 + b" 0\n" + REST], transcript(1, "a"), 0,
     re.compile(r'tastwerk: Eingabe "x{20}y{12}\.\.\." \(60 Zeichen\) ignoriert; [^\n]*\n\Z')),
    ("the last word without line end, after a pause",
     [ZEROS6 + b"n\n", b"a"], transcript(1, "a"), 0, ""),
    ("a UTF-8 mark split after its first byte", [b"\xef", b"\xbb\xbf" + RICH.encode()],
     RICH_OUT, 0, RICH_ERR),
    ("a UTF-8 mark split after its second byte", [b"\xef\xbb", b"\xbf" + RICH.encode()],
     RICH_OUT, 0, RICH_ERR),
    ("a UTF-16 mark split", [b"\xff", utf16(RICH, "le")[1:]], RICH_OUT, 0, RICH_ERR),
    ("a UTF-16 code unit split between two reads",
     [utf16(RICH, "le")[:5], utf16(RICH, "le")[5:]], RICH_OUT, 0, RICH_ERR),
    ("a UTF-16 BE code unit split, many times",
     [utf16(RICH, "be")[i:i + 7] for i in range(0, len(utf16(RICH, "be")), 7)], RICH_OUT, 0, RICH_ERR),
    ("a surrogate pair split between its halves, and inside one",
     [utf16(WIDE, "le")[:17], utf16(WIDE, "le")[17:19], utf16(WIDE, "le")[19:]],
     transcript(1, "a", {"0v": 1}), 0, WIDE_ERR),
]

FEHLER = [
    # A series is a set: naming an output again changes nothing.
    ("v v 0 gives 1", b"v v 0\n" + b"0\n" * 5 + b"n\na\n",
     transcript(1, "a", {"0v": 1}), 0, ""),
    ("1 1 0 gives 4", b"1 1 0\n" + b"0\n" * 5 + b"n\na\n",
     transcript(1, "a", {"0v": 4}), 0, ""),
    ("a very long series stays within 1023",
     b"8 7 v h " * 200000 + b"0\n" + b"0\n" * 5 + b"n\na\n",
     transcript(1, "a", {"0v": 771}), 0, ""),
    # An entry that names no output adds nothing and is named on stderr.
    ("unknown entries add nothing", b"V vh 9 10 00 0\n" + b"0\n" * 5 + b"n\na\n",
     transcript(1, "a"), 0, 5),
    ("unknown entry after a valid one does not repeat its value",
     b"v X 0\n" + b"0\n" * 5 + b"n\na\n", transcript(1, "a", {"0v": 1}), 0, 1),
    ("hint escapes control bytes",
     b"\x1b[2J\x07\xc3\xa4\\\" 0\n" + b"0\n" * 5 + b"n\na\n", transcript(1, "a"), 0,
     re.compile(r'tastwerk: Eingabe "\\x1b\[2J\\x07\\xc3\\xa4\\\\\\"" ignoriert; [^\n]*\n\Z')),
    ("hint shortens a long entry and names its length",
     b"v" + b"x" * 100000 + b" 0\n" + b"0\n" * 5 + b"n\na\n", transcript(1, "a"), 0,
     re.compile(r'tastwerk: Eingabe "vx{31}\.\.\." \(100001 Zeichen\) ignoriert; [^\n]{0,100}\n\Z')),
    ("an entry of 32 bytes is shown whole, one of 33 shortened",
     b"y" * 32 + b" " + b"z" * 33 + b" 0\n" + b"0\n" * 5 + b"n\na\n", transcript(1, "a"), 0,
     re.compile(r'tastwerk: Eingabe "y{32}" ignoriert; [^\n]*\n'
                r'tastwerk: Eingabe "z{32}\.\.\." \(33 Zeichen\) ignoriert; [^\n]*\n\Z')),
    # End of input while an entry or an answer is awaited: stop at once.
    ("empty input", b"", INTRO + prompts(0, 1), 1, 1),
    ("end of input inside a series", b"v h", INTRO + prompts(0, 1), 1, 1),
    ("end of input at the second slot", b"v 0\n", INTRO + prompts(0, 2), 1, 1),
    ("end of input at the continuation question", ZEROS6, INTRO + prompts(0, 6) + FRAGE, 1, 1),
    ("end of input at the listing question", ZEROS6 + b"n\n",
     INTRO + prompts(0, 6) + FRAGE + LISTENFRAGE, 1, 1),
    ("only blanks left", ZEROS6 + b"n \n\t \n", INTRO + prompts(0, 6) + FRAGE + LISTENFRAGE, 1, 1),
]

# The command line is not read: whatever stands there, the dialogue is the
# same and nothing is said about it. (name, input, stdout, status, stderr, args)
ARGUMENTE = [
    (f"argument {arg!r} is ignored", ZEROS6 + b"n\na\n", transcript(1, "a"), 0, "", arg)
    for arg in ("--version", "--help", "-h", "/?", "antworten.txt")
]

# A handful of strong cases for a slow emulator.
KLEIN = [
    ("whole dialogue: both j, listing a, 768 with its hint, an ignored entry with its hint",
     b"7 8 X 0\n" + b"0\n" * 5 + b"j\n" + b"0\n" * 12 + b"j\n" + b"0\n" * 18 + b"a\n",
     transcript(3, "a", {"0v": 768}), 0, 1),
    ("end of input inside a series", b"v h", INTRO + prompts(0, 1), 1, 1),
    ARGUMENTE[0],
    ("UTF-16 LE, CR LF", utf16(RICH, "le"), RICH_OUT, 0, RICH_ERR),
]


# A cap for a hung run, generous: a run under an emulator can take a minute.
TIMEOUT = 300


# ---- Running -----------------------------------------------------------------

def never_reached(name, windows, rc, *outs):
    """The program writes its greeting before it reads anything, so a run
    without a single byte never reached it. Wine was seen to end one start
    in thousands like that, with status 1 and no word: such a run is
    reported here, and the caller starts it once more. A second one still
    fails."""
    if windows and rc != 0 and not any(outs):
        print(f"[{name}] note: no output at all, status {rc}: started again", file=sys.stderr)
        return True
    return False


def start(name, cmd, windows, **kw):
    """subprocess.run, once more for a run that never reached the program."""
    p = subprocess.run(cmd, timeout=TIMEOUT, **kw)
    if never_reached(name, windows, p.returncode, p.stdout, p.stderr):
        p = subprocess.run(cmd, timeout=TIMEOUT, **kw)
    return p


def run(cmd, data, windows):
    p = subprocess.run(cmd, input=data, capture_output=True, timeout=TIMEOUT)
    return result(p.returncode, p.stdout, p.stderr, windows)


def result(rc, out, err, windows, problem=None):
    """(exit status, stdout, stderr, problem), the texts with plain line feeds."""
    out, err = out.decode("latin-1"), err.decode("latin-1")
    if windows:
        # Text mode: every line feed leaves as CR LF, none bare.
        if re.search(r"(?<!\r)\n", out + err):
            problem = "a bare line feed in the output"
        out, err = out.replace("\r\n", "\n"), err.replace("\r\n", "\n")
    return rc, out, err, problem


def value_hints(out):
    """The stderr lines that a listing's values above 255 bring, in order."""
    return "".join(f"tastwerk: Hinweis: CV {cv} erhaelt den Wert {v}; "
                   "eine CV fasst nur 0 bis 255.\n"
                   for cv, v in re.findall(r"^In CV (\d+) den Wert (\d+)$", out, re.M)
                   if int(v) > 255)


def run_pieces(cmd, pieces, windows):
    """Like run, but the input arrives through a pipe in pieces, each one
    only once the program has taken everything before it out of the pipe:
    so a piece boundary is a boundary between two reads."""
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
    return result(p.returncode, out[0], err[0], windows, problem)


def pipe_fill(f):
    """Bytes waiting to be read from the pipe or terminal of f (a file or a
    file descriptor)."""
    fd = f if isinstance(f, int) else f.fileno()
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def check(name, cmd, data, want_out, want_rc, want_err, windows, pieces=None, args=()):
    """Returns a list of failure texts for one case. With pieces, the input
    is delivered in those pieces instead of data; args go on the command line."""
    cmd = cmd + list(args)
    def once():
        return run_pieces(cmd, pieces, windows) if pieces else run(cmd, data, windows)
    rc, out, err, problem = once()
    if never_reached(name, windows, rc, out, err):
        rc, out, err, problem = once()
    fails = [problem] if problem else []
    if not isinstance(want_err, re.Pattern):
        # The value hints come last, after the listing; the rest is checked below.
        hints = value_hints(want_out)
        if err.endswith(hints):
            err = err[:len(err) - len(hints)]
        else:
            fails.append(f"stderr does not end in the value hints {hints!r}: {err[-500:]!r}")
    if windows and want_out.endswith(TASTE):
        # The platform prints its own key-wait prompt, one last line without
        # line end: compare up to it.
        want_out = want_out[: -len(TASTE)]
        rest = out[len(want_out):]
        if out.startswith(want_out) and rest and "\n" not in rest:
            out = want_out
    if out != want_out:
        fails.append(f"stdout differs:\n--- want (tail)\n{want_out[-600:]}\n--- got (tail)\n{out[-600:]}")
    if rc != want_rc:
        fails.append(f"exit status {rc}, want {want_rc}")
    if isinstance(want_err, str):
        if err != want_err:
            fails.append(f"stderr {err[:500]!r}, want {want_err[:500]!r}")
    elif isinstance(want_err, int):
        lines = err.splitlines()
        if len(lines) != want_err or not all(l.startswith("tastwerk: ") for l in lines):
            fails.append(f"want {want_err} stderr line(s), got: {err[:500]!r}")
        if want_rc == 0 and not HINT.match(err):
            fails.append(f"stderr is not the ignored-entry hint: {err[:500]!r}")
        if want_rc == 1 and err != EOF_MESSAGE:
            fails.append(f"stderr is not the end-of-input message: {err[:500]!r}")
    elif not want_err.match(err):
        fails.append(f"stderr does not match {want_err.pattern!r}: {err[:500]!r}")
    return [f"[{name}] {f}" for f in fails]


def random_dialogue(rnd):
    """A random dialogue, its expected transcript and its expected hints,
    from the rules alone."""
    words, values, hints = [], {}, ""
    blocks = 1
    for i, (name, _, _) in enumerate(SLOTS):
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
        values[name] = sum(VALUE[w] for w in chosen)
    listing = rnd.choice(["a", "w", "a", "w", "n"])
    words.append(listing)
    if listing == "n":
        hints += keine_liste("n")
    seps = [" ", "\n", "\r\n", "\t", "  \n"]
    data = "".join(w + rnd.choice(seps) for w in words).encode()
    return data, transcript(blocks, listing, values), hints


# Standard output and standard error into one pipe, as with "> log 2>&1":
# each hint stands right after the prompt at which its word was read, the
# value hint right after its value line. (name, input, combined output)
def hint_order_cases():
    p = [p for _, p, _ in SLOTS]
    head = INTRO + p[0] + p[1] + ignoriert("X") + "".join(p[2:6]) + FRAGE
    return [
        ("an ignored entry, a J and an A", b"v 0 X 0\n" + b"0\n" * 4 + b"J\nA\n",
         head + als_n("J") + LISTENFRAGE + keine_liste("A") + "\n" + SCHLUSS + TASTE),
        ("a value above 255 in the listing", b"v 0 X 7 0\n" + b"0\n" * 4 + b"n\na\n",
         transcript(1, "a", {"0v": 1, "0r": 256}).replace(p[1], p[1] + ignoriert("X"))
         .replace("In CV 144 den Wert 256\n", "In CV 144 den Wert 256\n"
                  "tastwerk: Hinweis: CV 144 erhaelt den Wert 256; eine CV fasst nur 0 bis 255.\n")),
    ]


def hint_order(cmd, windows):
    fails = []
    for name, data, want in hint_order_cases():
        p = start(name, cmd, windows, input=data, stdout=subprocess.PIPE,
                  stderr=subprocess.STDOUT)
        rc, out, _, problem = result(p.returncode, p.stdout, b"", windows)
        if windows:  # the platform's own key-wait prompt ends it
            want = want[: -len(TASTE)]
            out = out[: len(want)] if out.startswith(want) and "\n" not in out[len(want):] else out
        if problem or rc != 0 or out != want:
            fails.append(f"[{name}] rc {rc}, {problem or ''}\n--- want\n{want[-900:]}\n"
                         f"--- got\n{out[-900:]}")
    return fails


def special_cases(cmd, windows):
    """Cases that need more than an input: read and write errors."""
    def text(b):
        return b.decode("latin-1").replace("\r\n", "\n") if windows else b.decode("latin-1")

    fails = []
    # stdin that cannot be read (a directory): stop with status 1.
    fd = os.open("/", os.O_RDONLY)
    try:
        p = start("read error", cmd, windows, stdin=fd, capture_output=True)
    finally:
        os.close(fd)
    if p.returncode != 1 or text(p.stdout) != INTRO + prompts(0, 1) or \
            text(p.stderr) != READ_MESSAGE:
        fails.append(f"[read error] rc {p.returncode}, stderr {p.stderr[:300]!r}")
    if not windows:
        fails += read_error_inside_word(cmd)
        fails += open_pipes(cmd)
    # A failed write to stdout is status 1 with a message, never 0: a full
    # disk, and a closed pipe with SIGPIPE ignored (Python ignores it, and
    # keeps it so for the child with restore_signals=False).
    write_msg = "tastwerk: Die Ausgabe konnte nicht geschrieben werden. Das Programm bricht ab.\n"
    r, w = os.pipe()
    os.close(r)
    with open("/dev/full", "wb") as full:
        for what, out in (("full disk", full), ("closed pipe", w)):
            p = start(what, cmd, windows, input=ZEROS6 + b"n\na\n", stdout=out,
                      stderr=subprocess.PIPE, restore_signals=False)
            if p.returncode != 1 or text(p.stderr) != write_msg:
                fails.append(f"[{what}] rc {p.returncode}, stderr {p.stderr[:300]!r}")
    os.close(w)
    return fails


def open_pipes(cmd):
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
        r, w = os.pipe()
        os.set_blocking(r, not nonblocking)
        p = subprocess.Popen(cmd, stdin=r, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(r)
        try:
            for part in parts:
                time.sleep(0.3 if nonblocking else 0)
                os.write(w, part)
        except BrokenPipeError:
            fails.append(f"[{name}] the program stopped reading before the last answer")
        try:
            out, err = p.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
            out, err = p.communicate()
            fails.append(f"[{name}] still running 10 s after the last answer")
        os.close(w)
        if p.returncode != 0 or out.decode() != transcript(1, "a") or err:
            fails.append(f"[{name}] rc {p.returncode}, stderr {err[:300]!r}, stdout tail {out[-200:]!r}")
    return fails


def read_error_inside_word(cmd):
    """A read error while a word is being read is a read error, not the end
    of the word. The input is a pseudo-terminal's master side: once the
    slave side is closed, reading it fails (EIO)."""
    master, slave = os.openpty()
    tty.setraw(slave)
    p = subprocess.Popen(cmd, stdin=master, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = b""
    os.write(slave, ZEROS6 + b"n\na")  # "a" without an end: the word goes on
    want = (INTRO + prompts(0, 6) + FRAGE + LISTENFRAGE).encode()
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
    out += rest
    fails = []
    if p.returncode != 1 or out != want or err != READ_MESSAGE.encode():
        fails.append(f"[read error inside a word] rc {p.returncode}, stderr {err[:300]!r}, "
                     f"stdout tail {out[-200:]!r}")
    return fails


def main():
    group, cmd = sys.argv[1], sys.argv[2:]
    windows = cmd[0].endswith(".exe")  # a Windows build, under wine
    cmd = cmd[1:] + cmd[:1]  # emulator first, then the program
    cases = {"ablauf": ABLAUF, "eingabe": EINGABE, "fehler": FEHLER, "argumente": ARGUMENTE,
             "kodierung": KODIERUNG, "klein": KLEIN}.get(group)
    fails = []
    if cases is not None:
        for name, data, out, rc, err, *args in cases:
            fails += check(name, cmd, data, out, rc, err, windows, args=args)
    elif group == "stuecke":
        for name, pieces, out, rc, err in STUECKE:
            fails += check(name, cmd, None, out, rc, err, windows, pieces)
    elif group == "zufall":
        rnd = random.Random(20261214)
        for i in range(150):
            data, out, hints = random_dialogue(rnd)
            fails += check(f"random {i}: {data[:80]!r}", cmd, data, out, 0, hints, windows)
    elif group == "reihenfolge":
        fails += hint_order(cmd, windows)
    elif group == "schreibfehler":
        fails += special_cases(cmd, windows)
    else:
        sys.exit(f"unknown group {group}")
    for f in fails:
        print(f, file=sys.stderr)
    print(f"{group}: {len(fails)} failure(s)")
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
