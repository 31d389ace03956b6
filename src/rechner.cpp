// The entry reader and the entry series reader.
//
// The input's text (its encoding is kodierung.cpp's business) is read in
// large blocks into one buffer and cut into words there. Whatever a read
// does not consume stays in the buffer for the next one, so entries and
// answers may be typed ahead on one line.
#include "rechner.h"
#include "ausgabe.h"
#include "kodierung.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- Input buffer -------------------------------------------------------------
// The buffer holds one block, and behind it room for one entry head, so that
// a head can be copied whole from anywhere inside the block.
constexpr std::size_t puffergroesse = 1 << 16;
static char puffer[puffergroesse + sizeof Eintrag::kopf];
static std::size_t pos, ende;            // unread bytes: puffer[pos, ende)
static enum { offen, zu_ende, fehler } zustand = offen;

// The six whitespace bytes that separate words: blank, and tab, line feed,
// vertical tab, form feed and carriage return, which are 9 to 13. Looked up
// in a table: two loops ask this once per input byte, and one load costs
// fewer instructions than the comparisons (about 15 % of the reader's, and
// its WebAssembly runs about 8 % faster).
static constexpr std::array<bool, 256> leertabelle = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        t[c] = true;
    return t;
}();

static bool leer(char c)
{
    return leertabelle[static_cast<unsigned char>(c)];
}

// ---- Refill ---------------------------------------------------------------------------
// Refills the empty buffer. False once the input has ended or failed; it is
// not read again after that. Kept out of line: it runs once per block, and
// inlined it would keep the word scanner from being inlined into its loop.
[[gnu::noinline]] static bool nachfuellen()
{
    if (zustand != offen)
        return false;
    ausgabe_leeren();  // pending output on the screen before the program waits
    long r = text_lesen(puffer, puffergroesse);
    if (r <= 0) {
        zustand = r == 0 ? zu_ende : fehler;
        return false;
    }
    pos = 0;
    ende = static_cast<std::size_t>(r);
    return true;
}

// ---- Entry reader ------------------------------------------------------------------
// One scan for every word: it skips whitespace until a word begins, then
// takes bytes up to the next whitespace byte (left unread) or the end of
// input, refilling the buffer whenever it runs dry, so a word may straddle
// any number of reads. Only the word's head is kept, as it passes.
// Works on local pointers: this runs once per input byte, and stores into
// the entry could otherwise alias the buffer's bookkeeping.
// False if no word could be taken: the input ended before one began, or it
// could not be read (before or inside a word).
static inline bool lies(Eintrag& e)
{
    const char* p = puffer + pos;
    const char* q = puffer + ende;
    std::size_t k = 0;
    unsigned long long n = 0;
    for (;;) {
        if (n == 0)
            while (p < q && leer(*p))
                ++p;
        const char* anfang = p;
        while (p < q && !leer(*p))
            ++p;
        std::size_t stueck = static_cast<std::size_t>(p - anfang);
        if (k == 0) {
            // A whole head at one go, whatever the word's length, which is
            // cheaper than a copy of exactly its bytes; only the first k count.
            std::memcpy(e.kopf, anfang, sizeof e.kopf);
            k = stueck < sizeof e.kopf ? stueck : sizeof e.kopf;
        } else {
            std::size_t kopie = stueck < sizeof e.kopf - k ? stueck : sizeof e.kopf - k;
            std::memcpy(e.kopf + k, anfang, kopie);
            k += kopie;
        }
        n += stueck;
        if (p < q)
            break;
        pos = ende;
        if (!nachfuellen()) {
            if (zustand == fehler || n == 0)
                return false;
            break;  // end of input ends the word
        }
        p = puffer + pos;
        q = puffer + ende;
    }
    pos = static_cast<std::size_t>(p - puffer);
    e.kopflaenge = k;
    e.laenge = n;
    return true;
}

// Nothing sensible can follow without input: stop before the listing, so
// that no half-answered assignment is shown as the result.
[[noreturn]] static void eingabe_fehlt()
{
    if (zustand == fehler)
        meldung("tastwerk: Die Eingabe konnte nicht gelesen werden. Das Programm bricht ab.");
    else
        meldung("tastwerk: Die Eingabe endet vor der letzten Antwort. Das Programm bricht ab.");
    std::exit(1);
}

void lies_eintrag(Eintrag& e)
{
    if (!lies(e))
        eingabe_fehlt();
}

void ein_byte_lesen()
{
    if (pos < ende) {
        ++pos;
        return;
    }
    char c;
    text_lesen(&c, 1);  // after the end or an error it only says so again
}

// ---- An entry as a hint shows it ------------------------------------------------------
// In quotes, with every byte outside printable ASCII escaped, so that no
// input can drive the terminal; cut after its head, with its length.
void gezeigt(const Eintrag& e, char* ziel)
{
    char* p = ziel;
    *p++ = '"';
    for (std::size_t i = 0; i < e.kopflaenge; ++i) {
        unsigned char c = static_cast<unsigned char>(e.kopf[i]);
        if (c == '\\' || c == '"')
            p += std::sprintf(p, "\\%c", c);
        else if (c < 0x20 || c > 0x7e)
            p += std::sprintf(p, "\\x%02x", c);
        else
            *p++ = static_cast<char>(c);
    }
    if (e.laenge > e.kopflaenge)
        std::sprintf(p, "...\" (%llu Zeichen)", e.laenge);
    else
        std::sprintf(p, "\"");
}

static void hinweis(const Eintrag& e)
{
    char wort[gezeigt_laenge], text[gezeigt_laenge + 64];
    gezeigt(e, wort);
    std::snprintf(text, sizeof text,
                  "tastwerk: Eingabe %s ignoriert; gueltig: v, h, 1 bis 8, 0 (Ende).", wort);
    meldung(text);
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
// An entry that names no output adds nothing. The entry reader is called
// here directly, so that it is inlined into the loop where the time of a
// long input goes.
void rechner()
{
    for (;;) {
        if (!lies(eingabe))
            eingabe_fehlt();
        if (gleich(eingabe, "0"))
            return;
        if (const Ausgang* a = ausgang(eingabe)) {
            wert = a->wert;
            temp |= wert;
        } else {
            hinweis(eingabe);
        }
    }
}
