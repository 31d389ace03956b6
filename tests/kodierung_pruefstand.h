// A test stand for the encoding module: kodierung.cpp compiled in, under a
// console layer that hands out given bytes in given pieces and an output
// module that counts the hints. Used by the table test and the fuzz target.
//
// The console layer checks the module's manners as it goes: no read asks
// for 0 bytes; while the first bytes may still be a UTF-16 mark, no read
// reaches past it before the switch to binary mode (on Windows the
// runtime's text mode would see UTF-16 text); no read after the input has
// ended or failed.
#include "kodierung.cpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pruefstand {

[[noreturn]] inline void falsch(const char* was)
{
    std::fprintf(stderr, "kodierung: %s\n", was);
    std::abort();
}

inline void pruefe(bool gut, const char* was)
{
    if (!gut)
        falsch(was);
}

// The console layer's input: its bytes, the size of each read's piece in
// turn (after the last the rest comes whole), and whether it ends in an
// error instead of its end.
struct Eingabe {
    std::string bytes;
    std::vector<std::size_t> stuecke;
    bool fehler = false;
};

// What the module made of it.
struct Ergebnis {
    std::string text;
    long schluss = 1;  // the last call's result: 0 at the end, below 0 on an error
    int hinweise = 0;
    bool binaer = false;
    bool operator==(const Ergebnis& b) const
    {
        return text == b.text && schluss == b.schluss && hinweise == b.hinweise &&
               binaer == b.binaer;
    }
};

inline const Eingabe* eingabe;
inline std::size_t gegeben, stueck;  // bytes handed out; pieces begun
inline std::size_t im_stueck;        // bytes left of the current piece
inline bool zu;                      // the end or the error has been said
inline Ergebnis* ergebnis;

inline bool utf16_marke_moeglich()
{
    const std::string& b = eingabe->bytes;
    auto u = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    return gegeben == 0 || (gegeben == 1 && (u(0) == 0xff || u(0) == 0xfe));
}

// The module's text of e, asking for the byte counts of wuensche in turn
// (repeated; after the last, as the last).
inline Ergebnis lauf(const Eingabe& e, const std::vector<std::size_t>& wuensche)
{
    stand = {};
    Ergebnis r;
    eingabe = &e;
    ergebnis = &r;
    gegeben = stueck = im_stueck = 0;
    zu = false;
    // Every call but the last gives at least one byte.
    std::size_t hoechstens = e.bytes.size() * 2 + 8;
    for (std::size_t i = 0; r.schluss > 0; ++i) {
        pruefe(i <= hoechstens, "no end after as many calls as the input has bytes");
        std::size_t n = wuensche[i % wuensche.size()];
        std::vector<char> ziel(n);  // exactly n: a byte more is out of bounds
        long k = text_lesen(ziel.data(), n);
        pruefe(k <= static_cast<long>(n), "more than n bytes");
        if (k > 0)
            r.text.append(ziel.data(), static_cast<std::size_t>(k));
        else
            r.schluss = k;
    }
    char c;
    pruefe(text_lesen(&c, 1) == r.schluss, "the end or error is not said again");
    return r;
}

// The text as it must come out, worked out another way: from the whole
// input at once, UTF-16 first into code units, then into code points, then
// into UTF-8.
inline Ergebnis erwartet(const Eingabe& e)
{
    Ergebnis r;
    r.schluss = e.fehler ? -1 : 0;
    const std::string& b = e.bytes;
    auto u = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
    bool le = b.size() >= 2 && u(0) == 0xff && u(1) == 0xfe;
    bool be = b.size() >= 2 && u(0) == 0xfe && u(1) == 0xff;
    if (!le && !be) {
        r.text = b.compare(0, 3, "\xef\xbb\xbf") == 0 ? b.substr(3) : b;
        return r;
    }
    r.binaer = true;
    r.hinweise = b.size() % 2 == 1 && !e.fehler;
    std::vector<unsigned long> einheiten;
    for (std::size_t i = 2; i + 1 < b.size(); i += 2)
        einheiten.push_back(le ? u(i) | u(i + 1) << 8 : u(i) << 8 | u(i + 1));
    auto tief = [](unsigned long c) { return c >= 0xdc00 && c <= 0xdfff; };
    for (std::size_t i = 0; i < einheiten.size(); ++i) {
        unsigned long c = einheiten[i];
        bool hoch = c >= 0xd800 && c <= 0xdbff;
        if (hoch && i + 1 < einheiten.size() && tief(einheiten[i + 1]))
            c = 0x10000 + ((c & 0x3ff) << 10 | (einheiten[++i] & 0x3ff));
        else if (hoch || tief(c))
            c = 0xfffd;
        int folgebytes = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        static const unsigned char erstes[] = {0x00, 0xc0, 0xe0, 0xf0};
        r.text += static_cast<char>(erstes[folgebytes] | c >> 6 * folgebytes);
        for (int j = folgebytes - 1; j >= 0; --j)
            r.text += static_cast<char>(0x80 | (c >> 6 * j & 0x3f));
    }
    return r;
}

}  // namespace pruefstand

long konsole_lesen(char* ziel, std::size_t n)
{
    using namespace pruefstand;
    pruefe(n > 0, "a read of 0 bytes");
    pruefe(!zu, "a read after the end or an error");
    pruefe(ergebnis->binaer || !utf16_marke_moeglich() || gegeben + n <= 2,
           "a read past a possible UTF-16 mark in text mode");
    const std::string& b = eingabe->bytes;
    if (gegeben == b.size()) {
        zu = true;
        return eingabe->fehler ? -1 : 0;
    }
    if (im_stueck == 0)
        im_stueck = stueck < eingabe->stuecke.size() ? eingabe->stuecke[stueck++] : b.size();
    pruefe(im_stueck > 0, "a piece of 0 bytes in the test's input");
    std::size_t k = std::min({n, im_stueck, b.size() - gegeben});
    std::memcpy(ziel, b.data() + gegeben, k);
    gegeben += k;
    im_stueck -= k;
    return static_cast<long>(k);
}

void konsole_binaer()
{
    pruefstand::pruefe(!pruefstand::ergebnis->binaer, "switched to binary twice");
    pruefstand::ergebnis->binaer = true;
}

void meldung(const char* text)
{
    pruefstand::pruefe(std::strcmp(text, "tastwerk: Hinweis: ungerades Byte am Ende der "
                                         "UTF-16-Eingabe uebergangen.") == 0,
                       "a message other than the odd byte's hint");
    ++pruefstand::ergebnis->hinweise;
}
