#include "control/digio.h"
#include "control/digio_commands.h"
#include "tests/control/control_fuzz_one.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

std::string feed_all(DigioCommandReader &reader, const std::string &bytes,
                     std::vector<std::string> *commands)
{
    for (char c : bytes) {
        if (reader.feed(c))
            commands->emplace_back(reader.command(), size_t(reader.length()));
    }
    return std::string(reader.command(), size_t(reader.length()));
}

TEST(DigioReader, SplitsCommandsAtEachSemicolon)
{
    DigioCommandReader reader;
    std::vector<std::string> commands;
    feed_all(reader, "FA;FB00007074000;;ID", &commands);
    EXPECT_EQ(commands, (std::vector<std::string>{"FA;", "FB00007074000;", ";"}));
    EXPECT_STREQ(reader.command(), "ID");
    reader.reset();  // a second of silence
    feed_all(reader, ";", &commands);
    EXPECT_EQ(commands.back(), ";");
}

TEST(DigioReader, OverLongInputIsDiscardedUpToTheNextSemicolon)
{
    DigioCommandReader reader;
    std::vector<std::string> commands;
    feed_all(reader, "TX" + std::string(29, '1') + ";", &commands);  // 32 bytes: still a command
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].size(), size_t(kDigioCommandSize));
    EXPECT_FALSE(reader.take_overflow());

    feed_all(reader, "TX" + std::string(5000, '1'), &commands);
    EXPECT_TRUE(reader.discarding());
    EXPECT_TRUE(reader.take_overflow());
    EXPECT_FALSE(reader.take_overflow());
    feed_all(reader, "1111;IF;", &commands);
    EXPECT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands.back(), "IF;");

    // Noise, then a second of silence: the next command is whole.
    feed_all(reader, std::string(10000, '\xAA'), &commands);
    EXPECT_TRUE(reader.discarding());
    reader.reset();
    EXPECT_FALSE(reader.discarding());
    feed_all(reader, "TX;", &commands);
    EXPECT_EQ(commands.back(), "TX;");
}

TEST(DigioBaud, IndexesGiveTheRatesTheDialogsShow)
{
    const int rates[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(digio_baud_rate(i), rates[i]) << i;
    EXPECT_EQ(digio_baud_rate(-1), 9600);
    EXPECT_EQ(digio_baud_rate(8), 9600);
}

TEST(DigioModes, EveryRadioModeHasItsDigit)
{
    const int digits[] = {1, 2, 1, 3, 3, 4, 5, 6, 7, 9, 1, 1, 4};
    for (int mode = 0; mode < 13; ++mode)
        EXPECT_EQ(digio_mode_digit(mode), digits[mode]) << mode;
    EXPECT_EQ(digio_mode_digit(13), 1);
    EXPECT_EQ(digio_mode_digit(-1), 1);
}

// The TS-2000 meter: 15 steps over the 54 dB from S0 to S9, 15 over the 60 dB
// above; clients turn the step back into dB over S9.
TEST(DigioMeter, LevelsInDbmGiveTheTs2000Scale)
{
    const struct {
        double dbm;
        int value;
    } cases[] = {
        {-140.0, 0}, {-127.0, 0}, {-121.0, 2},  // S1 = 1.67 steps
        {-100.0, 8}, {-79.0, 13},               // S4.5 = 7.5, S8 = 13.3
        {-73.0, 15}, {-73.5, 15}, {-63.0, 18},  // S9, S9+10 = 17.5
        {-53.0, 20}, {-13.0, 30}, {0.0, 30},    // S9+20, S9+60, beyond
        {NAN, 0}, {INFINITY, 30}, {-INFINITY, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(digio_ts2000_meter(c.dbm), c.value) << c.dbm;
    // The meter at rest reads S0.
    DigioClass digio;
    char r[kDigioReplySize];
    digio_handle_command(digio, "SM0;", 4, r);
    EXPECT_STREQ(r, "SM00000;");
}

// Random bytes, cut into commands by the reader as the server does: every
// reply stays inside its buffer and is a whole reply ending in ";".
TEST(DigioFuzz, RandomInputGivesOnlyWholeRepliesInsideTheBuffer)
{
    DigioClass digio;
    digio.SetVfoAFrequency(1e15);  // beyond the field: still eleven digits
    digio.SetSMeter(114);
    std::mt19937 random(12345);
    const std::string alphabet = "AIBUDFCRTMXSQ0123456789;;;-\x01\xff";
    std::vector<uint8_t> input(4096);
    for (int round = 0; round < 50; ++round) {
        for (uint8_t &byte : input)
            byte = random() % 4 == 0 ? uint8_t(random()) : uint8_t(alphabet[random() % alphabet.size()]);
        ASSERT_TRUE(digio_fuzz_one(digio, input.data(), input.size())) << round;
    }
    char r[kDigioReplySize];
    digio_handle_command(digio, "FA;", 3, r);
    EXPECT_STREQ(r, "FA99999999999;");
}

}  // namespace
