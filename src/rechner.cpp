// The entry reader and the entry series reader.
//
// Standard input is read in large blocks into one buffer and cut into words
// there. Whatever a read does not consume stays in the buffer for the next
// one, so entries and answers may be typed ahead on one line.
#include "tastwerk.h"
#include "konsole.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- Input buffer -------------------------------------------------------------
static char puffer[1 << 16];
static std::size_t pos, ende;            // unread bytes: puffer[pos, ende)
static enum { offen, zu_ende, fehler } zustand = offen;

// The six whitespace bytes that separate words: blank, and tab, line feed,
// vertical tab, form feed and carriage return, which are 9 to 13.
static bool leer(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Refills the empty buffer. False once the input has ended or failed; it is
// not read again after that.
static bool nachfuellen()
{
    if (zustand != offen)
        return false;
    ausgabe("");  // pending output on the screen before the program waits
    long n = konsole_lesen(puffer, sizeof puffer);
    if (n > 0) {
        pos = 0;
        ende = static_cast<std::size_t>(n);
        return true;
    }
    zustand = n == 0 ? zu_ende : fehler;
    return false;
}

// ---- Entry reader ------------------------------------------------------------------
// Skips whitespace, then takes the bytes up to the next whitespace byte (left
// unread) or the end of input. False if the input ends before a word begins.
// Works on local pointers: this runs once per input byte, and stores into the
// entry could otherwise alias the buffer's bookkeeping.
static bool lies_allgemein(Eintrag& e)
{
    const char* p = puffer + pos;
    for (;;) {
        const char* q = puffer + ende;
        while (p < q && leer(*p))
            ++p;
        if (p < q)
            break;
        pos = ende;
        if (!nachfuellen())
            return false;
        p = puffer;
    }
    std::size_t k = 0;
    unsigned long long n = 0;
    for (;;) {
        const char* q = puffer + ende;
        const char* anfang = p;
        while (p < q && !leer(*p))
            ++p;
        for (const char* c = anfang; c < p && k < sizeof e.kopf; ++c)
            e.kopf[k++] = *c;
        n += static_cast<std::size_t>(p - anfang);
        if (p < q)
            break;
        pos = ende;
        if (!nachfuellen())
            break;
        p = puffer;
    }
    pos = static_cast<std::size_t>(p - puffer);
    e.kopflaenge = k;
    e.laenge = n;
    return true;
}

// The same for the common case, a short word that stands whole in the
// buffer with whitespace after it; everything else goes to the general
// reader. Small enough to be inlined into the series loop, which is where
// the time of a long input goes.
static inline bool lies(Eintrag& e)
{
    const char* p = puffer + pos;
    const char* q = puffer + ende;
    while (p < q && leer(*p))
        ++p;
    const char* anfang = p;
    while (p < q && !leer(*p))
        ++p;
    std::size_t n = static_cast<std::size_t>(p - anfang);
    if (p == q || n > sizeof e.kopf || anfang + sizeof e.kopf > puffer + sizeof puffer)
        return lies_allgemein(e);
    // The head is copied whole, which is cheaper than n bytes; only the
    // first n count.
    std::memcpy(e.kopf, anfang, sizeof e.kopf);
    e.kopflaenge = n;
    e.laenge = n;
    pos = static_cast<std::size_t>(p - puffer);
    return true;
}

void lies_eintrag(Eintrag& e)
{
    if (lies(e))
        return;
    // Nothing sensible can follow without input: stop before the listing,
    // so that no half-answered assignment is shown as the result.
    if (zustand == fehler)
        std::fputs("tastwerk: Die Eingabe konnte nicht gelesen werden. "
                   "Das Programm bricht ab.\n", stderr);
    else
        std::fputs("tastwerk: Die Eingabe ist zu Ende, bevor alle Fragen "
                   "beantwortet sind. Das Programm bricht ab.\n", stderr);
    std::exit(1);
}

void ein_byte_lesen()
{
    if (pos < ende) {
        ++pos;
        return;
    }
    char c;
    if (zustand == offen)
        konsole_lesen(&c, 1);
}

// ---- Hint on an entry that names no output ----------------------------------------
// The entry is shown with every byte outside printable ASCII escaped and cut
// after its head, so that no input can drive the terminal.
static void hinweis(const Eintrag& e)
{
    char text[4 * sizeof e.kopf + 1];
    char* p = text;
    for (std::size_t i = 0; i < e.kopflaenge; ++i) {
        unsigned char c = static_cast<unsigned char>(e.kopf[i]);
        if (c == '\\' || c == '"')
            p += std::sprintf(p, "\\%c", c);
        else if (c < 0x20 || c > 0x7e)
            p += std::sprintf(p, "\\x%02x", c);
        else
            *p++ = static_cast<char>(c);
    }
    *p = '\0';
    if (e.laenge > e.kopflaenge)
        std::fprintf(stderr, "tastwerk: Eingabe \"%s...\" (%llu Zeichen) ignoriert",
                     text, e.laenge);
    else
        std::fprintf(stderr, "tastwerk: Eingabe \"%s\" ignoriert", text);
    std::fputs("; gueltig sind v, h, 1, 2, 3, 4, 5, 6, 7, 8 und 0 "
               "(Eingabereihe beenden).\n", stderr);
}

// ---- Entry series reader --------------------------------------------------------------
// The output character table indexed by character, made once from the
// table: the lookup runs once per entry.
static const std::array<const Ausgang*, 256> ausgang_von = [] {
    std::array<const Ausgang*, 256> t{};
    for (const Ausgang& a : ausgaenge)
        t[static_cast<unsigned char>(a.zeichen)] = &a;
    return t;
}();

// The output an entry names, or none.
static const Ausgang* ausgang(const Eintrag& e)
{
    return e.laenge == 1 ? ausgang_von[static_cast<unsigned char>(e.kopf[0])] : nullptr;
}

// The series is the set of outputs named: the values are distinct bits, so
// naming an output again changes nothing and the sum never exceeds 1023.
// An entry that names no output adds nothing.
void rechner()
{
    lies_eintrag(eingabe);
    while (!gleich(eingabe, "0")) {
        if (const Ausgang* a = ausgang(eingabe)) {
            wert = a->wert;
            temp |= wert;
        } else {
            hinweis(eingabe);
        }
        lies_eintrag(eingabe);
    }
}
