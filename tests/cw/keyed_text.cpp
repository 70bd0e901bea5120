/*
 * Reads a keyer's queue back in two passes: the codes are first merged into runs of tone and
 * silence, then each run is told apart purely by its length. Both passes ask the same keyer for
 * lengths, so its speed must not change between them or no run will match. Draining uses the queue
 * up, so a second call sees only what was queued since.
 */
#include "keyed_text.h"

#include <gtest/gtest.h>
#include <map>

char morse_char(const std::string &symbol)
{
    // International Morse code, written out by hand.
    static const std::map<std::string, char> morse = {
        {".-", 'A'},    {"-...", 'B'},  {"-.-.", 'C'},  {"-..", 'D'},   {".", 'E'},
        {"..-.", 'F'},  {"--.", 'G'},   {"....", 'H'},  {"..", 'I'},    {".---", 'J'},
        {"-.-", 'K'},   {".-..", 'L'},  {"--", 'M'},    {"-.", 'N'},    {"---", 'O'},
        {".--.", 'P'},  {"--.-", 'Q'},  {".-.", 'R'},   {"...", 'S'},   {"-", 'T'},
        {"..-", 'U'},   {"...-", 'V'},  {".--", 'W'},   {"-..-", 'X'},  {"-.--", 'Y'},
        {"--..", 'Z'},  {"-----", '0'}, {".----", '1'}, {"..---", '2'}, {"...--", '3'},
        {"....-", '4'}, {".....", '5'}, {"-....", '6'}, {"--...", '7'}, {"---..", '8'},
        {"----.", '9'}, {"-..-.", '/'}, {"..--..", '?'}, {"--..--", ','}, {"-...-", '='},
        {".-.-.", '+'}};
    const auto it = morse.find(symbol);
    return it == morse.end() ? '#' : it->second;
}

std::vector<KeyedRun> key_queue(KeyerClass &keyer)
{
    std::vector<KeyedRun> runs;
    for (int code = keyer.GetNextElement(); code != -1; code = keyer.GetNextElement()) {
        long n = 0;
        switch (code) {
        case Dit: n = keyer.GetDitSamples(); break;
        case Dah: n = keyer.GetDahSamples(); break;
        case ElementGap: n = keyer.GetElementGapSamples(); break;
        case CharGap: n = keyer.GetCharGapSamples(); break;
        case WordGap: n = keyer.GetWordGapSamples(); break;
        default: ADD_FAILURE() << "unknown code " << code; break;
        }
        const bool tone = code == Dit || code == Dah;
        // Merging turns an element gap followed by a character gap into one silence, which the
        // sums in decode rely on. Two tones without a gap also merge, into a length decode
        // reports.
        if (!runs.empty() && runs.back().tone == tone)
            runs.back().samples += n;
        else
            runs.push_back({tone, n});
    }
    return runs;
}

std::string decode(const std::vector<KeyedRun> &runs, const KeyerClass &k)
{
    const long dit = k.GetDitSamples(), dah = k.GetDahSamples();
    const long in_char = k.GetElementGapSamples();
    const long between_chars = in_char + k.GetCharGapSamples();
    // Say the element, character and word gaps are 100, 200 and 400 samples: between characters
    // lie 300, and between words 300 + 400 + 200 = 900.
    const long between_words = between_chars + k.GetWordGapSamples() + k.GetCharGapSamples();
    std::string text, symbol;
    auto end_char = [&] {
        // A gap with no tone before it must not add a "#".
        if (symbol.empty())
            return;
        text += morse_char(symbol);
        symbol.clear();
    };
    for (const KeyedRun &r : runs) {
        if (r.tone) {
            EXPECT_TRUE(r.samples == dit || r.samples == dah) << r.samples;
            // A tone of neither length has already failed the check above and is read on as a dah.
            symbol += r.samples == dit ? '.' : '-';
        } else if (r.samples == between_chars) {
            end_char();
        } else if (r.samples == between_words) {
            end_char();
            text += ' ';
        } else {
            EXPECT_EQ(r.samples, in_char) << "gap inside a character";
        }
    }
    // The last character may have no gap after it, so it is flushed here.
    end_char();
    return text;
}

std::string keyed_text(KeyerClass &keyer)
{
    return decode(key_queue(keyer), keyer);
}
