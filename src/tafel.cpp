// The program's state: working variables, slot variables and the two tables.
#include "tafel.h"

// ---- Working variables ----------------------------------------------------
// Static storage: texts empty and numbers 0 before the introduction.
Eintrag eingabe;
// Kept apart from eingabe, which rechner() overwrites with every word of a series. Zeroed at the
// start, it has laenge 0, so gleich() matches it with none of the one-character answers before a
// first read. kopf carries no terminating NUL: lies() copies a whole 32-byte head, so bytes behind
// kopflaenge may belong to later input. Compare through gleich(), which checks the full length
// first: "ja" has laenge 2 and is not "j", though the first byte agrees.
Eintrag ents;
// Set by rechner() from the matching row of ausgaenge just before it goes into temp, so there it
// is a single bit, not a sum. An entry that names no output and the end mark "0" both leave it
// alone: after "3", "x", "0" it is still 16. A new series does not reset it either.
std::int32_t wert;
// rechner() only ORs bits in and clears nothing, neither on entry nor at "0". It must therefore be
// 0 before a series starts, or the outputs of the previous one carry over into the next value. The
// OR matters for repeats: "v", "3", "3", "0" gives 1, 17, 17 and ends at 17, where adding would
// give 33, which reads as "v" and "4".
std::int32_t temp;

// ---- Slot variables, in dialogue order ----------------------------------------
std::int32_t funktion0v, funktion0r, funktion1v, funktion1r,
    funktion2v, funktion2r, funktion3v, funktion3r, funktion4v, funktion4r,
    funktion5v, funktion5r, funktion6v, funktion6r, funktion7v, funktion7r,
    funktion8v, funktion8r, funktion9v, funktion9r, funktion10v, funktion10r,
    funktion11v, funktion11r, funktion12v, funktion12r, funktion13v,
    funktion13r, funktion14v, funktion14r, funktion15v, funktion15r,
    funktionsv, funktionsr, funktionfv, funktionfr;

// ---- Slot table ------------------------------------------------------------------
// Dialogue order: keys F0 to F15, forward before reverse, then the driving
// conditions. Key n takes CV 141 + 6n forward and 144 + 6n reverse; the
// conditions take the four lowest CVs. Blocks: F0-F2, F3-F8, the rest.
const Platz tafel[anzahl_plaetze] = {
    {"Welche Funktionen sollen mit F0 vorwaerts geschaltet werden?", 1, 141, 1, &funktion0v},
    {"Welche Funktionen sollen mit F0 rueckwaerts geschaltet werden?", 1, 144, 2, &funktion0r},
    {"Welche Funktionen sollen mit F1 vorwaerts geschaltet werden?", 1, 147, 4, &funktion1v},
    {"Welche Funktionen sollen mit F1 rueckwaerts geschaltet werden?", 1, 150, 4, &funktion1r},
    {"Welche Funktionen sollen mit F2 vorwaerts geschaltet werden?", 1, 153, 8, &funktion2v},
    {"Welche Funktionen sollen mit F2 rueckwaerts geschaltet werden?", 1, 156, 8, &funktion2r},
    {"Welche Funktionen sollen mit F3 vorwaerts geschaltet werden?", 2, 159, 0, &funktion3v},
    {"Welche Funktionen sollen mit F3 rueckwaerts geschaltet werden?", 2, 162, 0, &funktion3r},
    {"Welche Funktionen sollen mit F4 vorwaerts geschaltet werden?", 2, 165, 0, &funktion4v},
    {"Welche Funktionen sollen mit F4 rueckwaerts geschaltet werden?", 2, 168, 0, &funktion4r},
    {"Welche Funktionen sollen mit F5 vorwaerts geschaltet werden?", 2, 171, 0, &funktion5v},
    {"Welche Funktionen sollen mit F5 rueckwaerts geschaltet werden?", 2, 174, 0, &funktion5r},
    {"Welche Funktionen sollen mit F6 vorwaerts geschaltet werden?", 2, 177, 0, &funktion6v},
    {"Welche Funktionen sollen mit F6 rueckwaerts geschaltet werden?", 2, 180, 0, &funktion6r},
    {"Welche Funktionen sollen mit F7 vorwaerts geschaltet werden?", 2, 183, 0, &funktion7v},
    {"Welche Funktionen sollen mit F7 rueckwaerts geschaltet werden?", 2, 186, 0, &funktion7r},
    {"Welche Funktionen sollen mit F8 vorwaerts geschaltet werden?", 2, 189, 0, &funktion8v},
    {"Welche Funktionen sollen mit F8 rueckwaerts geschaltet werden?", 2, 192, 0, &funktion8r},
    {"Welche Funktionen sollen mit F9 vorwaerts geschaltet werden?", 3, 195, 0, &funktion9v},
    {"Welche Funktionen sollen mit F9 rueckwaerts geschaltet werden?", 3, 198, 0, &funktion9r},
    {"Welche Funktionen sollen mit F10 vorwaerts geschaltet werden?", 3, 201, 0, &funktion10v},
    {"Welche Funktionen sollen mit F10 rueckwaerts geschaltet werden?", 3, 204, 0, &funktion10r},
    {"Welche Funktionen sollen mit F11 vorwaerts geschaltet werden?", 3, 207, 0, &funktion11v},
    {"Welche Funktionen sollen mit F11 rueckwaerts geschaltet werden?", 3, 210, 0, &funktion11r},
    {"Welche Funktionen sollen mit F12 vorwaerts geschaltet werden?", 3, 213, 0, &funktion12v},
    {"Welche Funktionen sollen mit F12 rueckwaerts geschaltet werden?", 3, 216, 0, &funktion12r},
    {"Welche Funktionen sollen mit F13 vorwaerts geschaltet werden?", 3, 219, 0, &funktion13v},
    {"Welche Funktionen sollen mit F13 rueckwaerts geschaltet werden?", 3, 222, 0, &funktion13r},
    {"Welche Funktionen sollen mit F14 vorwaerts geschaltet werden?", 3, 225, 0, &funktion14v},
    {"Welche Funktionen sollen mit F14 rueckwaerts geschaltet werden?", 3, 228, 0, &funktion14r},
    {"Welche Funktionen sollen mit F15 vorwaerts geschaltet werden?", 3, 231, 0, &funktion15v},
    {"Welche Funktionen sollen mit F15 rueckwaerts geschaltet werden?", 3, 234, 0, &funktion15r},
    {"Welche Funktionen sollen im Stand vorwaerts geschaltet werden?", 3, 129, 0, &funktionsv},
    {"Welche Funktionen sollen im Stand rueckwaerts geschaltet werden?", 3, 132, 0, &funktionsr},
    {"Welche Funktionen sollen bei Fahrt vorwaerts geschaltet werden?", 3, 135, 0, &funktionfv},
    {"Welche Funktionen sollen bei Fahrt rueckwaerts geschaltet werden?", 3, 138, 0, &funktionfr},
};

// ---- Output character table --------------------------------------------------------
// Row k is bit k of a CV value. The introduction's legend is printed from
// this table, so an output is named in this one place.
const Ausgang ausgaenge[anzahl_ausgaenge] = {
    {'v', 1, "Licht vorne"}, {'h', 2, "Licht hinten"},
    {'1', 4, "Aux 1"}, {'2', 8, "Aux 2"}, {'3', 16, "Aux 3"}, {'4', 32, "Aux 4"},
    {'5', 64, "Aux 5"}, {'6', 128, "Aux 6"}, {'7', 256, "Aux 7"}, {'8', 512, "Aux 8"},
};

// ---- The banner: the introduction's first line --------------------------------------
const char kopfzeile[] = "Tastwerk fuer ESU Decoder";

// ---- The listing's first line ------------------------------------------------------------
const char liste_kopf[] = "Sie muessen nachfolgende Werte in die angegebenen CVs schreiben:";

// ---- Questions -----------------------------------------------------------------------
const char frage_weiter[] = "Wollen Sie weitere Funktionstasten belegen (j/n)?";
// The two lines form one question, so their order counts. The second line also identifies the
// question to the page: tests/fenster_json.cpp expects exactly this text as "frage" under "liste",
// so rewording it means changing the test too. The extern declaration in tafel.h gives this const
// array external linkage; without it the name would be local to this file. The size 2 is fixed
// there as well, so another line needs both places changed.
const char* const frage_liste[2] = {
    "Wollen Sie alle CVs angezeigt bekommen (a) oder nur diejenigen,",
    "die von der Werkseinstellung abweichen (w) ?",
};
