// The dialogue driver and the CV listing: the program from its banner to the
// final key wait.
#include "ausgabe.h"
#include "einstellungen.h"
#include "konsole.h"
#include "rechner.h"
#include "tafel.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

// ---- Introduction ---------------------------------------------------------------------
// Three parts with a pause after the first two: time to read the legend,
// then the instructions, before the first prompt. The legend's list of
// characters comes from the output character table.
static const char* const legende[] = {
    kopfzeile,
    "===========================================",
    "",
    "Dieses Programm gibt Ihnen die notwendigen CV Werte",
    "fuer die Zuordnung der Funktionsausgaenge zu den Funktionstasten aus.",
    "Die CV Angaben stimmen nur bei ESU Decodern.",
    "Sie muessen nun nacheinander eingeben, welche Funktionen mit der",
    "jeweiligen Taste geschaltet werden sollen.",
    "Dazu nutzen Sie die in der Klammer angegebenen Zeichen:",
    "",
};

static const char* const anleitung[] = {
    "",
    "Bitte bestaetigen Sie nach jeder Eingabe mit der Enter-Taster.",
    "Ist die Eingabereihe fuer eine Taste abgeschlossen oder es sollen",
    "mit der Taste keine Funktionen ausgeloest werden, so druecken Sie",
    "bitte (0) und danach Enter. Sie werden dann zur naechsten Taste befragt.",
    "Jeweils nach den Zuordnungen fuer die Tasten F2 und F8",
    "werden Sie gefragt, ob Sie weitere Zuordnungen durchfuehren wollen.",
    "Fuer weitere Zuordnungen ja (j) druecken, ansonsten nein (n).",
    "Am Ende des Auswertung koennen Sie eingeben, ob Sie nur",
    "diejenigen CVs angezeigt bekommen wollen, die von der",
    "Werkseinstellung abweichen, oder ob alle aufgelistet werden sollen.",
};

static const char* const beginn[] = {
    "",
    "Die Zuordnung beginnt nun.",
    "",
};

template <std::size_t n>
static void zeilen(const char* const (&text)[n])
{
    for (const char* z : text)
        zeile(z);
}

// One line per output, from the output character table, then the end mark.
static void zeichenliste()
{
    for (const Ausgang& a : ausgaenge) {
        char text[64];
        std::snprintf(text, sizeof text, "(%c) fuer %s", a.zeichen, a.name);
        zeile(text);
    }
    zeile("(0) fuer Eingabereihe beenden");
}

static void einleitung()
{
    zeilen(legende);
    zeichenliste();
    konsole_pause();
    zeilen(anleitung);
    konsole_pause();
    zeilen(beginn);
}

// ---- Assignment blocks ----------------------------------------------------------------
static void tastenblock(int nr)
{
    for (const Platz& p : tafel) {
        if (p.block != nr)
            continue;
        zeile(p.frage);
        rechner();
        *p.ziel = temp;
        temp = 0;
    }
}

// An answer that is taken as no without being "n": the user may have meant
// something else ("J", "ja", "A"), so it is named with how it was taken.
static void antwort_hinweis(const char* wie)
{
    char wort[gezeigt_laenge], text[gezeigt_laenge + 96];
    gezeigt(ents, wort);
    std::snprintf(text, sizeof text, "tastwerk: Antwort %s %s", wort, wie);
    meldung(text);
}

// Only the exact answer "j" goes on; anything else is no. An answer other
// than "j" or "n" is named on standard error, so that "J" or "ja" typed in
// good faith does not end the assignment unnoticed.
static bool weiter()
{
    zeile(frage_weiter);
    lies_eintrag(ents);
    if (gleich(ents, antwort_ja))
        return true;
    if (!gleich(ents, antwort_nein))
        antwort_hinweis("gilt als \"n\"; nur \"j\" fuehrt weiter.");
    return false;
}

// ---- CV listing -------------------------------------------------------------------------
// A CV holds one byte. A larger sum (Aux 7 or Aux 8 named) is listed as it
// is, so that the listing stays the same, and a hint beside it says that the
// value cannot be written like that.
static void wertzeile(const Platz& p)
{
    long zahl = *p.ziel;
    char text[96];
    std::snprintf(text, sizeof text, "%s%d%s%ld", wertzeile_vor, p.cv, wertzeile_mitte, zahl);
    zeile(text);
    if (zahl > cv_hoechstens) {
        std::snprintf(text, sizeof text, "tastwerk: Hinweis: CV %d erhaelt den Wert %ld; "
                                         "eine CV fasst nur 0 bis %ld.", p.cv, zahl,
                      static_cast<long>(cv_hoechstens));
        meldung(text);
    }
}

static void auflistung()
{
    zeile("");
    for (const char* z : frage_liste)
        zeile(z);
    lies_eintrag(ents);
    bool alle = gleich(ents, antwort_alle);
    bool liste = alle || gleich(ents, antwort_abweichende);
    if (!liste)
        antwort_hinweis("gilt als keine Auflistung (nur \"a\" oder \"w\").");
    zeile("");
    if (!liste)
        return;
    zeile(liste_kopf);
    zeile("");

    // The dialogue asks in key order, the listing runs in CV order.
    const Platz* reihe[anzahl_plaetze];
    for (int i = 0; i < anzahl_plaetze; ++i)
        reihe[i] = &tafel[i];
    std::sort(reihe, reihe + anzahl_plaetze,
              [](const Platz* a, const Platz* b) { return a->cv < b->cv; });
    for (const Platz* p : reihe)
        if (alle || *p->ziel != p->werk)
            wertzeile(*p);
}

// ---- Final key wait ---------------------------------------------------------------
// At a terminal the console layer waits for one key. Input from a file or a
// pipe ends the wait with its next byte, which may already sit in the
// reader's buffer, or with its end.
static void warten()
{
    static const char aufforderung[] = "Druecken Sie eine beliebige Taste . . . ";
    if (konsole_taste(aufforderung))
        return;
    ausgabe(aufforderung);
    ein_byte_lesen();
    zeile("");
}

// ---- Main --------------------------------------------------------------------------------
int main()
{
    einleitung();
    tastenblock(1);
    if (weiter()) {
        tastenblock(2);
        if (weiter())
            tastenblock(3);
    }
    auflistung();
    zeile("");
    zeile("Vielen Dank, dass Sie dieses Programm genutzt haben.");
    zeile("Schauen Sie doch auch mal auf meiner Homepage vorbei:");
    zeile(TASTWERK_HOMEPAGE);
    zeile("");
    warten();
    return 0;
}
