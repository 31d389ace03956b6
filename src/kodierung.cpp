// The input's encoding.
//
// The first bytes decide. UTF-8's byte order mark is skipped; after UTF-16's
// the input is read as UTF-16 of that byte order and handed on as UTF-8, so
// the words are the same as in a plain file. Input without a mark is text
// byte for byte: it goes from the console layer straight into the caller's
// buffer, with no copy on the way.
#include "kodierung.h"
#include "ausgabe.h"
#include "konsole.h"

#include <cstring>

// ---- State ----------------------------------------------------------------------------
// Raw UTF-16 bytes are read into a buffer of their own. All else the module
// knows between two calls is in one struct, which a test starts afresh with
// `stand = {}`.
namespace {
enum Art { unbestimmt, bytes, utf16le, utf16be };

struct Stand {
    Art art = unbestimmt;
    long schluss = 1;                     // 1 while open; then 0 (end) or the error
    std::size_t rohpos = 0, rohende = 0;  // raw bytes not yet text: roh[rohpos, rohende)
    unsigned hoch = 0;                    // a high surrogate waiting for its low one, or 0
    // Text read but not yet handed on: the first bytes when they are no
    // mark (at most 3), or what of one code unit's text did not fit (at most 5).
    char vorrat[8] = {};
    std::size_t vorratpos = 0, vorratende = 0;
};
}  // namespace

constexpr std::size_t rohgroesse = 1 << 16;
static unsigned char roh[rohgroesse];
static Stand stand;

// ---- Text waiting in the store ----------------------------------------------------------
static long aus_vorrat(char* ziel, std::size_t n)
{
    std::size_t k = stand.vorratende - stand.vorratpos;
    if (k > n)
        k = n;
    std::memcpy(ziel, stand.vorrat + stand.vorratpos, k);
    stand.vorratpos += k;
    return static_cast<long>(k);
}

// The text [t, e) to z, as far as it fits before voll; the rest into the store.
static char* abgeben(char* z, char* voll, const char* t, const char* e)
{
    std::size_t k = static_cast<std::size_t>(e - t), frei = static_cast<std::size_t>(voll - z);
    std::size_t jetzt = k < frei ? k : frei;
    std::memcpy(z, t, jetzt);
    std::memcpy(stand.vorrat, t + jetzt, k - jetzt);
    stand.vorratpos = 0;
    stand.vorratende = k - jetzt;
    return z + jetzt;
}

// A read's result, remembered once the input has ended or failed.
static long gelesen(long r)
{
    if (r <= 0)
        stand.schluss = r;
    return r;
}

// ---- The mark -------------------------------------------------------------------------
// The first read takes no more than a mark can be, and it reads on only while
// the bytes so far begin one: on Windows the runtime's text mode, which would
// end UTF-16 text at a byte 26 and join a byte 13 with a following 10, is
// switched off before any UTF-16 text passes through it. Bytes that are no
// mark are text and wait in the store.
static void bestimmen()
{
    static const unsigned char bom8[] = {0xef, 0xbb, 0xbf};
    std::size_t& n = stand.vorratende;
    auto byte = [](std::size_t i) { return static_cast<unsigned char>(stand.vorrat[i]); };
    // Reads on while the bytes so far begin a mark and it is not complete.
    for (;;) {
        std::size_t soll = n > 0 && byte(0) == bom8[0] ? 3 : 2;
        bool anfang = n == 0 || byte(0) == 0xff || byte(0) == 0xfe ||
                      std::memcmp(stand.vorrat, bom8, n) == 0;
        if (n >= soll || !anfang)
            break;
        long r = gelesen(konsole_lesen(stand.vorrat + n, soll - n));
        if (r <= 0)
            break;
        n += static_cast<std::size_t>(r);
    }
    stand.art = bytes;
    if (n >= 3 && std::memcmp(stand.vorrat, bom8, 3) == 0) {
        n = 0;
    } else if (n >= 2 && byte(0) == 0xff && byte(1) == 0xfe) {
        stand.art = utf16le;
    } else if (n >= 2 && byte(0) == 0xfe && byte(1) == 0xff) {
        stand.art = utf16be;
    }
    if (stand.art != bytes) {
        n = 0;
        konsole_binaer();
    }
}

// ---- UTF-16 ---------------------------------------------------------------------------
// A code unit split between two reads waits in the raw buffer, a high
// surrogate for its low one. Unpaired surrogates become U+FFFD. An odd last
// byte of the input is dropped, with a hint.
static char* utf8(char* z, unsigned long c)
{
    if (c < 0x80) {
        *z++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *z++ = static_cast<char>(0xc0 | c >> 6);
        *z++ = static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        *z++ = static_cast<char>(0xe0 | c >> 12);
        *z++ = static_cast<char>(0x80 | (c >> 6 & 0x3f));
        *z++ = static_cast<char>(0x80 | (c & 0x3f));
    } else {
        *z++ = static_cast<char>(0xf0 | c >> 18);
        *z++ = static_cast<char>(0x80 | (c >> 12 & 0x3f));
        *z++ = static_cast<char>(0x80 | (c >> 6 & 0x3f));
        *z++ = static_cast<char>(0x80 | (c & 0x3f));
    }
    return z;
}

constexpr unsigned long ersatz = 0xfffd;

// The text of one code unit: at most 6 bytes (a U+FFFD for a high surrogate
// left unpaired, and the unit's own 3).
static char* einheit(char* z, unsigned u)
{
    if (stand.hoch && u >= 0xdc00 && u <= 0xdfff) {
        unsigned long c = 0x10000 + ((stand.hoch - 0xd800UL) << 10) + (u - 0xdc00);
        stand.hoch = 0;
        return utf8(z, c);
    }
    if (stand.hoch) {
        z = utf8(z, ersatz);
        stand.hoch = 0;
    }
    if (u >= 0xd800 && u <= 0xdbff)
        stand.hoch = u;
    else
        z = utf8(z, u >= 0xdc00 && u <= 0xdfff ? ersatz : u);
    return z;
}

static unsigned naechste_einheit()
{
    const unsigned char* b = roh + stand.rohpos;
    stand.rohpos += 2;
    return stand.art == utf16le ? b[0] | b[1] << 8 : b[0] << 8 | b[1];
}

// The input has ended or failed: a high surrogate still waiting becomes
// U+FFFD, the last text there is.
static long utf16_schluss(char* ziel, std::size_t n, long r)
{
    gelesen(r);
    if (r == 0 && stand.rohende - stand.rohpos == 1)
        meldung("tastwerk: Hinweis: ungerades Byte am Ende der UTF-16-Eingabe uebergangen.");
    if (!stand.hoch)
        return r;
    stand.hoch = 0;
    char t[3];
    return static_cast<long>(abgeben(ziel, ziel + n, t, utf8(t, ersatz)) - ziel);
}

// Turns the raw bytes into text while there is room; reads more only when
// they give none: half a code unit, or a high surrogate alone.
static long utf16_lesen(char* ziel, std::size_t n)
{
    char* z = ziel;
    char* const voll = ziel + n;
    for (;;) {
        while (z < voll && stand.rohende - stand.rohpos >= 2) {
            unsigned u = naechste_einheit();
            if (voll - z >= 6) {
                z = einheit(z, u);
            } else {
                char t[6];
                z = abgeben(z, voll, t, einheit(t, u));
            }
        }
        if (z > ziel)
            return static_cast<long>(z - ziel);
        std::size_t rest = stand.rohende - stand.rohpos;  // 0, or 1 byte of a code unit
        std::memmove(roh, roh + stand.rohpos, rest);
        stand.rohpos = 0;
        stand.rohende = rest;
        long r = konsole_lesen(reinterpret_cast<char*>(roh) + rest, rohgroesse - rest);
        if (r <= 0)
            return utf16_schluss(ziel, n, r);
        stand.rohende += static_cast<std::size_t>(r);
    }
}

// ---- Text of the input ----------------------------------------------------------------
long text_lesen(char* ziel, std::size_t n)
{
    if (stand.art == unbestimmt)
        bestimmen();
    if (stand.vorratpos < stand.vorratende)
        return aus_vorrat(ziel, n);
    if (stand.schluss <= 0)
        return stand.schluss;
    if (stand.art != bytes)
        return utf16_lesen(ziel, n);
    return gelesen(konsole_lesen(ziel, n));
}
