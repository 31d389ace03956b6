// The page's window on the program (web build only): the slot table and the
// output character table as the page shows them, and the slot values a run
// leaves, handed to the page while the program still lives. Nothing of the
// dialogue calls it; the page's console layer hands the values over at the
// final key wait, and the window itself at exit.
#ifndef TASTWERK_FENSTER_H
#define TASTWERK_FENSTER_H

#include <cstddef>

// The tables as JSON, written into ziel (platz bytes). Null if they do not
// fit: a cut text would be no JSON, and the page says that the tables are
// missing instead of showing part of them.
const char* tafeln_json(char* ziel, std::size_t platz);

// The slot values as the run holds them now, in dialogue order, to the page.
void fenster_melden();

#endif
