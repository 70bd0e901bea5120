/*
 * Writes made-up radio contacts as text for Morse tests, repeatable for a given seed within one
 * build. qso_text draws two call signs, then joins random sentences about them until the wanted
 * length is reached. All draws come from one generator, so adding or reordering a draw changes the
 * text that follows it.
 */
#include "tests/cw/qso_text.h"

#include <random>
#include <vector>

namespace {

class QsoWriter {
public:
    explicit QsoWriter(unsigned seed) : rng(seed) {}

    std::string call()
    {
        static const char *const prefixes[] = {"DL", "G", "F", "I", "EA", "OK", "SP", "K", "W",
                                               "VE", "JA", "PA", "ON", "OH", "SM", "HB9"};
        std::string c = pick(prefixes);
        // HB9 already ends in its figure; the other prefixes get a random one, as in DL + 4 + ABC.
        if (c.back() < '0' || c.back() > '9')
            c += digit();
        const int suffix = between(1, 3);
        for (int i = 0; i < suffix; ++i)
            c += char('A' + between(0, 25));
        if (between(0, 5) == 0)
            c += between(0, 1) ? "/P" : "/M";
        return c;
    }

    std::string sentence(const std::string &me, const std::string &you)
    {
        static const char *const names[] = {"JOHN", "HANS", "PIET", "ANNA", "MARC", "JAN",
                                            "LUIS", "EVA", "TOM", "OLE", "KARL", "IVO"};
        static const char *const places[] = {"LONDON", "MUNICH", "PARIS", "ROME", "OSLO",
                                             "PRAGUE", "LYON", "BERN", "GENT", "TURKU"};
        static const char *const antennas[] = {"DIPOLE", "YAGI", "VERTICAL", "LOOP", "WINDOM"};
        static const char *const weather[] = {"SUNNY", "RAIN", "CLOUDY", "SNOW", "WINDY"};
        // Ten equally likely forms. They use capitals, figures, spaces and the marks . , ? / =
        // alone, all of which morse_audio can key; a mark without a code would be left out of the
        // audio.
        switch (between(0, 9)) {
        case 0: return "CQ CQ DE " + me + " " + me + " K";
        case 1: return you + " DE " + me + " GM TNX FER CALL";
        case 2: return "UR RST " + rst() + " " + rst() + " =";
        case 3: return std::string("NAME ") + pick(names) + " QTH " + pick(places) + " =";
        case 4: return "RIG " + number(5, 1000) + " W, ANT " + pick(antennas) + " AT " +
                       number(3, 30) + " M.";
        case 5: return std::string("WX ") + pick(weather) + " TEMP " + number(0, 35) + " C =";
        case 6: return "HW CPY? " + you + " DE " + me + " KN";
        case 7: return "QSL VIA BURO, " + number(1990, 2030) + ". 73 ES GL";
        case 8: return "QRG " + number(3500, 29000) + "." + digit() + " KHZ";
        default: return "R R FB OM " + number(0, 99) + "/" + number(0, 99) + " ?";
        }
    }

private:
    // Both ends are included, which is why pick() subtracts 1 from the list size.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    char digit() { return char('0' + between(0, 9)); }
    std::string number(int low, int high) { return std::to_string(between(low, high)); }
    // Adds 2 to 8 to '1', so the middle figure runs from 3 to 9: "539" up to "599".
    std::string rst() { return std::string("5") + char('1' + between(2, 8)) + "9"; }
    template <size_t N>
    const char *pick(const char *const (&list)[N])
    {
        return list[size_t(between(0, int(N) - 1))];
    }

    std::mt19937 rng;
};

}  // namespace

std::string qso_text(unsigned seed, size_t length)
{
    QsoWriter writer(seed);
    const std::string me = writer.call();
    const std::string you = writer.call();
    std::string text;
    while (text.size() < length) {
        if (!text.empty())
            text += ' ';
        text += writer.sentence(me, you);
    }
    // The cut may fall inside a word. If it falls just after a space, that space goes too: length
    // 9 of "CQ CQ DE DL..." leaves the 8 characters "CQ CQ DE".
    text.resize(length);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}
