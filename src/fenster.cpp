// The page's window on the program (web build only): the page shows the
// slot table and the output character table as the program has them, and
// takes the slot values a run leaves, instead of keeping tables of its own.
// The values are handed over while the program still lives (at the final
// key wait and on its way out), since an ended program must not be called.
#include "fenster.h"
#include "tafel.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// What emscripten's EMSCRIPTEN_KEEPALIVE stands for: the linker keeps the
// function and the page can call it. Written out, so that the file builds
// natively too, for its test.
#define FUER_DIE_SEITE extern "C" __attribute__((used))

// web/fenster.js
extern "C" void seite_plaetze(const std::int32_t* werte, int anzahl);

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
// Only ASCII from the tables themselves, none of it needs escaping. A text
// that does not fit marks the whole as failed; nothing is written past the
// end, and nothing after the first cut.
struct Json {
    char* ziel;
    std::size_t platz;
    std::size_t pos;
    bool zu_klein;
};

static void anhaengen(Json& j, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void anhaengen(Json& j, const char* format, ...)
{
    if (j.zu_klein)
        return;
    va_list liste;
    va_start(liste, format);
    int n = std::vsnprintf(j.ziel + j.pos, j.platz - j.pos, format, liste);
    va_end(liste);
    if (n < 0 || static_cast<std::size_t>(n) >= j.platz - j.pos) {
        j.zu_klein = true;
        return;
    }
    j.pos += static_cast<std::size_t>(n);
}

const char* tafeln_json(char* ziel, std::size_t platz)
{
    if (platz == 0)
        return nullptr;
    Json j{ziel, platz, 0, false};
    anhaengen(j, "{\"plaetze\":[");
    for (int i = 0; i < anzahl_plaetze; ++i) {
        char name[96];
        beschriftung(tafel[i].frage, name, sizeof name);
        anhaengen(j, "%s{\"name\":\"%s\",\"block\":%d,\"cv\":%d,\"werk\":%ld}",
                  i ? "," : "", name, tafel[i].block, tafel[i].cv,
                  static_cast<long>(tafel[i].werk));
    }
    anhaengen(j, "],\"ausgaenge\":[");
    for (int i = 0; i < anzahl_ausgaenge; ++i)
        anhaengen(j, "%s{\"zeichen\":\"%c\",\"wert\":%ld,\"name\":\"%s\"}",
                  i ? "," : "", ausgaenge[i].zeichen,
                  static_cast<long>(ausgaenge[i].wert), ausgaenge[i].name);
    anhaengen(j, "]}");
    return j.zu_klein ? nullptr : ziel;
}

// Made once per instance; about 2,400 bytes today.
FUER_DIE_SEITE const char* seite_tafeln()
{
    static char json[8192];
    return tafeln_json(json, sizeof json);
}

// ---- A run's slot values -----------------------------------------------------------------
void fenster_melden()
{
    std::int32_t werte[anzahl_plaetze];
    for (int i = 0; i < anzahl_plaetze; ++i)
        werte[i] = *tafel[i].ziel;
    seite_plaetze(werte, anzahl_plaetze);
}

// On every way out through exit (the end of main, or the input that ended
// too early): registered before main runs, so it runs after everything
// that main registered, while the program still lives.
[[maybe_unused]] static const int beim_ende = std::atexit(fenster_melden);
