// The decoder's FIR filter, windows and gain control.
#include "cw/agc_control.h"
#include "cw/fir_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Kinds 0 to 2 are the three windows. At length 1 the usual n/(N-1) of a symmetric window is 0/0,
// so the single tap has to come out as exactly 1.
TEST(FirWindow, LengthOneIsUnityAndHammingEndsAtItsFloorSymmetrically)
{
    for (int kind = 0; kind < 3; ++kind) {
        auto one = fir_window_create(kind, 1);
        ASSERT_TRUE(one);
        EXPECT_DOUBLE_EQ(one->coefficients[0], 1.0) << kind;
    }
    auto hamming = fir_window_create(0, 256);
    ASSERT_TRUE(hamming);
    EXPECT_STREQ(hamming->name, "Hamming");
    // Hamming's ends are 0.54 - 0.46 = 0.08. Index 255 reaches that value only when the phase is
    // divided by 255, not by the length 256.
    EXPECT_NEAR(hamming->coefficients[0], 0.08, 1e-12);
    EXPECT_NEAR(hamming->coefficients[255], 0.08, 1e-12);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR(hamming->coefficients[i], hamming->coefficients[255 - i], 1e-12) << i;
    EXPECT_FALSE(fir_window_create(3, 16));
    fir_window_apply(nullptr, nullptr);  // nothing to do, no crash
}

TEST(FirFilter, BandPassIsSymmetricAndOddLengthHasItsCentreTap)
{
    auto plain = fir_create(48000.0, 300.0, 1300.0, FIR_BANDPASS, FIR_NO_WINDOW, 32);
    auto shaped = fir_create(48000.0, 300.0, 1300.0, FIR_BANDPASS, FIR_BLACKMAN, 32);
    ASSERT_TRUE(plain && shaped);
    EXPECT_FALSE(plain->window);
    ASSERT_TRUE(shaped->window);
    for (int i = 0; i < 32; ++i) {
        EXPECT_NEAR(plain->coefficients[i], plain->coefficients[31 - i], 1e-15);
        EXPECT_NEAR(shaped->coefficients[i], shaped->coefficients[31 - i], 1e-15);
    }
    auto odd = fir_create(48000.0, 300.0, 1300.0, FIR_BANDPASS, FIR_NO_WINDOW, 31);
    const double pi = std::acos(-1.0);
    // At the centre, sin(wn)/(pi n) is 0/0, so the tap must be the limit (w2 - w1)/pi, here 2 *
    // 1000 / 48000 = 0.041667. An even length has no such tap.
    EXPECT_NEAR(odd->coefficients[15], (2 * pi * 1300.0 / 48000.0 - 2 * pi * 300.0 / 48000.0) / pi,
                1e-15);
}

TEST(FirFilter, AverageStepsUpAndHistoryCarriesAcrossCallsAndRetunes)
{
    auto average = fir_create(48000.0, 0.0, 0.0, FIR_AVERAGE, FIR_NO_WINDOW, 4);
    double ones[4] = {1, 1, 1, 1};
    fir_filter(average.get(), ones, 4);
    // Four taps of 0.25 over a history of zeros give 1/4, 2/4, 3/4 and 4/4, written over the
    // input.
    EXPECT_DOUBLE_EQ(ones[0], 0.25);
    EXPECT_DOUBLE_EQ(ones[1], 0.5);
    EXPECT_DOUBLE_EQ(ones[2], 0.75);
    EXPECT_DOUBLE_EQ(ones[3], 1.0);

    std::vector<double> input(256);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.1 * double(i)) + 0.01 * double(i % 7);
    auto whole = fir_create(48000.0, 300.0, 1300.0, FIR_BANDPASS, FIR_BLACKMAN, 32);
    auto split = fir_create(48000.0, 300.0, 1300.0, FIR_BANDPASS, FIR_BLACKMAN, 32);
    std::vector<double> a = input, b = input;
    fir_filter(whole.get(), a.data(), 256);
    // The cut at 100 falls in mid-signal, so output 100 needs the 31 inputs before it from the
    // first call. Without that history the two results part there.
    fir_filter(split.get(), b.data(), 100);
    fir_filter(split.get(), b.data() + 100, 156);
    for (size_t i = 0; i < 256; ++i)
        EXPECT_DOUBLE_EQ(a[i], b[i]) << i;

    // After a retune the next output already uses the last 31 inputs.
    fir_retune(split.get(), 500.0, 1500.0);
    double next = 0.5;
    fir_filter(split.get(), &next, 1);
    // Tap 0 meets the newest sample and tap k the one k steps back, so k = 31 reaches input[225].
    // The sum uses input because b already holds filtered output.
    double expected = split->coefficients[0] * 0.5;
    for (int k = 1; k < 32; ++k)
        expected += split->coefficients[k] * input[256 - k];
    EXPECT_NEAR(next, expected, 1e-12);

    fir_filter(nullptr, &next, 1);
    fir_retune(nullptr, 1.0, 2.0);
    EXPECT_FALSE(fir_create(48000.0, 1.0, 2.0, FIR_BANDPASS, FIR_NO_WINDOW, 0));
}

struct AgcCase {
    int type;
    double start_gain;
    double x;
    double expected;
};

TEST(AgcControl, EachRuleMovesTheGainAsItShould)
{
    // The additive rule judges x itself, not x times gain: at gain 0.02 and x 20 the product is
    // only 0.4, yet the gain falls to -0.03. The windowed rule holds at x 2 and at gain 0.1, and
    // the proportional one drops straight to 10 / 20 = 0.5. Types 7 and -1 still move the gain by
    // the same steps.
    const AgcCase cases[] = {
        {AGC_ADDITIVE, 1.0, 20.0, 0.95},       {AGC_ADDITIVE, 1.0, 10.0, 1.025},
        {AGC_ADDITIVE, 10.0, 1.0, 10.0},       {AGC_ADDITIVE, 0.02, 20.0, -0.03},
        {AGC_WINDOWED, 1.0, 2.0, 1.0},         {AGC_WINDOWED, 1.0, 5.0, 1.025},
        {AGC_WINDOWED, 1.0, 10.0, 0.95},       {AGC_WINDOWED, 0.1, 10.0, 0.1},
        {AGC_MULTIPLICATIVE, 1.0, 20.0, 0.95}, {AGC_MULTIPLICATIVE, 2.0, 1.0, 2.05},
        {AGC_PROPORTIONAL, 1.0, 20.0, 0.5},    {AGC_PROPORTIONAL, 1.0, 5.0, 1.025},
        {AGC_PROPORTIONAL, 10.0, 5.0, 10.0},   {7, 1.0, 20.0, 0.95},
        {-1, 1.0, 1.0, 1.025},
    };
    for (const AgcCase &c : cases) {
        auto agc = agc_create(10.0, 0.1, 3.0, 10.0, c.type, 0.025, 0.05);
        ASSERT_TRUE(agc);
        EXPECT_DOUBLE_EQ(agc->gain, 1.0);
        // The row's gain is set by hand, so each row checks one single update rather than a
        // build-up from 1.0.
        agc->gain = c.start_gain;
        EXPECT_NEAR(agc_update(agc.get(), c.x), c.expected, 1e-12)
            << "type " << c.type << " gain " << c.start_gain << " x " << c.x;
        EXPECT_NEAR(agc->gain, c.expected, 1e-12);
    }
}

}  // namespace
