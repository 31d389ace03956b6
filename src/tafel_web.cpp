// The tables for the page (web build only): the page shows the slot table
// and the output character table as the program has them, and reads the
// slot variables of a run, instead of keeping tables of its own. It only
// reads the tables; nothing of the program calls it.
#include "tafel.h"

#include <emscripten.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

// ---- Row labels ----------------------------------------------------------------------
// "F3 vorwaerts", "im Stand rueckwaerts": the prompt without its fixed
// words, so that a slot is named in its prompt alone.
static void beschriftung(const char* frage, char* ziel, std::size_t n)
{
    static const char* const vorne[] = {"Welche Funktionen sollen mit ",
                                        "Welche Funktionen sollen "};
    static const char hinten[] = " geschaltet werden?";
    for (const char* v : vorne) {
        if (std::strncmp(frage, v, std::strlen(v)) == 0) {
            frage += std::strlen(v);
            break;
        }
    }
    std::size_t laenge = std::strlen(frage);
    if (laenge >= sizeof hinten - 1 &&
        std::strcmp(frage + laenge - (sizeof hinten - 1), hinten) == 0)
        laenge -= sizeof hinten - 1;
    std::snprintf(ziel, n, "%.*s", static_cast<int>(laenge), frage);
}

// ---- The tables as JSON ----------------------------------------------------------------
// Only ASCII from the tables themselves, none of it needs escaping; made
// once per instance.
static char json[8192];

static std::size_t anhaengen(std::size_t pos, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
static std::size_t anhaengen(std::size_t pos, const char* format, ...)
{
    va_list liste;
    va_start(liste, format);
    int n = std::vsnprintf(json + pos, sizeof json - pos, format, liste);
    va_end(liste);
    return n < 0 ? pos : pos + static_cast<std::size_t>(n);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* seite_tafeln()
{
    std::size_t pos = anhaengen(0, "{\"plaetze\":[");
    for (int i = 0; i < anzahl_plaetze; ++i) {
        char name[96];
        beschriftung(tafel[i].frage, name, sizeof name);
        pos = anhaengen(pos, "%s{\"name\":\"%s\",\"block\":%d,\"cv\":%d,\"werk\":%ld}",
                        i ? "," : "", name, tafel[i].block, tafel[i].cv,
                        static_cast<long>(tafel[i].werk));
    }
    pos = anhaengen(pos, "],\"ausgaenge\":[");
    for (int i = 0; i < anzahl_ausgaenge; ++i)
        pos = anhaengen(pos, "%s{\"zeichen\":\"%c\",\"wert\":%ld,\"name\":\"%s\"}",
                        i ? "," : "", ausgaenge[i].zeichen,
                        static_cast<long>(ausgaenge[i].wert), ausgaenge[i].name);
    anhaengen(pos, "]}");
    return json;
}

// ---- A run's slot values ----------------------------------------------------------------
// Slot i in dialogue order, as the run holds it now: 0 where the dialogue
// has not reached it.
extern "C" EMSCRIPTEN_KEEPALIVE long seite_platz(int i)
{
    if (i < 0 || i >= anzahl_plaetze)
        return 0;
    return *tafel[i].ziel;
}
