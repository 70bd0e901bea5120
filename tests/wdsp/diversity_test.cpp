/*
 * Checks how a two-receiver mixer passes, weights and sums its inputs, using tones whose sum is
 * known in advance. The fixture sets up unit 0 before each test; a test then picks an output or
 * sets weights and the run state, mixes one block and compares the shared output buffer with the
 * inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "tests/wdsp/support_measure.h"
#include "wdsp/wdsp.h"

using namespace measure;

namespace {

constexpr int kRate = 192000;
constexpr int kSize = 1024;

class Diversity : public ::testing::Test {
protected:
    void SetUp() override
    {
        create_divEXT(0, 0, 2, kSize);
        SetEXTDIVNr(0, 2);
    }
    void mix()
    {
        double *in[2] = {rx1.data(), rx2.data()};
        xdivEXT(0, kSize, in, out.data());
    }
    void rotate(double i1, double q1, double i2, double q2)
    {
        double i[2] = {i1, i2}, q[2] = {q1, q2};
        SetEXTDIVRotate(0, 2, i, q);
    }

    std::vector<double> rx1 = complex_tone_qi(kSize, kRate, 3000, 0.5);
    // Same frequency as rx1, so one complex weight can align or cancel the two over the whole
    // block.
    std::vector<double> rx2 = complex_tone_qi(kSize, kRate, 3000, 0.25, std::numbers::pi / 2);
    std::vector<double> out = std::vector<double>(2 * kSize);
};

TEST_F(Diversity, StoppedUnitPassesTheChosenReceiver)
{
    SetEXTDIVOutput(0, 0);
    mix();
    EXPECT_EQ(out, rx1);
    SetEXTDIVOutput(0, 1);
    mix();
    EXPECT_EQ(out, rx2);
}

TEST_F(Diversity, RotationBringsTheSecondReceiverInPhaseAndSums)
{
    // rx2 leads by 90 degrees at half the level: weight it by -j * 2.
    rotate(1.0, 0.0, 0.0, -2.0);
    SetEXTDIVRun(0, 1);
    mix();
    // The weight turns rx2 back by 90 degrees and doubles 0.25 to 0.5, which equals rx1, so the
    // sum is twice rx1.
    for (size_t k = 0; k < kSize; ++k) {
        const cd want = 2.0 * pair_at(rx1, k);
        ASSERT_NEAR(std::abs(pair_at(out, k) - want), 0.0, 1e-12) << k;
    }
}

TEST_F(Diversity, OppositeRotationCancels)
{
    rotate(1.0, 0.0, 0.0, 2.0);  // +j * 2 puts rx2 in anti-phase
    SetEXTDIVRun(0, 1);
    mix();
    EXPECT_LT(peak_magnitude(out, 0, kSize), 1e-12);
    // The input still holds its tone of 0.5, so the silence above comes from cancelling and not
    // from an empty input.
    EXPECT_NEAR(complex_tone(rx1, kRate, 3000, 0, kSize), 0.5, 1e-9);
}

TEST_F(Diversity, RotateFromAnotherThreadWhileMixing)
{
    SetEXTDIVRun(0, 1);
    std::atomic<bool> stop{false};
    std::thread gui([&] {
        // The weight for rx2 keeps magnitude 1 and only its angle moves, so the envelope differs
        // between blocks but must not change within one. The samples checked below are those of
        // the last block.
        for (int i = 0; !stop.load(); ++i)
            rotate(1.0, 0.0, std::cos(i * 0.01), std::sin(i * 0.01));
    });
    for (int b = 0; b < 2000; ++b)
        mix();
    stop = true;
    gui.join();
    // Every block was mixed with one consistent pair of weights: constant envelope.
    const double m = std::abs(pair_at(out, 0));
    for (size_t k = 1; k < kSize; ++k)
        ASSERT_NEAR(std::abs(pair_at(out, k)), m, 1e-12);
}

TEST_F(Diversity, InvalidArgumentsAreIgnored)
{
    SetEXTDIVOutput(0, 5);  // clamped to the last receiver
    mix();
    EXPECT_EQ(out, rx2);
    // From here on nothing is compared: the calls with null arrays, a unit the fixture did not
    // create and a missing receiver pass by returning.
    SetEXTDIVRotate(0, 2, nullptr, nullptr);
    SetEXTDIVRun(3, 1);
    xdivEXT(0, kSize, nullptr, out.data());
    double *missing[2] = {rx1.data(), nullptr};
    xdivEXT(0, kSize, missing, out.data());
}

}  // namespace
