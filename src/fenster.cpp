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
extern "C" void seite_plaetze(const std::int32_t* werte, int anzahl, int abweichende);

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

// "F3 \u2192", "Stand \u2190": the key or condition and the direction as an
// arrow, for narrow screens. From the label: its last word is the direction.
static void kurzform(const char* name, char* ziel, std::size_t n)
{
    const char* richtung = std::strrchr(name, ' ');
    if (!richtung) {
        std::snprintf(ziel, n, "%s", name);
        return;
    }
    const char* anfang = richtung;
    while (anfang > name && anfang[-1] != ' ')
        --anfang;
    std::snprintf(ziel, n, "%.*s %s", static_cast<int>(richtung - anfang), anfang,
                  richtung[1] == 'v' ? "\\u2192" : "\\u2190");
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
        char name[96], kurz[96];
        beschriftung(tafel[i].frage, name, sizeof name);
        kurzform(name, kurz, sizeof kurz);
        anhaengen(j, "%s{\"name\":\"%s\",\"kurz\":\"%s\",\"frage\":\"%s\",\"block\":%d,"
                     "\"cv\":%d,\"werk\":%ld}",
                  i ? "," : "", name, kurz, tafel[i].frage, tafel[i].block, tafel[i].cv,
                  static_cast<long>(tafel[i].werk));
    }
    anhaengen(j, "],\"ausgaenge\":[");
    for (int i = 0; i < anzahl_ausgaenge; ++i)
        anhaengen(j, "%s{\"zeichen\":\"%c\",\"wert\":%ld,\"name\":\"%s\"}",
                  i ? "," : "", ausgaenge[i].zeichen,
                  static_cast<long>(ausgaenge[i].wert), ausgaenge[i].name);
    // The questions by the line the program waits after, and their answers.
    anhaengen(j, "],\"weiter\":{\"frage\":\"%s\",\"ja\":\"%s\",\"nein\":\"%s\"}", frage_weiter,
              antwort_ja, antwort_nein);
    anhaengen(j, ",\"liste\":{\"frage\":\"%s\",\"alle\":\"%s\",\"abweichende\":\"%s\",\"keine\":\"%s\",\"kopf\":\"%s\"}",
              frage_liste[1], antwort_alle, antwort_abweichende, antwort_nein, liste_kopf);
    // The listing's value line, the most a CV holds, and the banner that
    // opens every transcript.
    anhaengen(j, ",\"wertzeile\":{\"vor\":\"%s\",\"mitte\":\"%s\"},\"cv_hoechstens\":%ld,\"kopf\":\"%s\"}",
              wertzeile_vor, wertzeile_mitte, static_cast<long>(cv_hoechstens), kopfzeile);
    return j.zu_klein ? nullptr : ziel;
}

// Made once per page; about 6,000 bytes today.
FUER_DIE_SEITE const char* seite_tafeln()
{
    static char json[16384];
    return tafeln_json(json, sizeof json);
}

// ---- A run's slot values -----------------------------------------------------------------
// With them whether the listing asked for was the deviations' (1), all
// (0), or none (-1), so that the table can list as the dialogue did.
void fenster_melden()
{
    std::int32_t werte[anzahl_plaetze];
    for (int i = 0; i < anzahl_plaetze; ++i)
        werte[i] = *tafel[i].ziel;
    int abweichende = gleich(ents, antwort_abweichende) ? 1 : gleich(ents, antwort_alle) ? 0 : -1;
    seite_plaetze(werte, anzahl_plaetze, abweichende);
}

// On every way out through exit (the end of main, or the input that ended
// too early): registered before main runs, so it runs after everything
// that main registered, while the program still lives.
[[maybe_unused]] static const int beim_ende = std::atexit(fenster_melden);
