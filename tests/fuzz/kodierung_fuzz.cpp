// Fuzz target for the encoding module's one contract: arbitrary bytes as the
// console layer's reads, cut at arbitrary places, asked for in arbitrary
// counts. The text must be the same as from one whole read, and the same as
// the test stand works out on its own; the sanitizers watch every access.
//
// A fuzz input: its first byte holds the number of cuts k (low 4 bits) and
// whether the input ends in a read error (bit 4); the next k bytes are the
// pieces' sizes (a byte v is v + 1 bytes), the k after them the counts asked
// for (0 asks for a whole block); the rest is the input.
#include "kodierung_pruefstand.h"

#include <cstdint>

using namespace pruefstand;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t groesse)
{
    if (groesse == 0)
        return 0;
    std::size_t k = d[0] & 15;
    if (groesse < 1 + 2 * k)
        return 0;
    Eingabe e;
    e.fehler = d[0] & 16;
    std::vector<std::size_t> wuensche;
    for (std::size_t i = 0; i < k; ++i) {
        e.stuecke.push_back(d[1 + i] + 1u);
        wuensche.push_back(d[1 + k + i] == 0 ? std::size_t{1} << 16 : d[1 + k + i]);
    }
    if (wuensche.empty())
        wuensche.push_back(1);
    e.bytes.assign(reinterpret_cast<const char*>(d) + 1 + 2 * k, groesse - 1 - 2 * k);

    Ergebnis soll = erwartet(e);
    Eingabe ganz = {e.bytes, {}, e.fehler};
    pruefe(lauf(ganz, {std::size_t{1} << 16}) == soll, "one whole read: not the expected text");
    pruefe(lauf(e, wuensche) == soll, "cut reads: not the text of one whole read");
    return 0;
}
