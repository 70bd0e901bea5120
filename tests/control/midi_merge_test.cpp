// The merge of a controller's burst: what the window gets for a run of short
// messages (sums, last values, presses in order), the bound on what waits,
// and when the window is to be told.
#include "control/midi_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct In {
    uint8_t status, data1, data2;
};

// What one merged entry holds; the turn in the default (two's complement)
// encoding, and in binary offset.
struct Out {
    uint8_t status, data1, data2;
    int messages;
    int ticks = 0, clicks = 0;
    int offset_ticks = 0;
};

std::vector<In> times(int n, In m) { return std::vector<In>(size_t(n), m); }

std::vector<In> operator+(std::vector<In> a, const std::vector<In> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char *name;
    std::vector<In> in;
    std::vector<Out> out;
};

const In kJogUp{0xB0, 0x06, 1};
const In kJogDown{0xB0, 0x06, 127};
const In kPressA{0x90, 0x01, 0x7F};
const In kPressB{0x90, 0x02, 0x00};

const Case kCases[] = {
    {"a jog burst adds up into one entry",
     times(10000, kJogUp),
     {{0xB0, 0x06, 1, 10000, 10000, 10000, 10000 * -63}}},
    {"turns both ways cancel, fast ticks count whole",
     times(2, kJogUp) + times(3, kJogDown) + std::vector<In>{{0xB0, 0x06, 5}},
     {{0xB0, 0x06, 5, 6, 2 - 3 + 5, 2 - 3 + 1, 2 * -63 + 3 * 63 - 59}}},
    {"a fader keeps its last value",
     {{0xB0, 0x07, 10}, {0xB0, 0x07, 127}, {0xB0, 0x07, 64}},
     {{0xB0, 0x07, 64, 3, 10 - 1, 1 - 1, -54 + 63}}},
    {"controls apart by channel or number, first seen first",
     {kJogUp, {0xB1, 0x06, 65}, {0xB0, 0x07, 3}, kJogUp, {0xB1, 0x06, 65}},
     {{0xB0, 0x06, 1, 2, 2, 2, -126}, {0xB1, 0x06, 65, 2, -126, -2, 2}, {0xB0, 0x07, 3, 1, 3, 1, -61}}},
    {"presses are never merged and keep their order",
     {kPressA, kPressB, kPressA, kPressA},
     {{0x90, 0x01, 0x7F, 1}, {0x90, 0x02, 0x00, 1}, {0x90, 0x01, 0x7F, 1}, {0x90, 0x01, 0x7F, 1}}},
    {"a press splits a control's turn: before it and after it",
     times(30, kJogUp) + std::vector<In>{kPressA} + times(20, kJogDown),
     {{0xB0, 0x06, 1, 30, 30, 30, 30 * -63}, {0x90, 0x01, 0x7F, 1}, {0xB0, 0x06, 127, 20, -20, -20, 20 * 63}}},
    {"note offs and other kinds merge by their two bytes, last value",
     {{0x80, 0x01, 0}, {0xE0, 0x00, 0x40}, {0x80, 0x01, 0x10}, {0xE0, 0x00, 0x41}, {0xE0, 0x01, 0x00}},
     {{0x80, 0x01, 0x10, 2}, {0xE0, 0x00, 0x41, 2}, {0xE0, 0x01, 0x00, 1}}},
};

TEST(MidiMerge, ABurstBecomesOneEntryPerControlAndOnePerPress)
{
    for (const Case &c : kCases) {
        MidiMerge merge;
        for (const In &m : c.in)
            merge.add(m.status, m.data1, m.data2);
        std::vector<MidiMerged> got;
        merge.take(got);
        ASSERT_EQ(got.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            const MidiMerged &g = got[i];
            const Out &e = c.out[i];
            const std::string where = std::string(c.name) + ", entry " + std::to_string(i);
            EXPECT_EQ(g.status, e.status) << where;
            EXPECT_EQ(g.data1, e.data1) << where;
            EXPECT_EQ(g.data2, e.data2) << where;
            EXPECT_EQ(g.messages, e.messages) << where;
            EXPECT_EQ(g.turns[MidiJogTwosComplement].ticks, e.ticks) << where;
            EXPECT_EQ(g.turns[MidiJogTwosComplement].clicks, e.clicks) << where;
            EXPECT_EQ(g.turns[MidiJogBinaryOffset].ticks, e.offset_ticks) << where;
        }
        EXPECT_EQ(merge.dropped(), 0) << c.name;
        merge.take(got);
        EXPECT_TRUE(got.empty()) << c.name << ": a take leaves nothing behind";
    }
}

// Only the first message after a take asks for the window: one call of its
// handler per burst, however long the burst.
TEST(MidiMerge, TheWindowIsToldOncePerBurst)
{
    MidiMerge merge;
    EXPECT_TRUE(merge.add(kJogUp.status, kJogUp.data1, kJogUp.data2));
    for (int i = 0; i < 500; ++i)
        ASSERT_FALSE(merge.add(kJogUp.status, kJogUp.data1, kJogUp.data2));
    ASSERT_FALSE(merge.add(kPressA.status, kPressA.data1, kPressA.data2));
    std::vector<MidiMerged> got;
    merge.take(got);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(merge.add(kPressB.status, kPressB.data1, kPressB.data2));
}

// Whatever the controller sends, no more than the capacity waits: presses and
// new controls beyond it are dropped and counted, and a turn of a control
// that already waits still adds up, also when a press stands after it.
TEST(MidiMerge, WhatWaitsIsBoundedAndTurnsOfWaitingControlsAreNotLost)
{
    MidiMerge merge;
    merge.add(kJogUp.status, kJogUp.data1, kJogUp.data2);
    for (int i = 0; i < 2 * kMidiMergeCapacity; ++i)
        merge.add(0x90, uint8_t(i % 128), uint8_t(i / 128));
    EXPECT_EQ(merge.dropped(), 2 * kMidiMergeCapacity - (kMidiMergeCapacity - 1));
    for (int i = 0; i < 1000; ++i)
        merge.add(kJogUp.status, kJogUp.data1, kJogUp.data2);
    for (int i = 0; i < 128; ++i)
        merge.add(0xB5, uint8_t(i), 1);  // new controls: no room
    EXPECT_EQ(merge.dropped(), kMidiMergeCapacity + 1 + 128);

    std::vector<MidiMerged> got;
    merge.take(got);
    ASSERT_EQ(got.size(), size_t(kMidiMergeCapacity));
    EXPECT_EQ(got.front().turns[MidiJogTwosComplement].ticks, 1001);
    for (int i = 1; i < kMidiMergeCapacity; ++i) {
        ASSERT_EQ(got[size_t(i)].status, 0x90) << i;
        ASSERT_EQ(got[size_t(i)].data1, uint8_t((i - 1) % 128)) << "presses in order, " << i;
        ASSERT_EQ(got[size_t(i)].data2, uint8_t((i - 1) / 128)) << i;
    }
    // Room again after the take.
    merge.add(0xB5, 0x01, 1);
    merge.take(got);
    EXPECT_EQ(got.size(), 1u);
}

}  // namespace
