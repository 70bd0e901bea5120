/*
 * Tests the anb and nob impulse blankers in two ways. The first runs a tone, with or without
 * impulses, through a unit block by block and compares the I/Q pairs with the same tone delayed.
 * The second puts burst trains through the blanker and then a receiver channel, and compares the
 * audio SINAD with the blanker on and off. The units are addressed by id and carry state from one
 * block to the next, so a unit is created anew before each measured run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>

#include "tests/wdsp/signal_helpers.h"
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

// The wrappers bring both families to one signature with the same size, rate, times and threshold,
// so one set of parameterised tests serves them all.
void create_anb(int id, int run) { create_anbEXT(id, run, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0); }
void create_nob(int id, int run) { create_nobEXT(id, run, 0, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0); }
void create_nob_hold(int id, int run) { create_nobEXT(id, run, 1, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0); }

struct BlankerCase {
    const char *name;
    CreateFn create;
    RunFn run;
    int id;
};

// Without this gtest prints a failing case as the raw bytes of the struct, pointers included.
void PrintTo(const BlankerCase &c, std::ostream *os) { *os << c.name; }

// A tone with, every 10 ms, a 5-sample impulse `height` times the tone
// (100: 40 dB above it).
std::vector<double> tone_with_impulses(size_t n, bool impulses, double height = 100.0)
{
    auto qi = complex_tone_qi(n, kRate, kToneHz, kTone);
    if (impulses) {
        // The first impulse starts at pair 960 and the next ones 1920 pairs apart, so a single
        // block of 4096 holds two, at 960 and 2880. The bound keeps the last impulse whole.
        for (size_t start = kRate / 100 / 2; start + 5 < n; start += kRate / 100)
            for (size_t k = start; k < start + 5; ++k) {
                // 0.6 and 0.8 are the parts of a unit vector, so the impulse's magnitude is height
                // times the tone: 100 x 0.01 = 1.0.
                qi[2 * k] += height * kTone * 0.6;
                qi[2 * k + 1] -= height * kTone * 0.8;
            }
    }
    return qi;
}

std::vector<double> run_blocks(const BlankerCase &c, std::vector<double> qi)
{
    // Works in place on the function's own copy, so the caller's signal stays as the reference.
    // Pairs after the last whole block would come back unprocessed; the callers pass multiples of
    // kBlock.
    for (size_t done = 0; done + kBlock <= qi.size() / 2; done += kBlock)
        c.run(c.id, qi.data() + 2 * done, qi.data() + 2 * done);
    return qi;
}

// SNR of the tone after a delay: tone power over the power of what differs from it.
double tone_snr(const std::vector<double> &out, size_t from, size_t to, int delay)
{
    const auto ref = complex_tone_qi(to, kRate, kToneHz, kTone);
    double err = 0.0;
    // `from` must be at least `delay`, or the unsigned subtraction wraps round. The callers start
    // one block in or later, far beyond the longest delay tried, 199.
    for (size_t k = from; k < to; ++k)
        err += std::norm(pair_at(out, k) - pair_at(ref, k - static_cast<size_t>(delay)));
    return 10.0 * std::log10(kTone * kTone / (err / static_cast<double>(to - from)));
}

// The delay (in pairs) at which out best matches the clean tone.
int best_delay(const std::vector<double> &out, size_t from, size_t to)
{
    int best = 0;
    double best_snr = -1e9;
    // Five periods of the tone are exactly 192 pairs, so delays that far apart match equally well.
    // The expected 38 has no such twin below 200, and the strict comparison keeps the earlier of
    // two equals.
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
    // Leaves the first 0.17 s out of the measurement, so the start-up does not count.
    const size_t from = 8 * kBlock;
    const auto clean = run_blocks(c, tone_with_impulses(n, false));
    const int delay = best_delay(clean, from, from + kBlock);
    const auto noisy = tone_with_impulses(n, true);
    // A fresh unit, so the noisy run starts from the same state as the clean one whose delay it
    // borrows.
    c.create(c.id, 1);
    const auto out = run_blocks(c, noisy);
    // The input is not delayed, hence 0. Five pairs of magnitude 1 in every 1920 give an error
    // power near 0.0026 against the tone's 0.0001, about -14 dB, so the output has to reach
    // roughly +1 dB.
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
    // Output before the delay has no input pair to compare with. The tolerance leaves room for
    // rounding only: the tone must come through unshaped.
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
    // 38 is the delay that CleanToneIsOnlyDelayed pins down; a change to the times in the wrappers
    // moves both.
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
    // Exact equality also shows that a stopped unit adds no delay.
    EXPECT_EQ(out, in);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Units, BlankerQuality,
                         ::testing::Values(BlankerCase{"anb0", create_anb, xanbEXT, 0},
                                           BlankerCase{"anb1", create_anb, xanbEXT, 1},
                                           BlankerCase{"nob0", create_nob, xnobEXT, 0},
                                           BlankerCase{"nob1_hold", create_nob_hold, xnobEXT, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// Burst trains over a -40 dBFS tone at +1 kHz, heard in USB (2.7 kHz, AGC
// off): how much the blanker raises the audio SINAD. Regular: 4-sample
// bursts 40 dB over the tone every 10 ms. Hard: bursts of 1 to 50 samples,
// 20 to 60 dB over the tone, 1 to 20 ms apart, over noise 100 dB below.
struct TrainCase {
    const char *name;
    CreateFn create;
    RunFn run;
    bool hard;
    // The least rise in SINAD, in dB, that the case must show.
    double floor_db;
};

void PrintTo(const TrainCase &c, std::ostream *os) { *os << c.name; }

std::vector<std::complex<double>> burst_train(bool hard, bool bursts, size_t n)
{
    std::vector<std::complex<double>> x(n);
    // The fixed seed gives the runs with the blanker on and off the same signal. The noise is
    // drawn before any burst, so the clean run has the same noise too.
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, hard ? 1e-7 : 0.0);
    for (size_t k = 0; k < n; ++k)
        x[k] = std::polar(kTone, 2.0 * std::numbers::pi * 1000.0 * static_cast<double>(k) / kRate)
               + std::complex<double>(noise(random), noise(random));
    if (!bursts)
        return x;
    if (!hard) {
        for (size_t start = kRate / 200; start + 4 < n; start += kRate / 100)
            for (size_t k = start; k < start + 4; ++k)
                x[k] += std::complex<double>(0.6, -0.8);
        return x;
    }
    // Gaps of 192 to 3840 pairs, which is 1 to 20 ms.
    std::uniform_int_distribution<int> length(1, 50), gap(kRate / 1000, kRate / 50);
    std::uniform_real_distribution<double> level_db(20.0, 60.0), phase(0.0, 2.0 * std::numbers::pi);
    for (size_t start = static_cast<size_t>(gap(random)); start < n; start += static_cast<size_t>(gap(random))) {
        const int len = length(random);
        const double height = kTone * std::pow(10.0, level_db(random) / 20.0);
        // The inner loop moves `start` along as well, so the next gap counts from the end of this
        // burst. Each sample gets its own phase, and heights run from 0.1 to 10.
        for (int k = 0; k < len && start < n; ++k, ++start)
            x[start] += std::polar(height, phase(random));
    }
    return x;
}

double receiver_sinad(const TrainCase &c, bool bursts, bool blank)
{
    // 4096 pairs at 192 kHz last as long as 1024 at 48 kHz, so each exchange takes one block in
    // and gives one block out.
    sig::RxChannel ch(0, kBlock, kRate, 1024, 48000, 48000);
    SetRXAMode(0, 1);
    RXASetPassband(0, 150, 2850);
    SetRXAShiftFreq(0, 0.0);
    SetRXAAGCMode(0, 0);
    SetRXAEQRun(0, 0);
    SetRXAPanelGain1(0, 1.0);
    ch.start();
    // Created even when not blanking: the stopped unit passes blocks unchanged, so both
    // measurements take the same path.
    c.create(0, blank ? 1 : 0);
    const auto x = burst_train(c.hard, bursts, 24 * static_cast<size_t>(kBlock));
    // The SDR thread's order: the blanker works on the block in place, then the exchange.
    std::vector<double> block(2 * kBlock), out(2 * 1024);
    sig::Audio a;
    for (size_t done = 0; done + kBlock <= x.size(); done += kBlock) {
        for (int k = 0; k < kBlock; ++k) {
            // The library's pairs hold Q first, then I, so the imaginary part leads.
            block[2 * static_cast<size_t>(k)] = x[done + static_cast<size_t>(k)].imag();
            block[2 * static_cast<size_t>(k) + 1] = x[done + static_cast<size_t>(k)].real();
        }
        c.run(0, block.data(), block.data());
        int error = 0;
        fexchange0(0, block.data(), out.data(), &error);
        for (size_t k = 0; k < 1024; ++k)
            a.left.push_back(out[2 * k]);
    }
    return sig::sinad_db(a.left, 48000, 1000.0, ch.at(0.15), a.left.size());
}

class BlankerTrains : public ::testing::TestWithParam<TrainCase> {};

TEST_P(BlankerTrains, RaiseTheHeardSinad)
{
    const TrainCase c = GetParam();
    const double off = receiver_sinad(c, true, false);
    const double on = receiver_sinad(c, true, true);
    // Only printed, as the figure the receiver reaches with no bursts to remove; the expectation
    // rests on the difference between the other two.
    const double clean = receiver_sinad(c, false, false);
    std::printf("%s: SINAD %.1f dB -> %.1f dB (clean %.1f dB): %+.1f dB\n", c.name, off, on, clean, on - off);
    EXPECT_GE(on - off, c.floor_db);
}

INSTANTIATE_TEST_SUITE_P(Trains, BlankerTrains,
                         ::testing::Values(TrainCase{"anb_regular", create_anb, xanbEXT, false, 18.0},
                                           TrainCase{"nob_regular", create_nob, xnobEXT, false, 18.0},
                                           TrainCase{"anb_hard", create_anb, xanbEXT, true, 24.0},
                                           TrainCase{"nob_hard", create_nob, xnobEXT, true, 24.0}),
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
    // `out` still equals `in` here, so any change comes from the unit now running.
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
    // Nothing is expected of these calls beyond returning: ids 7, -1 and 9 have no unit, and
    // create, run and switch must all cope with that.
    create_anbEXT(7, 1, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0);
    create_nobEXT(-1, 1, 0, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0);
    xanbEXT(7, qi.data(), qi.data());
    xnobEXT(-1, qi.data(), qi.data());
    SetEXTNOBRun(9, 1);
}

}  // namespace
