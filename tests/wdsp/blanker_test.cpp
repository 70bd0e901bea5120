#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "tests/wdsp/support_measure.h"
#include "wdsp/wdsp.h"

using namespace measure;

namespace {

constexpr int kRate = 192000;
constexpr int kBlock = 4096;
constexpr double kTone = 0.01;
constexpr double kToneHz = 5000.0;

using CreateFn = void (*)(int id, int run);
using RunFn = void (*)(int, double *, double *);

void create_anb(int id, int run) { create_anbEXT(id, run, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0); }
void create_nob(int id, int run) { create_nobEXT(id, run, 0, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0); }
void create_nob_hold(int id, int run) { create_nobEXT(id, run, 1, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0); }

struct BlankerCase {
    const char *name;
    CreateFn create;
    RunFn run;
    int id;
};

void PrintTo(const BlankerCase &c, std::ostream *os) { *os << c.name; }

// A tone with, every 10 ms, a 5-sample impulse `height` times the tone
// (100: 40 dB above it).
std::vector<double> tone_with_impulses(size_t n, bool impulses, double height = 100.0)
{
    auto qi = complex_tone_qi(n, kRate, kToneHz, kTone);
    if (impulses) {
        for (size_t start = kRate / 100 / 2; start + 5 < n; start += kRate / 100)
            for (size_t k = start; k < start + 5; ++k) {
                qi[2 * k] += height * kTone * 0.6;
                qi[2 * k + 1] -= height * kTone * 0.8;
            }
    }
    return qi;
}

std::vector<double> run_blocks(const BlankerCase &c, std::vector<double> qi)
{
    for (size_t done = 0; done + kBlock <= qi.size() / 2; done += kBlock)
        c.run(c.id, qi.data() + 2 * done, qi.data() + 2 * done);
    return qi;
}

// SNR of the tone after a delay: tone power over the power of what differs from it.
double tone_snr(const std::vector<double> &out, size_t from, size_t to, int delay)
{
    const auto ref = complex_tone_qi(to, kRate, kToneHz, kTone);
    double err = 0.0;
    for (size_t k = from; k < to; ++k)
        err += std::norm(pair_at(out, k) - pair_at(ref, k - static_cast<size_t>(delay)));
    return 10.0 * std::log10(kTone * kTone / (err / static_cast<double>(to - from)));
}

// The delay (in pairs) at which out best matches the clean tone.
int best_delay(const std::vector<double> &out, size_t from, size_t to)
{
    int best = 0;
    double best_snr = -1e9;
    for (int d = 0; d < 200; ++d) {
        const double snr = tone_snr(out, from, to, d);
        if (snr > best_snr) {
            best_snr = snr;
            best = d;
        }
    }
    return best;
}

class BlankerQuality : public ::testing::TestWithParam<BlankerCase> {};

TEST_P(BlankerQuality, ImpulsesFortyDecibelsUpAreBlanked)
{
    const BlankerCase c = GetParam();
    c.create(c.id, 1);
    const size_t n = 24 * kBlock;  // about half a second
    const size_t from = 8 * kBlock;
    const auto clean = run_blocks(c, tone_with_impulses(n, false));
    const int delay = best_delay(clean, from, from + kBlock);
    const auto noisy = tone_with_impulses(n, true);
    c.create(c.id, 1);
    const auto out = run_blocks(c, noisy);
    const double before = tone_snr(noisy, from, n, 0);
    const double after = tone_snr(out, from, n, delay);
    std::printf("%s: SNR %.1f dB -> %.1f dB (delay %d)\n", c.name, before, after, delay);
    EXPECT_GE(after - before, 15.0);
}

TEST_P(BlankerQuality, CleanToneIsOnlyDelayed)
{
    const BlankerCase c = GetParam();
    c.create(c.id, 1);
    const size_t n = 8 * kBlock;
    const auto in = tone_with_impulses(n, false);
    const auto out = run_blocks(c, in);
    const int delay = best_delay(out, kBlock, 2 * kBlock);
    EXPECT_EQ(delay, 38);  // advance and slew, 0.1 ms each at 192 kHz
    for (size_t k = static_cast<size_t>(delay); k < n; ++k)
        ASSERT_NEAR(std::abs(pair_at(out, k) - pair_at(in, k - delay)), 0.0, 1e-15) << k;
}

TEST_P(BlankerQuality, PulsesBelowTheThresholdPass)
{
    const BlankerCase c = GetParam();
    c.create(c.id, 1);
    const size_t n = 8 * kBlock;
    const auto in = tone_with_impulses(n, true, 15.0);  // at most 16 x the average: under 20
    const auto out = run_blocks(c, in);
    for (size_t k = 38; k < n; ++k)
        ASSERT_NEAR(std::abs(pair_at(out, k) - pair_at(in, k - 38)), 0.0, 1e-15) << k;
}

TEST_P(BlankerQuality, StoppedUnitLeavesTheBlockAlone)
{
    const BlankerCase c = GetParam();
    c.create(c.id, 0);
    const auto in = tone_with_impulses(kBlock, true);
    auto out = in;
    c.run(c.id, out.data(), out.data());
    EXPECT_EQ(out, in);
}

INSTANTIATE_TEST_SUITE_P(Units, BlankerQuality,
                         ::testing::Values(BlankerCase{"anb0", create_anb, xanbEXT, 0},
                                           BlankerCase{"anb1", create_anb, xanbEXT, 1},
                                           BlankerCase{"nob0", create_nob, xnobEXT, 0},
                                           BlankerCase{"nob1_hold", create_nob_hold, xnobEXT, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Blanker, RunFlagSwitchesBlankingOnAndOff)
{
    create_anb(0, 1);
    SetEXTANBRun(0, 0);
    const auto in = tone_with_impulses(kBlock, true);
    auto out = in;
    xanbEXT(0, out.data(), out.data());
    EXPECT_EQ(out, in);
    SetEXTANBRun(0, 1);
    xanbEXT(0, out.data(), out.data());
    EXPECT_NE(out, in);
}

TEST(Blanker, RecreatingReplacesTheUnitAndBadIdsAreIgnored)
{
    // A new size must be honoured: the old unit would touch only 16 pairs.
    create_anbEXT(1, 1, 16, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0);
    create_anbEXT(1, 1, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0);
    auto qi = tone_with_impulses(kBlock, false);
    xanbEXT(1, qi.data(), qi.data());
    EXPECT_NE(qi[2 * 100], 0.0);  // past the 38-pair start-up delay
    create_anbEXT(7, 1, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0);
    create_nobEXT(-1, 1, 0, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0);
    xanbEXT(7, qi.data(), qi.data());
    xnobEXT(-1, qi.data(), qi.data());
    SetEXTNOBRun(9, 1);
}

}  // namespace
