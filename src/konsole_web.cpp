// Console layer for the page (tastwerk.html): the page is the terminal.
// Its JavaScript side, web/konsole.js, hands over the input as it comes,
// typed or from a file, and the program waits for it without blocking the
// browser: Asyncify saves the program's stack while the page runs on and
// restores it when the input is there.
#include "konsole.h"
#include "ausgabe.h"
#include "einstellungen.h"
#include "fenster.h"

// web/konsole.js
extern "C" {
long seite_lesen(char* ziel, std::size_t n);
int seite_tastatur();
void seite_taste();
void seite_pause(int ms);
}

// The page decides how long: the dialogue's view waits, a run that only
// computes the table's values does not.
void konsole_pause()
{
    seite_pause(TASTWERK_PAUSE_MS);
}

long konsole_lesen(char* ziel, std::size_t n)
{
    return seite_lesen(ziel, n);
}

// The page takes the bytes as they are.
void konsole_binaer()
{
}

// ---- Final key wait ----------------------------------------------------------------
// Typed answers: one fresh key press in the page ends the wait, as at a
// terminal; what was typed ahead is dropped, not taken for it. Answers from
// a file: the caller reads the file's next byte, as with tastwerk < datei.
// The page may take the slot values into its table while it waits: they are
// handed over first, as the program cannot be asked once it has ended.
bool konsole_taste(const char* aufforderung)
{
    if (!seite_tastatur())
        return false;
    fenster_melden();
    ausgabe(aufforderung);
    seite_taste();
    zeile("");
    return true;
}
