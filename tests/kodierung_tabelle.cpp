// The encoding module's table: inputs and the text they must give. Each is
// read whole, a byte at a time, and in pieces of 3 with 5 bytes asked for at
// a time (so that the text of one code unit does not always fit whole).
#include "kodierung_pruefstand.h"

using namespace pruefstand;

// A string from a literal that may hold bytes 0.
#define B(s) std::string(s, sizeof s - 1)

struct Fall {
    const char* name;
    std::string eingabe, text;
    int hinweise;
    bool binaer, fehler;
};

static const Fall faelle[] = {
    {"no mark: byte for byte", B("v \xff\xfe 0\r\n"), B("v \xff\xfe 0\r\n"), 0, false, false},
    {"empty input", "", "", 0, false, false},
    {"UTF-8 mark skipped, a second one is text", B("\xef\xbb\xbf\xef\xbb\xbfv"),
     B("\xef\xbb\xbfv"), 0, false, false},
    {"an incomplete UTF-8 mark is text", B("\xef\xbb"), B("\xef\xbb"), 0, false, false},
    {"half a UTF-16 mark is text", B("\xff"), B("\xff"), 0, false, false},
    {"UTF-16 mark only", B("\xfe\xff"), "", 0, true, false},
    {"UTF-16 LE: U+FEFF after the mark is text", B("\xff\xfe\xff\xfe" "v\0"),
     B("\xef\xbb\xbfv"), 0, true, false},
    {"UTF-16 BE: a pair, U+041A, U+0A0D", B("\xfe\xff\xd8\x3d\xde\x00\x04\x1a\x0a\x0d"),
     B("\xf0\x9f\x98\x80\xd0\x9a\xe0\xa8\x8d"), 0, true, false},
    {"unpaired surrogates: high before a unit, low alone, high at the end",
     B("\xff\xfe\x00\xd8\xe4\x00\x00\xdc\x00\xd8"),
     B("\xef\xbf\xbd\xc3\xa4\xef\xbf\xbd\xef\xbf\xbd"), 0, true, false},
    {"UTF-16 BE at the bounds: U+07FF, U+0800, U+FFFF, U+10FFFF as DBFF DFFF",
     B("\xfe\xff\x07\xff\x08\x00\xff\xff\xdb\xff\xdf\xff"),
     B("\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf"), 0, true, false},
    {"6 bytes from one code unit: a high surrogate left, then U+20AC",
     B("\xfe\xff\xd8\x00\x20\xac"), B("\xef\xbf\xbd\xe2\x82\xac"), 0, true, false},
    {"an odd last byte dropped, with a hint", B("\xff\xfe" "a\0" "b"), "a", 1, true, false},
    {"a high surrogate and an odd byte at the end", B("\xff\xfe\x3d\xd8\x0a"),
     B("\xef\xbf\xbd"), 1, true, false},
    {"a read error: the text before it, no hint", B("\xff\xfe" "a\0\x3d\xd8" "b"),
     B("a\xef\xbf\xbd"), 0, true, true},
    {"a read error in plain input", "v 0", "v 0", 0, false, true},
};

struct Weise {
    const char* name;
    std::size_t stueck;  // 0: the whole input in one read
    std::vector<std::size_t> wuensche;
};

static const Weise weisen[] = {
    {"whole", 0, {1 << 16}},
    {"a byte at a time", 1, {1}},
    {"pieces of 3, 5 bytes asked", 3, {5}},
};

int main()
{
    int falsch = 0;
    for (const Fall& f : faelle) {
        Ergebnis soll;
        soll.text = f.text;
        soll.schluss = f.fehler ? -1 : 0;
        soll.hinweise = f.hinweise;
        soll.binaer = f.binaer;
        for (const Weise& w : weisen) {
            Eingabe e = {f.eingabe, {}, f.fehler};
            if (w.stueck)
                e.stuecke.assign(f.eingabe.size() / w.stueck + 1, w.stueck);
            if (!(lauf(e, w.wuensche) == soll)) {
                std::printf("falsch: %s (%s)\n", f.name, w.name);
                ++falsch;
            }
        }
        if (!(erwartet({f.eingabe, {}, f.fehler}) == soll)) {
            std::printf("falsch im Pruefstand: %s\n", f.name);
            ++falsch;
        }
    }
    return falsch != 0;
}
