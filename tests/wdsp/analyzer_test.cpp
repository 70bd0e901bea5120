#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <thread>

#include "tests/wdsp/support_measure.h"
#include "wdsp/wdsp.h"

using namespace measure;

namespace {

constexpr int kRate = 192000;
constexpr int kFft = 4096;
constexpr int kPixels = 1024;
constexpr int kDisplay = 0;

double bin_hz(double bins) { return bins * kRate / kFft; }

struct Geometry {
    int fft = kFft, samples = kFft, window = 1, overlap = 0, clip_low = 0, clip_high = 0, pixels = kPixels;
};

class AnalyzerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        int status = -1;
        XCreateAnalyzer(kDisplay, &status, 262144, 1, 1, nullptr);
        ASSERT_EQ(status, 0);
        set(Geometry{});
        modes(0, 0, 2, 1.0);
    }
    void TearDown() override { DestroyAnalyzer(kDisplay); }

    void set(const Geometry &g, int display = kDisplay)
    {
        geometry = g;
        int flp[1] = {0};
        const int clip = (g.clip_low || g.clip_high) ? 1 : 0;
        SetAnalyzer(display, 1, 1, 1, flp, g.fft, g.samples, g.window, 14.0, g.overlap, clip, g.clip_low,
                    g.clip_high, g.pixels, 1, 0, 0.0, 0.0, g.fft + 8192);
        SetDisplaySampleRate(display, kRate);
    }
    void modes(int detector, int averaging, int count, double mult)
    {
        SetDisplayDetectorMode(kDisplay, 0, detector);
        SetDisplayAverageMode(kDisplay, 0, averaging);
        SetDisplayNumAverage(kDisplay, 0, count);
        SetDisplayAvBackmult(kDisplay, 0, mult);
    }
    // Feeds one block and returns the pixels, expecting a new frame.
    std::vector<float> frame(std::vector<double> qi)
    {
        qi.resize(2 * static_cast<size_t>(geometry.samples));
        Spectrum0(1, kDisplay, 0, 0, qi.data());
        std::vector<float> px(static_cast<size_t>(geometry.pixels));
        int ready = 0;
        GetPixels(kDisplay, 0, px.data(), &ready);
        EXPECT_EQ(ready, 1);
        return px;
    }
    std::vector<double> tone(double bins, double dbfs)
    {
        return complex_tone_qi(static_cast<size_t>(geometry.samples), kRate, bin_hz(bins), std::pow(10.0, dbfs / 20.0));
    }
    static int peak_pixel(const std::vector<float> &px)
    {
        return static_cast<int>(std::max_element(px.begin(), px.end()) - px.begin());
    }

    Geometry geometry;
};

struct WindowCase {
    int window;
    double dbfs;
};

void PrintTo(const WindowCase &c, std::ostream *os) { *os << "window" << c.window << "_" << c.dbfs; }

class AnalyzerWindows : public AnalyzerTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(AnalyzerWindows, ToneLandsOnItsPixelAtItsLevel)
{
    const WindowCase c = GetParam();
    Geometry g;
    g.window = c.window;
    set(g);
    // +200 bins is bin 2248 from the low end: pixel 562; -300 bins: pixel 437.
    auto px = frame(tone(200, c.dbfs));
    EXPECT_EQ(peak_pixel(px), 562);
    EXPECT_NEAR(px[562], c.dbfs, 0.5);
    px = frame(tone(-300, c.dbfs));
    EXPECT_EQ(peak_pixel(px), 437);
    EXPECT_NEAR(px[437], c.dbfs, 0.5);
}

INSTANTIATE_TEST_SUITE_P(AllWindows, AnalyzerWindows,
                         ::testing::ValuesIn([] {
                             std::vector<WindowCase> v;
                             for (int w = 0; w <= 6; ++w)
                                 for (double level : {0.0, -40.0})
                                     v.push_back({w, level});
                             return v;
                         }()),
                         [](const auto &info) {
                             return "window" + std::to_string(info.param.window) + (info.param.dbfs < 0 ? "_m40" : "_0");
                         });

TEST_F(AnalyzerTest, ClipDropsBinsFromBothEnds)
{
    Geometry g;
    g.clip_low = 1024;  // zoom 0.5, pan 0.5
    g.clip_high = 1024;
    set(g);
    const auto px = frame(tone(200, -10));  // bin 2248: (2248 - 1024) / 2 bins per pixel
    EXPECT_EQ(peak_pixel(px), 612);
    EXPECT_NEAR(px[612], -10.0, 0.5);
    g.clip_low = 0;  // pan 0, zoom 0.25: the top quarter is cut
    g.clip_high = 1024;
    set(g);
    const auto low = frame(tone(-1000, -10));  // bin 1048 of 3072 shown over 1024 pixels
    EXPECT_EQ(peak_pixel(low), 1048 * kPixels / 3072);
    g.clip_low = 3000;  // more than the whole FFT: clipping is dropped, not overrun
    g.clip_high = 3000;
    set(g);
    EXPECT_EQ(peak_pixel(frame(tone(200, -10))), 562);
}

TEST_F(AnalyzerTest, DetectorsGatherBinsDifferently)
{
    Geometry g;
    g.window = 0;  // rectangular: a bin-centred tone fills one bin only
    set(g);
    modes(0, 0, 1, 1.0);
    EXPECT_NEAR(frame(tone(200, 0))[562], 0.0, 0.01);  // Peak
    modes(2, 0, 1, 1.0);
    EXPECT_NEAR(frame(tone(200, 0))[562], -6.02, 0.05);  // Avg: one bin of four
    modes(3, 0, 1, 1.0);
    EXPECT_LT(frame(tone(200, 0))[562], -100.0);  // Sample takes bin 2250, not 2248
    EXPECT_NEAR(frame(tone(202, 0))[562], 0.0, 0.01);
}

TEST_F(AnalyzerTest, RosenfellAlternatesMinimumAndMaximumOnNoise)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> n(0.0, 0.01);
    std::vector<double> noise(2 * kFft);
    for (double &v : noise)
        v = n(rng);
    modes(0, 0, 1, 1.0);
    const auto peak = frame(noise);
    modes(1, 0, 1, 1.0);
    const auto rosenfell = frame(noise);
    double even = 0.0, odd_diff = 0.0;
    for (int p = 0; p < kPixels; p += 2) {
        even += peak[p] - rosenfell[p];
        odd_diff = std::max(odd_diff, std::abs(static_cast<double>(peak[p + 1] - rosenfell[p + 1])));
    }
    EXPECT_GT(even / (kPixels / 2), 3.0);
    EXPECT_LT(odd_diff, 1e-4);
}

struct AveragingCase {
    const char *name;
    int mode, count;
    double mult;
    double first, second, third;  // expected readings after frames at 0, -20, -20 dBFS
};

void PrintTo(const AveragingCase &c, std::ostream *os) { *os << c.name; }

class AnalyzerAveraging : public AnalyzerTest, public ::testing::WithParamInterface<AveragingCase> {};

TEST_P(AnalyzerAveraging, FollowsItsRule)
{
    const AveragingCase c = GetParam();
    modes(0, c.mode, c.count, c.mult);
    EXPECT_NEAR(frame(tone(200, 0))[562], c.first, 0.05);
    EXPECT_NEAR(frame(tone(200, -20))[562], c.second, 0.05);
    EXPECT_NEAR(frame(tone(200, -20))[562], c.third, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AnalyzerAveraging,
    // -1 peak hold, 0 none, 1 and 2 weighted and window average of the power,
    // 3 and 4 weighted and window average of its decibels.
    ::testing::Values(// back-multiplier 1 falls back to the count: the peak halves per frame
                      AveragingCase{"peak_hold", -1, 2, 1.0, 0, -3.01, -6.02},
                      AveragingCase{"peak_hold_slow", -1, 2, 0.9, 0, -0.46, -0.92},
                      AveragingCase{"none", 0, 2, 1.0, 0, -20, -20},
                      // 0.5 x 1 + 0.5 x 0.01 = 0.505, then 0.5 x 0.505 + 0.005 = 0.2575
                      AveragingCase{"linear_weighted", 1, 2, 0.5, 0, -2.97, -5.89},
                      // back-multiplier 1 falls back to the count: 0.75
                      AveragingCase{"linear_weighted_count", 1, 4, 1.0, 0, -1.235, -2.465},
                      AveragingCase{"linear_window", 2, 2, 1.0, 0, -2.97, -20},
                      AveragingCase{"log_weighted", 3, 2, 0.5, 0, -10, -15},
                      AveragingCase{"log_window", 4, 2, 1.0, 0, -10, -20},
                      AveragingCase{"log_window_three", 4, 3, 1.0, 0, -10, -13.33}),
    [](const auto &info) { return std::string(info.param.name); });

// With the settings' count and back-multiplier (3 and 1), a tone that goes
// away leaves the trace in every mode: nothing is held for ever.
TEST_F(AnalyzerTest, EveryModeLetsAVanishedSignalGo)
{
    const std::vector<double> silence(2 * kFft, 0.0);
    for (int mode = -1; mode <= 4; ++mode) {
        modes(0, mode, 3, 1.0);
        frame(tone(200, 0));
        std::vector<float> px;
        for (int f = 0; f < 50; ++f)
            px = frame(silence);
        EXPECT_LT(px[562], -60.0) << "averaging mode " << mode;
    }
}

// A block holding a sample that is not a number or infinite (a chain that
// ran away) shows as the floor, never as a non-finite pixel, and in every
// averaging mode the averages recover: the tone reads its level again.
TEST_F(AnalyzerTest, NonFiniteSamplesShowAsTheFloorAndTheAveragesRecover)
{
    for (double broken : {std::nan(""), double(INFINITY), -double(INFINITY)})
        for (int mode = -1; mode <= 4; ++mode) {
            modes(0, mode, 3, 0.5);
            for (int f = 0; f < 30; ++f)
                frame(tone(200, 0));
            std::vector<double> bad = tone(200, 0);
            bad[2 * 100] = broken;
            const std::vector<float> spoilt = frame(bad);
            EXPECT_TRUE(std::all_of(spoilt.begin(), spoilt.end(), [](float v) { return std::isfinite(v); }))
                << "mode " << mode << ", sample " << broken;
            std::vector<float> px;
            for (int f = 0; f < 30; ++f)
                px = frame(tone(200, 0));
            EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](float v) { return std::isfinite(v); }));
            EXPECT_NEAR(px[562], 0.0, 0.05) << "mode " << mode << ", sample " << broken;
        }
}

TEST_F(AnalyzerTest, ReadyOncePerNewFrameWithOverlap)
{
    Geometry g;
    g.samples = 1024;
    g.overlap = 3072;  // a frame every 1024 pairs once 4096 are in
    set(g);
    std::vector<double> block = tone(200, 0);
    std::vector<float> px(kPixels);
    std::vector<int> readies;
    for (int b = 0; b < 6; ++b) {
        Spectrum0(1, kDisplay, 0, 0, block.data());
        int ready = -1;
        GetPixels(kDisplay, 0, px.data(), &ready);
        readies.push_back(ready);
    }
    EXPECT_EQ(readies, (std::vector<int>{0, 0, 0, 1, 1, 1}));
    int ready = -1;
    GetPixels(kDisplay, 0, px.data(), &ready);
    EXPECT_EQ(ready, 0);
    g.overlap = 0;  // now a frame every fourth block
    set(g);
    readies.clear();
    for (int b = 0; b < 8; ++b) {
        Spectrum0(1, kDisplay, 0, 0, block.data());
        GetPixels(kDisplay, 0, px.data(), &ready);
        readies.push_back(ready);
    }
    EXPECT_EQ(readies, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(peak_pixel(px), 562);
}

// Frames further apart than their length (a negative overlap, as the display
// rate asks of a fast radio): one frame every step, made of the last FFT's
// worth of pairs before its end, with nothing of the pairs in between.
TEST_F(AnalyzerTest, FramesWithAGapSeeOnlyTheirOwnPairs)
{
    Geometry g;
    g.samples = 1024;
    g.overlap = -2048;  // a frame every 6144 pairs, of the last 4096
    set(g);
    const std::vector<double> between = tone(100, 0), inside = tone(200, -20);
    std::vector<float> px(kPixels);
    std::vector<int> readies;
    for (int b = 0; b < 12; ++b) {
        std::vector<double> block = b % 6 < 2 ? between : inside;
        Spectrum0(1, kDisplay, 0, 0, block.data());
        int ready = -1;
        GetPixels(kDisplay, 0, px.data(), &ready);
        readies.push_back(ready);
        if (ready == 1) {
            EXPECT_EQ(peak_pixel(px), 562) << "block " << b;
            EXPECT_NEAR(px[562], -20.0, 0.5) << "block " << b;
            EXPECT_LT(px[537], -100.0) << "block " << b;
        }
    }
    EXPECT_EQ(readies, (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
}

// Blocks longer than a frame: each frame is of the newest pairs of its block.
TEST_F(AnalyzerTest, FramesOfLongBlocksSeeTheirNewestPairs)
{
    Geometry g;
    g.samples = 3 * kFft;
    set(g);
    const std::vector<double> older = complex_tone_qi(2 * kFft, kRate, bin_hz(100), 1.0);
    const std::vector<double> newest = complex_tone_qi(kFft, kRate, bin_hz(200), 0.1);
    std::vector<double> block = older;
    block.insert(block.end(), newest.begin(), newest.end());
    for (int b = 0; b < 3; ++b) {
        const std::vector<float> px = frame(block);
        EXPECT_EQ(peak_pixel(px), 562) << "block " << b;
        EXPECT_NEAR(px[562], -20.0, 0.5) << "block " << b;
        EXPECT_LT(px[537], -100.0) << "block " << b;
    }
}

TEST_F(AnalyzerTest, BadDisplaysAndSetUpsAreRefused)
{
    int status = 0;
    XCreateAnalyzer(99, &status, 262144, 1, 1, nullptr);
    EXPECT_EQ(status, -1);
    std::vector<float> px(kPixels, 1.0f);
    int ready = 1;
    GetPixels(5, 0, px.data(), &ready);
    EXPECT_EQ(ready, 0);
    Spectrum0(1, 5, 0, 0, nullptr);
    Geometry g;
    g.fft = 1 << 20;  // above the largest FFT: the old set-up stays
    set(g);
    geometry = Geometry{};
    EXPECT_EQ(peak_pixel(frame(tone(200, 0))), 562);
}

TEST_F(AnalyzerTest, DisplaysAreIndependentAndSurviveConcurrentUse)
{
    int status = -1;
    XCreateAnalyzer(8, &status, 262144, 1, 1, nullptr);
    ASSERT_EQ(status, 0);
    Geometry g;
    set(g, 8);
    std::atomic<bool> stop{false};
    std::thread gui([&] {
        std::vector<float> px(kPixels);
        int ready = 0;
        while (!stop.load())
            GetPixels(8, 0, px.data(), &ready);
    });
    auto block = tone(-300, 0);
    for (int b = 0; b < 200; ++b)
        Spectrum0(1, 8, 0, 0, block.data());
    DestroyAnalyzer(8);
    Spectrum0(1, 8, 0, 0, block.data());  // gone: ignored
    stop = true;
    gui.join();
    EXPECT_EQ(peak_pixel(frame(tone(200, 0))), 562);  // display 0 untouched
}

}  // namespace
