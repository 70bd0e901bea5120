// The receive chain's block rate converter: halvings in half-band stages
// keep an in-band tone pure and at its level across block boundaries, and
// stop what would fold into the pass-band, at the first stage and at the last.
#include "wdsp/common/block_rate_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using wdsp::BlockRateConverter;
using wdsp::cdouble;

constexpr double kOutRate = 48000.0;
constexpr int kBlocks = 40;
constexpr int kSettleBlocks = 4;

struct HalvingCase {
    const char *name;
    int in_count, out_count;
    bool half_band;
};

void PrintTo(const HalvingCase &c, std::ostream *os) { *os << c.name; }

// Runs a complex tone of frequency f through blocks; returns the outputs
// after the filters have settled.
std::vector<cdouble> convert(const HalvingCase &c, double f)
{
    BlockRateConverter converter(c.in_count, c.out_count);
    EXPECT_EQ(converter.half_band(), c.half_band);
    const double in_rate = kOutRate * c.in_count / c.out_count;
    std::vector<cdouble> in(static_cast<size_t>(c.in_count)), out(static_cast<size_t>(c.out_count)), kept;
    long n = 0;
    for (int b = 0; b < kBlocks; ++b) {
        for (cdouble &x : in)
            x = std::polar(1.0, 2.0 * std::numbers::pi * f * static_cast<double>(n++) / in_rate);
        converter.process(in.data(), out.data());
        if (b >= kSettleBlocks)
            kept.insert(kept.end(), out.begin(), out.end());
    }
    return kept;
}

// The tone at f fitted to the output: its level in dB and the power of what
// is left, against the tone, in dB.
struct Fit {
    double level_db, rest_db;
};

Fit fit_tone(const std::vector<cdouble> &y, double f)
{
    cdouble acc = 0.0;
    for (size_t k = 0; k < y.size(); ++k)
        acc += y[k] * std::polar(1.0, -2.0 * std::numbers::pi * f * static_cast<double>(k) / kOutRate);
    const cdouble a = acc / static_cast<double>(y.size());
    double rest = 0.0;
    for (size_t k = 0; k < y.size(); ++k)
        rest += std::norm(y[k] - a * std::polar(1.0, 2.0 * std::numbers::pi * f * static_cast<double>(k) / kOutRate));
    rest /= static_cast<double>(y.size());
    return {20.0 * std::log10(std::abs(a)), 10.0 * std::log10(std::max(rest, 1e-300) / std::norm(a))};
}

double power_db(const std::vector<cdouble> &y)
{
    double sum = 0.0;
    for (const cdouble &x : y)
        sum += std::norm(x);
    return 10.0 * std::log10(std::max(sum / static_cast<double>(y.size()), 1e-300));
}

class BlockHalvings : public ::testing::TestWithParam<HalvingCase> {};

TEST_P(BlockHalvings, InBandTonesStayPureAtTheirLevel)
{
    const HalvingCase &c = GetParam();
    for (double f : {1000.0, -7000.0, 0.34 * kOutRate, -0.34 * kOutRate}) {
        const Fit fit = fit_tone(convert(c, f), f);
        EXPECT_NEAR(fit.level_db, 0.0, 1e-3) << f << " Hz";
        EXPECT_LT(fit.rest_db, -150.0) << f << " Hz";
    }
}

TEST_P(BlockHalvings, WhatWouldFoldIntoThePassBandIsStopped)
{
    const HalvingCase &c = GetParam();
    const double in_rate = kOutRate * c.in_count / c.out_count;
    // Folding at the last halving, and at the first one (for more than one).
    for (double f : {0.8 * kOutRate, -0.75 * kOutRate, in_rate / 2.0 - 0.1 * kOutRate, 0.2 * kOutRate - in_rate / 2.0})
        EXPECT_LT(power_db(convert(c, f)), -99.0) << f << " Hz";
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, BlockHalvings,
    ::testing::Values(HalvingCase{"Half", 4096, 2048, true}, HalvingCase{"Quarter", 4096, 1024, true},
                      HalvingCase{"Eighth", 4096, 512, true}, HalvingCase{"Sixteenth", 2048, 128, true},
                      HalvingCase{"EighthOfABlockOfNoPowerOfTwo", 6000, 750, true},
                      HalvingCase{"NotAPowerOfTwoIsPolyphase", 3000, 1000, false}),
    [](const ::testing::TestParamInfo<HalvingCase> &info) { return info.param.name; });

}  // namespace
