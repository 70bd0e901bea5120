/*
 * Feeds complex tones through the resampler's C interface block by block and measures what comes
 * out. One helper creates a handle, runs the whole signal through it and destroys it, keeping the
 * joined output and the count from each call. The tests then check tone level, signal-to-noise
 * ratio, sample counts and alias rejection on that result, and the last one covers refused rates
 * and a null handle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/wdsp/support_measure.h"
#include "wdsp/wdsp.h"

using namespace measure;

namespace {

struct RateCase {
    const char *name;
    int in_rate, out_rate, block;
    double tone_hz;
    // Acts as the pass mark for cases that name no other; two of the cases below lower it, to 80
    // and 60 dB.
    double min_snr_db = 90.0;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const RateCase &c, std::ostream *os) { *os << c.name; }

struct Run {
    // Two doubles per complex sample, so the sample count is half the size.
    std::vector<double> out;
    std::vector<int> counts;
};

Run resample(const RateCase &c, const std::vector<double> &in)
{
    void *h = create_resampleV(c.in_rate, c.out_rate);
    EXPECT_NE(h, nullptr);
    Run r;
    // Room in pairs for twice the nominal output plus 64: 1024 pairs from 48000 to 9600 give
    // ceil(409.6) + 64 = 474, where about 205 are expected.
    const int max_out = static_cast<int>(std::ceil(2.0 * c.block * c.out_rate / c.in_rate)) + 64;
    std::vector<double> block_out(2 * static_cast<size_t>(max_out));
    std::vector<double> block_in(2 * static_cast<size_t>(c.block));
    // Counts in pairs, hence the factors of 2 on the iterators; a last partial block would be
    // dropped, so callers pass whole multiples of the block.
    for (size_t done = 0; done + c.block <= in.size() / 2; done += c.block) {
        std::copy(in.begin() + 2 * done, in.begin() + 2 * (done + c.block), block_in.begin());
        int n = -1;
        xresampleV(block_in.data(), block_out.data(), c.block, &n, h);
        r.counts.push_back(n);
        r.out.insert(r.out.end(), block_out.begin(), block_out.begin() + 2 * n);
    }
    destroy_resampleV(h);
    return r;
}

// Power of what is left after the tone at f is taken out, against the tone.
double tone_snr(const std::vector<double> &qi, double rate, double f, size_t from, size_t to, double a)
{
    cd acc = 0.0;
    for (size_t k = from; k < to; ++k)
        acc += pair_at(qi, k) * std::polar(1.0, -2.0 * std::numbers::pi * f * k / rate);
    // The mean after turning the tone down to 0 Hz is its complex amplitude, so a constant gain or
    // phase shift is fitted out and does not count as noise.
    const cd fit = acc / static_cast<double>(to - from);
    double err = 0.0;
    for (size_t k = from; k < to; ++k)
        err += std::norm(pair_at(qi, k) - fit * std::polar(1.0, 2.0 * std::numbers::pi * f * k / rate));
    return 10.0 * std::log10(a * a / (err / static_cast<double>(to - from)));
}

class ResamplerRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(ResamplerRates, ToneKeepsItsFrequencyAndLevel)
{
    const RateCase c = GetParam();
    const size_t n = 40 * static_cast<size_t>(c.block);
    const auto r = resample(c, complex_tone_qi(n, c.in_rate, c.tone_hz, 0.5));
    const size_t total = r.out.size() / 2;
    const double expected = static_cast<double>(n) * c.out_rate / c.in_rate;
    EXPECT_NEAR(static_cast<double>(total), expected, 64.0);  // the filter's start-up only
    // Skipping the first quarter keeps the filter's start-up out of both measurements.
    const size_t from = total / 4;
    const double level = complex_tone(r.out, c.out_rate, c.tone_hz, from, total);
    const double snr = tone_snr(r.out, c.out_rate, c.tone_hz, from, total, 0.5);
    std::printf("%s: level %.4f dB, SNR %.1f dB\n", c.name, db(level / 0.5), snr);
    EXPECT_NEAR(db(level / 0.5), 0.0, 0.1);
    EXPECT_GE(snr, c.min_snr_db);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, ResamplerRates,
    ::testing::Values(RateCase{"hackrf_768k_to_192k", 768000, 192000, 4096, 20000},
                      RateCase{"vac_48k_to_9600", 48000, 9600, 1024, 1000},
                      RateCase{"vac_9600_to_48k", 9600, 48000, 256, 1000, 80.0},
                      RateCase{"vac_48k_to_44100", 48000, 44100, 1024, 3000},
                      RateCase{"odd_48k_to_9601", 48000, 9601, 1024, 1000, 60.0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Resampler, RatioFourGivesExactlyAQuarterEveryCall)
{
    const RateCase c{"x4", 768000, 192000, 4096, 10000};
    const auto r = resample(c, complex_tone_qi(20 * 4096, c.in_rate, c.tone_hz, 0.5));
    // 4096 / 4 = 1024 has no remainder, so even the first call must give the full count.
    for (int n : r.counts)
        EXPECT_EQ(n, 1024);
}

TEST(Resampler, VariableCountsAddUpToTheRate)
{
    const RateCase c{"vac", 48000, 9600, 1024, 1000};
    const auto r = resample(c, complex_tone_qi(50 * 1024, c.in_rate, c.tone_hz, 0.5));
    int total = 0;
    for (int n : r.counts) {
        // 1024 / 5 = 204.8, so the calls must mix both counts: over 50 calls, 40 of 205 and 10 of
        // 204 make 10240.
        EXPECT_TRUE(n == 204 || n == 205) << n;
        total += n;
    }
    EXPECT_EQ(total, 50 * 1024 / 5);
}

TEST(Resampler, ComponentsAboveTheNewNyquistAreRemoved)
{
    // The tone field stays 0 because resample() reads only the rates and the block size.
    const RateCase c{"alias", 768000, 192000, 4096, 0};
    const size_t n = 40 * 4096;
    const auto r = resample(c, complex_tone_qi(n, c.in_rate, 150000, 0.5));  // would alias to -42 kHz
    const size_t total = r.out.size() / 2;
    EXPECT_LT(db(complex_tone(r.out, c.out_rate, -42000, total / 4, total) / 0.5), -75.0);
}

TEST(Resampler, InvalidRatesGiveNull)
{
    EXPECT_EQ(create_resampleV(0, 48000), nullptr);
    EXPECT_EQ(create_resampleV(48000, -1), nullptr);
    EXPECT_EQ(create_resampleV(48000000, 1), nullptr);
    // Starts nonzero so that the 0 checked below can only have been written by the call.
    int n = 7;
    double buf[4] = {};
    xresampleV(buf, buf, 2, &n, nullptr);
    EXPECT_EQ(n, 0);
    destroy_resampleV(nullptr);
}

}  // namespace
