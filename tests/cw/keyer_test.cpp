/*
 * Turns characters into queued element codes and checks both the codes and the sample lengths that
 * go with them. Text goes in through SendChar, SendString or SendMemory and comes out of
 * GetNextElement one code at a time until -1 reports an empty queue. The rate and speed set how
 * many samples an element lasts, and a speed change leaves queued codes in place. The memory tests
 * write to the global cw_messages, so those that key a memory fill it first. Near the end, a
 * second thread reads the ring while the test thread fills it.
 */
#include "cw/keyer.h"
#include "keyed_text.h"

#include "core/settings.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Empties the keyer as a side effect, so a test has to check the queue length before calling this.
// The -1 that ends the loop is not stored.
std::vector<int> drain(KeyerClass &keyer)
{
    std::vector<int> codes;
    for (int code = keyer.GetNextElement(); code != -1; code = keyer.GetNextElement())
        codes.push_back(code);
    return codes;
}

// Takes a fresh keyer per call, so the result holds the codes of this text and nothing left over
// from another one.
std::vector<int> codes_of(const char *text)
{
    KeyerClass keyer(48000.0, 18);
    keyer.SendString(text);
    return drain(keyer);
}

// --- element lengths ---

struct LengthCase {
    // Expected values are sample counts for dit, dah, element gap, character gap and word gap.
    // Both steps truncate: at 18 WPM, 1200 / 18 gives 66 ms, and 66 × 48 samples is 3168. The word
    // gap is 7 × 66 = 462 ms, or 22176 samples.
    double rate;
    int wpm;
    int dit_s, dah_s, dig_s, off_s, wrd_s;
};

void PrintTo(const LengthCase &c, std::ostream *os) { *os << c.wpm << "wpm@" << c.rate; }

class KeyerLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(KeyerLengths, SamplesPerElementTruncateTheMillisecondLengths)
{
    const LengthCase c = GetParam();
    KeyerClass keyer(c.rate, c.wpm);
    EXPECT_EQ(keyer.GetDitSamples(), c.dit_s);
    EXPECT_EQ(keyer.GetDahSamples(), c.dah_s);
    EXPECT_EQ(keyer.GetElementGapSamples(), c.dig_s);
    EXPECT_EQ(keyer.GetCharGapSamples(), c.off_s);
    EXPECT_EQ(keyer.GetWordGapSamples(), c.wrd_s);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, KeyerLengths,
    ::testing::Values(LengthCase{48000.0, 18, 3168, 9504, 3168, 9504, 22176},
                      // 48 ms at 44.1 kHz is 2116.8 samples: the fraction is dropped.
                      LengthCase{44100.0, 25, 2116, 6350, 2116, 6350, 14817},
                      LengthCase{48000.0, 40, 1440, 4320, 1440, 4320, 10080},
                      LengthCase{48000.0, 5, 11520, 34560, 11520, 34560, 80640},
                      // Above 1200 WPM the dit is 0 ms.
                      LengthCase{48000.0, 1500, 0, 0, 0, 0, 0},
                      // speed × 50 lies beyond an int here.
                      LengthCase{48000.0, 2147483647, 0, 0, 0, 0, 0}));

TEST(Keyer, SetSpeedKeepsTheRateAndLeavesTheQueue)
{
    KeyerClass keyer(48000.0, 18);
    keyer.SendString("A");
    keyer.SetSpeed(25);
    // 1200 / 25 is 48 ms, at 48 samples per ms 2304. The five codes of the A queued before the
    // change are still there.
    EXPECT_EQ(keyer.GetDitSamples(), 2304);
    EXPECT_EQ(keyer.GetWordGapSamples(), 7 * 48 * 48);
    EXPECT_EQ(keyer.GetQueueLength(), 5);
}

TEST(Keyer, SpeedOfZeroOrLessRunsAtOneWpm)
{
    const KeyerClass one(48000.0, 1);
    for (int speed : {0, -7}) {
        KeyerClass keyer(48000.0, speed);
        EXPECT_EQ(keyer.GetDitSamples(), one.GetDitSamples()) << speed;
        EXPECT_EQ(keyer.GetWordGapSamples(), one.GetWordGapSamples()) << speed;
        // Moves away from 1 WPM first, so the check after the next call cannot pass on the length
        // the constructor left behind.
        keyer.SetSpeed(18);
        keyer.SetSpeed(speed);
        EXPECT_EQ(keyer.GetDahSamples(), one.GetDahSamples()) << speed;
    }
    // One WPM gives a dit of 1200 ms, and 1200 × 48 is 57600 samples.
    EXPECT_EQ(one.GetDitSamples(), 57600);
}

// --- the codes queued for a text ---

struct TextCase {
    const char *name;
    const char *text;
    std::vector<int> codes;
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class KeyerText : public ::testing::TestWithParam<TextCase> {};

TEST_P(KeyerText, QueuesTheElementsOfEachCharacter)
{
    EXPECT_EQ(codes_of(GetParam().text), GetParam().codes);
}

// Short names keep the expected code lists readable; the queue tests further down use them too.
constexpr int D = Dit, H = Dah, G = ElementGap, C = CharGap, W = WordGap;

// A character from the table ends in an element gap and then a character gap. A space queues a
// word gap plus a character gap, and a bare "." or "-" queues its element and element gap alone,
// which lets them join into one sign. Lowercase letters have no codes.
INSTANTIATE_TEST_SUITE_P(
    Texts, KeyerText,
    ::testing::Values(
        TextCase{"A", "A", {D, G, H, G, C}},
        TextCase{"EspaceE", "E E", {D, G, C, W, C, D, G, C}},
        TextCase{"lowercase", "a", {}},
        TextCase{"apostrophe", "'", {}},
        TextCase{"tab_newline_high", "\t\n\xC3", {}},
        TextCase{"empty", "", {}},
        TextCase{"backtick", "`", {D, G, H, G, H, G, H, G, H, G, D, G, C}},
        TextCase{"dits", "...", {D, G, D, G, D, G}},
        TextCase{"dits_space", "... ", {D, G, D, G, D, G, W, C}},
        TextCase{"digit5", "5", {D, G, D, G, D, G, D, G, D, G, C}},
        TextCase{"Q", "Q", {H, G, H, G, D, G, H, G, C}},
        // Prosigns the table carries as single characters.
        TextCase{"AR_plus", "+", {D, G, H, G, D, G, H, G, D, G, C}},
        TextCase{"BT_equals", "=", {H, G, D, G, D, G, D, G, H, G, C}},
        TextCase{"AS_ampersand", "&", {D, G, H, G, D, G, D, G, D, G, C}},
        TextCase{"KN_paren", "(", {H, G, D, G, H, G, H, G, D, G, C}},
        // "." and "-" build any other prosign without gaps: SK.
        TextCase{"SK_from_dits_dahs", "...-.-", {D, G, D, G, D, G, H, G, D, G, H, G}}));

// --- keying a memory end to end ---

struct MemoryCase {
    double rate;
    int wpm;
};

void PrintTo(const MemoryCase &c, std::ostream *os) { *os << c.wpm << "wpm@" << c.rate; }

class KeyerMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(KeyerMemory, MemoryKeysAsItsTextInCapitalsWithTheKeyersTiming)
{
    // Lowercase on purpose: SendString queues nothing for such letters, so the text can be keyed
    // only if SendMemory turns the stored buffer into capitals first.
    std::strcpy(cw_messages[3].Chars, "cq de k1abc k");
    KeyerClass keyer(GetParam().rate, GetParam().wpm);
    keyer.SendMemory(3);
    EXPECT_STREQ(cw_messages[3].Chars, "CQ DE K1ABC K");

    // Within a few samples of the 1:3:1:3:7 dit ratio (each length truncates on its own).
    const int dit = keyer.GetDitSamples();
    // With a dit of 0 the ratio checks below would compare zeros and pass. At 44.1 kHz and 25 WPM
    // the dah is 6350 samples against 3 × 2116 = 6348, which is why they allow a small difference.
    ASSERT_GT(dit, 0);
    EXPECT_NEAR(keyer.GetDahSamples(), 3 * dit, 3);
    EXPECT_EQ(keyer.GetElementGapSamples(), dit);
    EXPECT_NEAR(keyer.GetCharGapSamples(), 3 * dit, 3);
    EXPECT_NEAR(keyer.GetWordGapSamples(), 7 * dit, 7);

    const std::vector<KeyedRun> runs = key_queue(keyer);
    EXPECT_EQ(decode(runs, keyer), "CQ DE K1ABC K");
    EXPECT_EQ(keyer.GetQueueLength(), 0);
    EXPECT_EQ(keyer.GetNextElement(), -1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, KeyerMemory,
                         ::testing::Values(MemoryCase{48000.0, 5}, MemoryCase{48000.0, 18},
                                           MemoryCase{44100.0, 25}, MemoryCase{48000.0, 40}));

TEST(Keyer, MemoryIndexOutsideTheSixteenQueuesNothing)
{
    // -1 and kNumCwMessages are the nearest invalid indexes on either side of the valid range.
    KeyerClass keyer(48000.0, 18);
    keyer.SendMemory(-1);
    keyer.SendMemory(kNumCwMessages);
    EXPECT_EQ(keyer.GetQueueLength(), 0);
}

TEST(Keyer, MemoryWithoutTerminatorStaysInsideItsField)
{
    // Fills the whole field, leaving no zero byte to end the text. The expected length counts
    // three codes per E for all bytes but the last.
    std::memset(cw_messages[0].Chars, 'e', sizeof(cw_messages[0].Chars));
    KeyerClass keyer(48000.0, 18);
    keyer.SendMemory(0);
    EXPECT_EQ(keyer.GetQueueLength(), 3 * int(sizeof(cw_messages[0].Chars) - 1));
}

// --- the queue ---

TEST(KeyerQueue, EmptyQueueReturnsMinusOneAndStaysEmpty)
{
    KeyerClass keyer(48000.0, 18);
    EXPECT_EQ(keyer.GetNextElement(), -1);
    EXPECT_EQ(keyer.GetNextElement(), -1);
    EXPECT_EQ(keyer.GetQueueLength(), 0);
}

TEST(KeyerQueue, FullQueueDropsWholeCharactersOnly)
{
    KeyerClass keyer(48000.0, 18);
    // The ring holds 2048 codes, so 2048 / 3 gives 682 letters and leaves two slots free.
    for (int i = 0; i < kKeyerQueueSize / 3; ++i)
        keyer.SendChar('E');  // three codes each: 2046 in all
    ASSERT_EQ(keyer.GetQueueLength(), 2046);
    keyer.SendChar('A');  // five codes: no room, none of them goes in
    EXPECT_EQ(keyer.GetQueueLength(), 2046);
    keyer.SendChar('.');  // two codes fill the ring
    EXPECT_EQ(keyer.GetQueueLength(), kKeyerQueueSize);
    keyer.SendChar('-');
    EXPECT_EQ(keyer.GetQueueLength(), kKeyerQueueSize);

    EXPECT_EQ(keyer.GetNextElement(), Dit);
    keyer.SendChar('-');  // one slot free, two needed
    EXPECT_EQ(keyer.GetQueueLength(), kKeyerQueueSize - 1);
    EXPECT_EQ(keyer.GetNextElement(), ElementGap);
    keyer.SendChar('-');
    EXPECT_EQ(keyer.GetQueueLength(), kKeyerQueueSize);

    // What comes out is whole characters: the rest of the first E, the other
    // E's, the dit pair, the dah pair.
    std::vector<int> codes = drain(keyer);
    ASSERT_EQ(codes.size(), size_t(kKeyerQueueSize));
    EXPECT_EQ(codes[0], C);
    // The 2048 codes left are one character gap, 681 whole E's (2043 codes) and these last four.
    // The loop below therefore starts at 1 and stops before index 2044.
    const std::vector<int> tail(codes.end() - 4, codes.end());
    EXPECT_EQ(tail, (std::vector<int>{D, G, H, G}));
    for (size_t i = 1; i + 4 < codes.size(); i += 3)
        ASSERT_EQ((std::vector<int>{codes[i], codes[i + 1], codes[i + 2]}),
                  (std::vector<int>{D, G, C})) << i;
}

TEST(KeyerQueue, OrderHoldsAcrossTheWrapOfTheRing)
{
    KeyerClass keyer(48000.0, 18);
    const std::vector<int> a = codes_of("A");
    // 1228 rounds move 6140 codes through a ring of 2048, though no more than five are queued at a
    // time. Reading positions thus have to wrap correctly.
    for (int round = 0; round < 3 * kKeyerQueueSize / 5; ++round) {
        keyer.SendChar('A');
        ASSERT_EQ(keyer.GetQueueLength(), 5);
        for (int code : a)
            ASSERT_EQ(keyer.GetNextElement(), code) << round;
    }
}

TEST(KeyerQueue, FlushInTheMiddleDropsTheRestAndLaterTextStartsAfresh)
{
    const std::vector<int> e = codes_of("E");
    KeyerClass keyer(48000.0, 18);
    keyer.SendString("TEST");
    // Leaves the first T half read, so the flush has to discard part of a character as well as the
    // waiting ones.
    EXPECT_EQ(keyer.GetNextElement(), Dah);
    keyer.Flush();
    EXPECT_EQ(keyer.GetQueueLength(), 0);
    EXPECT_EQ(keyer.GetNextElement(), -1);
    keyer.SendString("E");
    EXPECT_EQ(drain(keyer), e);
}

TEST(KeyerQueue, ProducerAndConsumerOnTwoThreadsLoseNothing)
{
    const std::vector<int> e = codes_of("E");
    KeyerClass keyer(48000.0, 18);
    constexpr int kChars = 3000;  // more than the ring holds, so the two meet
    std::vector<int> got;
    std::thread consumer([&] {
        // Counts codes instead of stopping at -1, because an empty queue here may just mean that
        // the producer is behind.
        while (got.size() < size_t(3 * kChars)) {
            const int code = keyer.GetNextElement();
            if (code != -1)
                got.push_back(code);
            else
                std::this_thread::yield();
        }
    });
    for (int i = 0; i < kChars; ++i) {
        // Waits for three free slots, since SendChar drops a character that does not fit and the
        // consumer would then wait forever for 9000 codes. No other thread adds codes, so the room
        // found here cannot shrink before the call.
        while (keyer.GetQueueLength() > kKeyerQueueSize - 3)
            std::this_thread::yield();
        keyer.SendChar('E');
    }
    // The consumer owns `got` until this join; reading it earlier would be a data race.
    consumer.join();
    for (size_t i = 0; i < got.size(); i += 3)
        ASSERT_EQ((std::vector<int>(got.begin() + i, got.begin() + i + 3)), e) << i;
}

}  // namespace

namespace {

TEST(KeyerQueue, CodeCountOfEveryByteIsWhatItQueues)
{
    for (int b = 0; b < 256; ++b) {
        // Byte 0 makes an empty string, so its count has to be 0.
        const char text[2] = {char(b), '\0'};
        EXPECT_EQ(KeyerClass::CharCodeCount(char(b)), int(codes_of(text).size())) << b;
    }
}

TEST(KeyerQueue, RoomIsWhatTheRingHasLeft)
{
    KeyerClass keyer(48000.0, 18);
    EXPECT_EQ(keyer.GetQueueRoom(), kKeyerQueueSize);
    keyer.SendString("A E");
    // A takes 5 codes, the space 2 and E 3, ten in all; reading one code gives one slot back.
    EXPECT_EQ(keyer.GetQueueRoom(), kKeyerQueueSize - 10);
    keyer.GetNextElement();
    EXPECT_EQ(keyer.GetQueueRoom(), kKeyerQueueSize - 9);
}

}  // namespace
