// The page's window writes the program's tables as JSON into a fixed
// buffer. Whatever the buffer's size, it writes nothing past its end, and a
// buffer too small gives no text at all (the page then says the tables are
// missing) rather than a cut one. Built natively from the same source.
#include "fenster.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// The page's side of the hand-over, which the window calls at exit.
extern "C" void seite_plaetze(const std::int32_t*, int, int) {}

static int fehler = 0;

static void pruefen(bool gut, const std::string& was)
{
    if (!gut) {
        std::printf("FAIL %s\n", was.c_str());
        ++fehler;
    }
}

// The tables written into platz bytes, with guard bytes behind them that
// must stay as they were.
static std::string schreiben(std::size_t platz, bool& geschrieben)
{
    static const char waechter = '\x5a';
    std::string puffer(platz + 16384, waechter);  // more than the whole text
    const char* json = tafeln_json(&puffer[0], platz);
    for (std::size_t i = platz; i < puffer.size(); ++i)
        if (puffer[i] != waechter) {
            pruefen(false, "buffer of " + std::to_string(platz) + " bytes: written past its end");
            break;
        }
    geschrieben = json != nullptr;
    return json ? std::string(json) : std::string();
}

// With the argument "drucken" it prints the tables instead, for the tests of
// the page's table model, which run in node without the page's program.
int main(int argc, char** argv)
{
    bool ok = false;
    const std::string ganz = schreiben(16384, ok);
    if (argc > 1 && std::strcmp(argv[1], "drucken") == 0) {
        std::printf("%s\n", ganz.c_str());
        return ok ? 0 : 1;
    }
    pruefen(ok, "16384 bytes: no text");
    pruefen(ganz.rfind("{\"plaetze\":[{\"name\":\"F0 vorwaerts\",\"kurz\":\"F0 \\u2192\",\"frage\":"
                       "\"Welche Funktionen sollen mit F0 vorwaerts geschaltet werden?\",\"block\":1,"
                       "\"cv\":141,\"werk\":1},", 0) == 0,
            "the first slot: " + ganz.substr(0, 160));
    pruefen(ganz.find("{\"name\":\"im Stand rueckwaerts\",\"kurz\":\"Stand \\u2190\",\"frage\":"
                      "\"Welche Funktionen sollen im Stand rueckwaerts geschaltet werden?\",\"block\":3,"
                      "\"cv\":132,\"werk\":0}") != std::string::npos,
            "the slot of standing reverse");
    const std::string ende =
        "{\"zeichen\":\"8\",\"wert\":512,\"name\":\"Aux 8\"}],"
        "\"weiter\":{\"frage\":\"Wollen Sie weitere Funktionstasten belegen (j/n)?\",\"ja\":\"j\",\"nein\":\"n\"},"
        "\"liste\":{\"frage\":\"die von der Werkseinstellung abweichen (w) ?\",\"alle\":\"a\","
        "\"abweichende\":\"w\",\"keine\":\"n\","
        "\"kopf\":\"Sie muessen nachfolgende Werte in die angegebenen CVs schreiben:\"},"
        "\"wertzeile\":{\"vor\":\"In CV \",\"mitte\":\" den Wert \"},\"cv_hoechstens\":255,"
        "\"kopf\":\"Tastwerk fuer ESU Decoder\"}";
    pruefen(ganz.size() > ende.size() && ganz.compare(ganz.size() - ende.size(), ende.size(), ende) == 0,
            "the last output and the end: " + ganz.substr(ganz.size() > 60 ? ganz.size() - 60 : 0));

    // Exactly enough room (the text and its NUL), one byte less, and a few
    // sizes where the cut falls elsewhere.
    const std::size_t n = ganz.size() + 1;
    std::string text = schreiben(n, ok);
    pruefen(ok && text == ganz, std::to_string(n) + " bytes (exactly enough): not the whole text");
    for (std::size_t platz : {n - 1, n - 2, n / 2, std::size_t{13}, std::size_t{1}, std::size_t{0}}) {
        text = schreiben(platz, ok);
        pruefen(!ok, std::to_string(platz) + " bytes: a text of " + std::to_string(text.size()) +
                         " bytes instead of none");
    }
    std::printf("fenster_json: %d failure(s)\n", fehler);
    return fehler ? 1 : 0;
}
