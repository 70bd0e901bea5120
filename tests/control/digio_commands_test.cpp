#include "control/digio.h"
#include "control/digio_commands.h"
#include "tests/control/control_fuzz_one.h"

#include "radio/sdrio_ranges.h"

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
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

std::string handle(DigioClass &digio, const std::string &commands)
{
    std::string replies;
    size_t start = 0;
    for (size_t end = commands.find(';'); end != std::string::npos; end = commands.find(';', start)) {
        char reply[kDigioReplySize];
        digio_handle_command(digio, commands.c_str() + start, int(end + 1 - start), reply);
        replies += reply;
        start = end + 1;
    }
    return replies;
}

// FR and FT set the receive and transmit VFO, as a pair: split is the two
// differing, in either order of the VFOs. The sequences Hamlib's TS-2000
// client sends are among them: its PTT poll while keyed in split swaps the
// VFOs and back, and must never turn split off on the way.
TEST(DigioVfos, FrFtPairsSetSplitWhenTheyDiffer)
{
    struct Case {
        const char *commands;
        bool split_before;
        bool split_after;
        const char *fr_ft;  // the answers to "FR;FT;" afterwards
    };
    const Case cases[] = {
        {"FR0;FT1;", false, true, "FR0;FT1;"},
        {"FR1;FT0;", false, true, "FR1;FT0;"},
        {"FR0;FT0;", true, false, "FR0;FT0;"},
        {"FR1;FT1;", true, false, "FR1;FT1;"},
        {"FR0;FT1;", true, true, "FR0;FT1;"},
        {"FR0;FT0;", false, false, "FR0;FT0;"},
        // Hamlib's "t" while keyed in split, and "S 0 VFOA" while keyed.
        {"FR0;FT1;FR1;FT0;", true, true, "FR1;FT0;"},
        {"FR0;FT1;FR1;FT0;FR0;FT0;", true, false, "FR0;FT0;"},
        // A receive VFO alone changes the answer, not split.
        {"FR1;", true, true, "FR1;FT0;"},
        {"FR1;", false, false, "FR1;FT1;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.commands) + (c.split_before ? " from split" : " from no split"));
        DigioClass digio;
        digio.SetSplit(c.split_before);
        std::vector<bool> emitted;
        QObject::connect(&digio, &DigioClass::SplitChanged, [&](bool on) { emitted.push_back(on); });
        EXPECT_EQ(handle(digio, c.commands), "");
        EXPECT_EQ(digio.Split(), c.split_after);
        QCoreApplication::processEvents();  // the window's turn
        EXPECT_EQ(digio.Split(), c.split_after);
        EXPECT_EQ(handle(digio, "FR;FT;"), c.fr_ft);
        const std::string reply = handle(digio, "IF;");
        ASSERT_EQ(reply.size(), 38u) << reply;
        EXPECT_EQ(reply[32], c.split_after ? '1' : '0') << reply;  // the split field
        // Every FT tells the window the split its pair means; a sequence
        // that keeps split never says otherwise on the way.
        if (!emitted.empty()) {
            EXPECT_EQ(emitted.back(), c.split_after);
        }
        if (c.split_before == c.split_after) {
            EXPECT_EQ(std::count(emitted.begin(), emitted.end(), !c.split_after), 0);
        }
    }
}

// IF's split field and its VFO in use: clients take the transmit VFO from
// the two, the other VFO in split unless transmitting, so the VFO field
// is B while transmitting in split and A otherwise, where the program
// receives, whatever receive VFO a client set.
TEST(DigioVfos, IfReportsSplitAndTheVfoInUse)
{
    struct Case {
        bool split;
        bool transmitting;
        int rx_vfo;
        char vfo_field;
    };
    const Case cases[] = {
        {false, false, 0, '0'}, {true, false, 0, '0'}, {false, true, 0, '0'}, {true, true, 0, '1'},
        {true, false, 1, '0'}, {true, true, 1, '1'}, {false, false, 1, '0'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "split " << c.split << " transmitting " << c.transmitting
                                          << " receive VFO " << c.rx_vfo);
        DigioClass digio;
        digio.SetVfoAFrequency(14074000.0);
        digio.SetRxMode(1);
        digio.SetSplit(c.split);
        digio.SetRxVfo(c.rx_vfo);
        digio.SetTransmitting(c.transmitting);
        const std::string reply = handle(digio, "IF;");
        ASSERT_EQ(reply.size(), 38u) << reply;
        EXPECT_EQ(reply.substr(0, 13), "IF00014074000");
        EXPECT_EQ(reply[28], c.transmitting ? '1' : '0');
        EXPECT_EQ(reply[30], c.vfo_field);
        EXPECT_EQ(reply[32], c.split ? '1' : '0');
    }
}

// Each radio family at the edges of what it tunes: a VFO set inside is taken
// (and read back at once), one outside gets "?;" and leaves the VFO as it was.
TEST(DigioRange, VfoSetsOutsideWhatTheRadioTunesAreRefused)
{
    for (int type = 0; type < 8; ++type) {
        const SdrioFrequencyRange range = sdrio_family_frequency_range(type);
        ASSERT_TRUE(range.contains(range.lowest)) << type;
        struct Edge {
            double hz;
            bool taken;
        };
        std::vector<Edge> edges = {{range.lowest, true}, {range.highest, true}, {range.highest + 1, false},
                                   {99999999999.0, false}};
        if (range.lowest >= 1)
            edges.push_back({range.lowest - 1, false});
        for (const Edge &e : edges) {
            for (const char *vfo : {"FA", "FB"}) {
                SCOPED_TRACE(::testing::Message() << "family " << type << ", " << vfo << " " << e.hz);
                DigioClass digio;
                digio.SetVfoAFrequency(7074000.0);
                digio.SetVfoBFrequency(7074000.0);
                digio.SetTuningRange(range.lowest, range.highest);
                char set[32];
                std::snprintf(set, sizeof set, "%s%011lld;", vfo, (long long)e.hz);
                EXPECT_EQ(handle(digio, set), e.taken ? "" : "?;");
                char read[32];
                std::snprintf(read, sizeof read, "%s%011lld;", vfo, e.taken ? (long long)e.hz : 7074000LL);
                EXPECT_EQ(handle(digio, std::string(vfo) + ";"), read);
            }
        }
    }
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
