// The panadapter's analyzer against the window's display tick, on a
// simulated clock: blocks from the radio at each rate's block period, ticks
// at the display interval, the two clocks free-running against each other
// (the radio's a little fast, so every phase between them comes round).
#include "dsp/analyzer.h"
#include "wdsp/wdsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kDisplay = 0;
constexpr int kFps = 20;
constexpr int kPixels = 1024;
constexpr int kToneBins = 200;  // above the centre: pixel (fft / 2 + 200) / (fft / 1024)
constexpr double kRadioClockError = 1e-4;
constexpr double kSeconds = 20.0;
constexpr int kPhases = 8;
constexpr int kToneBlocks = 3;

struct PaceCase {
    const char *name;
    int rate, block;
    double tick_ms;
};

void PrintTo(const PaceCase &c, std::ostream *os) { *os << c.name; }

// What the display saw over one run.
struct Seen {
    int ticks = 0;           // after the first block came
    int stale_ticks = 0;     // of those, ticks that found no new frame
    int blocks = 0;
    int frames = 0;
    bool levels_ok = true;   // the tone's decay stepped once per frame shown
};

class AnalyzerPace : public ::testing::TestWithParam<PaceCase> {
protected:
    void SetUp() override
    {
        const PaceCase &c = GetParam();
        block_ = analyzer_defaults(kDisplay, c.block, c.rate, kFps);
        ASSERT_EQ(analyzer_create(block_), 0);
        analyzer_geometry(block_, kPixels, 0.5, 0.0, ANALYZER_WINDOW_HARRIS4, false);
    }
    void TearDown() override { analyzer_destroy(block_); }

    // A full-scale tone on its bin in the first blocks, silence after.
    void make_block(long long block_no, std::vector<double> &qi) const
    {
        const PaceCase &c = GetParam();
        const double w = 2.0 * std::numbers::pi * kToneBins / c.block;
        const bool on = block_no < kToneBlocks;
        for (int k = 0; k < c.block; ++k) {
            const long long n = block_no * c.block + k;
            qi[2 * size_t(k)] = on ? std::sin(w * double(n)) : 0.0;      // Q
            qi[2 * size_t(k) + 1] = on ? std::cos(w * double(n)) : 0.0;  // I
        }
    }

    Seen run(double phase_s)
    {
        const PaceCase &c = GetParam();
        const double block_s = double(c.block) / c.rate / (1.0 + kRadioClockError);
        const double tick_s = c.tick_ms / 1000.0;
        const int tone_pixel = (c.block / 2 + kToneBins) * kPixels / c.block;
        // Set up afresh (as at a start): an empty input and no average.
        analyzer_send(block_, false);
        // Peak detector, a weighted average of the power with a weight of
        // 1/2: after a tone stops, each frame halves its pixel (-3.01 dB).
        analyzer_reconfig(block_, ANALYZER_DETECTOR_PEAK, 1, 2, 1);
        std::vector<double> qi(2 * size_t(c.block));
        std::vector<float> px(kPixels);
        Seen seen;
        int silent_frames = -1;  // frames shown since the last with the tone
        long long block_no = 0, tick_no = 1;
        while (tick_no * tick_s < kSeconds) {
            const double block_at = phase_s + double(block_no) * block_s;
            if (block_at <= double(tick_no) * tick_s) {
                make_block(block_no, qi);
                Spectrum0(1, block_.display, 0, 0, qi.data());
                ++block_no;
                continue;
            }
            int ready = 0;
            GetPixels(block_.display, 0, px.data(), &ready);
            ++tick_no;
            if (block_no == 0)
                continue;
            ++seen.ticks;
            if (ready == 0) {
                ++seen.stale_ticks;
                continue;
            }
            ++seen.frames;
            if (px[size_t(tone_pixel)] > -1.0)
                silent_frames = 0;
            else if (silent_frames >= 0 && ++silent_frames <= 20)
                seen.levels_ok &= std::abs(px[size_t(tone_pixel)] + 3.0103 * silent_frames) < 0.05;
        }
        seen.blocks = int(block_no);
        seen.levels_ok &= silent_frames >= 20;
        return seen;
    }

    AnalyzerBlock block_;
};

// Blocks that come faster than the ticks: every tick finds a new frame, and
// the analyzer makes no frame the display does not show.
using AnalyzerPaceFast = AnalyzerPace;

TEST_P(AnalyzerPaceFast, EveryTickFindsANewFrame)
{
    const PaceCase &c = GetParam();
    ASSERT_LT(double(c.block) / c.rate * 1000.0, c.tick_ms);
    for (int p = 0; p < kPhases; ++p) {
        const Seen seen = run(double(p) / kPhases * c.block / c.rate);
        EXPECT_GE(seen.ticks, int(kSeconds * 1000.0 / c.tick_ms) - 2) << "phase " << p;
        EXPECT_EQ(seen.stale_ticks, 0) << "phase " << p;
        EXPECT_TRUE(seen.levels_ok) << "phase " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, AnalyzerPaceFast,
    ::testing::Values(PaceCase{"r48k_block2048", 48000, 2048, 50.0},
                      PaceCase{"r96k", 96000, 4096, 50.0},
                      PaceCase{"r192k", 192000, 4096, 50.0},
                      PaceCase{"r384k", 384000, 4096, 50.0},
                      PaceCase{"r384k_block16384", 384000, 16384, 50.0},
                      PaceCase{"r192k_tick30ms", 192000, 4096, 30.0}),
    [](const auto &info) { return std::string(info.param.name); });

// Blocks that come slower than the ticks (48000 S/s in blocks of 4096, 85 ms
// apart): each block is shown once, none is lost between two ticks.
using AnalyzerPaceSlow = AnalyzerPace;

TEST_P(AnalyzerPaceSlow, EveryBlockIsShownOnce)
{
    const PaceCase &c = GetParam();
    for (int p = 0; p < kPhases; ++p) {
        const Seen seen = run(double(p) / kPhases * c.tick_ms / 1000.0);
        EXPECT_GE(seen.frames, seen.blocks - 1) << "phase " << p;
        EXPECT_LE(seen.frames, seen.blocks) << "phase " << p;
        EXPECT_TRUE(seen.levels_ok) << "phase " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, AnalyzerPaceSlow,
                         ::testing::Values(PaceCase{"r48k", 48000, 4096, 50.0}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
