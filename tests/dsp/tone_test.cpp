/*
 * Checks the interleaved pairs written by tone_generate against worked values and against second
 * runs. The oscillator is global state, so each test calls tone_init first, and calling it again
 * restarts the tone for a comparable run.
 */
#include "dsp/tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Tone, QuarterRateToneTurnsAtMinusItsFrequency)
{
    tone_init(12000, 48000, 1.0);
    std::vector<double> iq(8);
    tone_generate(iq.data(), 4, 0, 0);
    // 12000 / 48000 is a quarter turn per sample, taken backwards: (1, 0), (0, -1), (-1, 0), (0,
    // 1).
    const double expected[8] = {1, 0, 0, -1, -1, 0, 0, 1};
    for (int i = 0; i < 8; i++)
        EXPECT_NEAR(iq[i], expected[i], 1e-12) << i;
    EXPECT_GE(tone_oscillator.phase, 0.0);
    EXPECT_LT(tone_oscillator.phase, 2 * M_PI);
}

TEST(Tone, RampsShapeTheFirstAndLast128Samples)
{
    const int n = 8192;
    std::vector<double> plain(2 * n), ramped(2 * n);
    tone_init(700, 48000, 0.8);
    tone_generate(plain.data(), n, 0, 0);
    tone_init(700, 48000, 0.8);
    tone_generate(ramped.data(), n, 1, 1);
    EXPECT_EQ(ramped[0], 0.0);
    EXPECT_EQ(ramped[1], 0.0);
    // Halfway up the ramp x = 64 / 128, and 6/32 - 15/16 + 10/8 = 0.5.
    EXPECT_NEAR(ramped[2 * 64], 0.5 * plain[2 * 64], 1e-12);
    EXPECT_NEAR(ramped[2 * 64 + 1], 0.5 * plain[2 * 64 + 1], 1e-12);
    EXPECT_EQ(ramped[2 * 128], plain[2 * 128]);
    EXPECT_EQ(ramped[2 * 8064], plain[2 * 8064]);
    // The last sample, 8191, is one step before the end at 8192.
    const double x = 1.0 / 128;
    const double e = 6 * std::pow(x, 5) - 15 * std::pow(x, 4) + 10 * std::pow(x, 3);
    EXPECT_NEAR(ramped[2 * 8191], e * plain[2 * 8191], 1e-15);
    EXPECT_NEAR(ramped[2 * 8191 + 1], e * plain[2 * 8191 + 1], 1e-15);
}

TEST(Tone, ConsecutiveBlocksJoinWithoutAStep)
{
    std::vector<double> whole(2 * 8192), halves(2 * 8192);
    tone_init(600, 48000, 1.0);
    tone_generate(whole.data(), 8192, 0, 0);
    tone_init(600, 48000, 1.0);
    tone_generate(halves.data(), 4096, 0, 0);
    // No tone_init comes between the halves, so the phase must carry over.
    tone_generate(halves.data() + 2 * 4096, 4096, 0, 0);
    for (int i = 0; i < 2 * 8192; i += 97)
        EXPECT_NEAR(halves[i], whole[i], 1e-9) << i;
}

}  // namespace
