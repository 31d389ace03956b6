// The program's state: the working variables, the slot variables, the slot
// table and the output character table. Data only; it calls nothing.
#ifndef TASTWERK_TAFEL_H
#define TASTWERK_TAFEL_H

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- Entries ------------------------------------------------------------
// An entry as the program keeps it: its first bytes and its full length.
// A word may be of any length, but only its head is held, which is all that
// is needed to compare it with the one-character words and to name it in a
// hint. So memory stays flat whatever comes in.
struct Eintrag {
    char kopf[32];
    std::size_t kopflaenge;     // bytes of kopf in use: min(laenge, sizeof kopf)
    unsigned long long laenge;  // length of the whole word
};

// True if the entry is exactly this word (byte for byte, case-sensitive).
inline bool gleich(const Eintrag& e, const char* wort)
{
    std::size_t n = std::strlen(wort);
    return e.laenge == n && std::memcmp(e.kopf, wort, n) == 0;
}

// ---- Working variables, in declaration order -------------------------------
extern Eintrag eingabe;     // the entry last read by the entry series reader
extern Eintrag ents;        // the answer last read to a question
extern std::int32_t wert;   // value of the entry last recognised
extern std::int32_t temp;   // running sum of the series in progress

// ---- Slot variables, in dialogue order ---------------------------------------
extern std::int32_t funktion0v, funktion0r, funktion1v, funktion1r,
    funktion2v, funktion2r, funktion3v, funktion3r, funktion4v, funktion4r,
    funktion5v, funktion5r, funktion6v, funktion6r, funktion7v, funktion7r,
    funktion8v, funktion8r, funktion9v, funktion9r, funktion10v, funktion10r,
    funktion11v, funktion11r, funktion12v, funktion12r, funktion13v,
    funktion13r, funktion14v, funktion14r, funktion15v, funktion15r,
    funktionsv, funktionsr, funktionfv, funktionfr;

// ---- Slot table --------------------------------------------------------------
struct Platz {
    const char* frage;     // the prompt line
    int block;             // dialogue block that asks it (1 to 3)
    int cv;                // configuration variable that receives the value
    std::int32_t werk;     // factory value of that CV
    std::int32_t* ziel;    // the slot variable it fills
};
constexpr int anzahl_plaetze = 36;
extern const Platz tafel[anzahl_plaetze];  // in dialogue order

// ---- Output character table ------------------------------------------------------
struct Ausgang {
    char zeichen;          // the one-character entry that names the output
    std::int32_t wert;     // its bit in the CV value
    const char* name;      // as the legend names it
};
constexpr int anzahl_ausgaenge = 10;
extern const Ausgang ausgaenge[anzahl_ausgaenge];

// ---- Questions and their answers ----------------------------------------------------
// The continuation question after blocks 1 and 2, the listing question (two
// lines), and the answers they compare with, exactly. Named here beside the
// prompts, so that the page can tell from the program's own texts which
// question the program waits at.
extern const char frage_weiter[];
extern const char* const frage_liste[2];
constexpr char antwort_ja[] = "j";
constexpr char antwort_nein[] = "n";
constexpr char antwort_alle[] = "a";
constexpr char antwort_abweichende[] = "w";

// ---- The listing's value line and the program's banner --------------------------------
// A value line is wertzeile_vor, the CV, wertzeile_mitte and the value. A
// CV holds one byte; a larger value is listed all the same, with a hint.
// Named here, so that the page reads the listing and the program's own
// transcript by the program's texts rather than copies of them.
constexpr char wertzeile_vor[] = "In CV ";
constexpr char wertzeile_mitte[] = " den Wert ";
constexpr std::int32_t cv_hoechstens = 255;
extern const char kopfzeile[];
extern const char liste_kopf[];  // the line above the value lines

#endif
