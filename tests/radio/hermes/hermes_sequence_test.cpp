// The receive thread's check of the radio's frame numbers: lost frames are
// what never came, a number far from the stream's is left out, and a radio
// that counts anew is followed.
#include "radio/drivers/hermes_sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kFramesPerSecond = 2667;  // 192 kS/s, two receivers
constexpr int64_t kNsPerFrame = 1'000'000'000 / kFramesPerSecond;

// Feeds frames as a radio sends them, one per frame time.
struct Stream {
    HermesSequence sequence;
    int64_t now_ns = 0;
    uint64_t lost = 0;
    int left_out = 0;

    HermesSequenceVerdict take(uint32_t number, int64_t after_ns = kNsPerFrame)
    {
        now_ns += after_ns;
        const HermesSequenceVerdict verdict = sequence.take(number, now_ns, kFramesPerSecond);
        lost += verdict.lost;
        left_out += verdict.fits ? 0 : 1;
        return verdict;
    }
    void run(uint32_t from, uint32_t to)
    {
        for (uint32_t n = from; n < to; ++n)
            EXPECT_TRUE(take(n).fits) << n;
    }
};

struct Case {
    const char *name;
    std::vector<uint32_t> numbers;  // after 0..99 in order, then 100 more in order from the last
    uint64_t lost;
    int left_out;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class HermesSequenceCase : public ::testing::TestWithParam<Case> {};

// Once the window has passed them, the frames that never came are counted,
// and only those.
TEST_P(HermesSequenceCase, CountsOnlyWhatNeverCame)
{
    Stream s;
    s.run(0, 100);
    uint32_t last = 99;
    for (const uint32_t n : GetParam().numbers) {
        s.take(n);
        if (int32_t(n - last) > 0 && int32_t(n - last) < 2000)
            last = n;
    }
    s.run(last + 1, last + 101);
    EXPECT_EQ(s.lost, GetParam().lost);
    EXPECT_EQ(s.left_out, GetParam().left_out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HermesSequenceCase,
    ::testing::Values(Case{"inOrder", {100, 101, 102}, 0, 0},
                      Case{"oneLost", {100, 102, 103}, 1, 0},
                      Case{"aLateOneIsNotLost", {100, 102, 101, 103}, 0, 0},
                      Case{"aRepeatIsNotLost", {100, 101, 101, 102}, 0, 0},
                      Case{"aGapWiderThanTheWindow", {100, 300}, 199, 0},
                      // The numbers that once gave thousands of lost frames:
                      // a jump far ahead, and one back to the start.
                      Case{"farAhead", {100, 28706, 101}, 0, 1},
                      Case{"backToZero", {100, 0, 101}, 0, 1},
                      Case{"tooLate", {100, 101, 30}, 0, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Frames with random numbers from the radio's address, between the radio's
// own, never enter the stream and never count as lost.
TEST(HermesSequence, ForgedNumbersAmongTheRadiosAreLeftOut)
{
    Stream s;
    std::mt19937 random(7);
    int forged = 0;
    for (uint32_t n = 1000; n < 20000; ++n) {
        EXPECT_TRUE(s.take(n, kNsPerFrame / 2).fits) << n;
        const uint32_t number = random();
        const int32_t from_next = int32_t(number - n);
        if (from_next > -64 && from_next <= kFramesPerSecond / 2)
            continue;  // a number the radio could send next: not forged
        EXPECT_FALSE(s.take(number, kNsPerFrame / 2).fits) << number;
        ++forged;
    }
    EXPECT_EQ(s.left_out, forged);
    EXPECT_EQ(s.lost, 0u);
}

// A network that drops 300 ms of the stream: lost frames, as many as the
// radio sent meanwhile. A radio that counts from 0 again: after a short
// while its new count is the stream, with nothing lost.
TEST(HermesSequence, AnOutageIsLostFramesAndANewCountIsFollowed)
{
    Stream s;
    s.run(0, 1000);
    const uint32_t missed = 300 * kFramesPerSecond / 1000;
    EXPECT_TRUE(s.take(1000 + missed, 300'000'000).fits);
    s.run(1001 + missed, 1200 + missed);
    EXPECT_EQ(s.lost, missed);

    const uint64_t lost_before = s.lost;
    int left_out = 0, first_fit = -1;
    for (uint32_t n = 0; n < 2000; ++n) {
        const HermesSequenceVerdict verdict = s.take(n);
        if (!verdict.fits)
            ++left_out;
        else if (first_fit < 0) {
            first_fit = int(n);
            EXPECT_TRUE(verdict.recount);
        }
    }
    EXPECT_EQ(s.lost, lost_before);
    // Left out for the recount time, then followed.
    EXPECT_EQ(first_fit, left_out);
    EXPECT_NEAR(double(left_out) * kNsPerFrame / 1e6, double(HermesSequence::kRecountMs), 1.0);
}

}  // namespace
