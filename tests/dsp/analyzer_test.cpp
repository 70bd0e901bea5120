// The display geometry to analyzer parameters, and the calls of both layers'
// analyzer operations.
#include "dsp/analyzer.h"
#include "dsp/dsprx.h"
#include "dsp/dsptx.h"
#include "tests/dsp/fake_wdsp.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<double>;

// The first fields are the inputs to the geometry; those from clip on are the results expected in
// the analyzer block.
struct GeometryCase {
    const char *name;
    int fft, rate, fps;
    double pan, zoom;
    bool transmit;
    int clip;
    double clip_l, clip_h;
    int ovlp, max_w;
};

void PrintTo(const GeometryCase &c, std::ostream *os)
{
    *os << c.name;
}

class AnalyzerGeometry : public ::testing::TestWithParam<GeometryCase> {};

// The bins cut off are zoom * fft, shared out by pan: 4096 * 0.5 = 2048 at pan 0.5 gives 1024 on
// each side. The overlap is what remains of the FFT after one frame's worth of samples, 8192 -
// 48000 / 20 = 5792, or 0 when a frame needs more samples than the FFT holds.
TEST_P(AnalyzerGeometry, ZoomPanAndRateGiveTheClipsAndOverlap)
{
    const GeometryCase &c = GetParam();
    AnalyzerBlock block = analyzer_defaults(0, c.fft, c.rate, c.fps);
    analyzer_geometry(block, 800, c.pan, c.zoom, ANALYZER_WINDOW_HANN, c.transmit);
    EXPECT_EQ(block.pixels, 800);
    EXPECT_EQ(block.wintype, ANALYZER_WINDOW_HANN);
    EXPECT_EQ(block.clip, c.clip);
    EXPECT_EQ(block.span_clip_l, c.clip_l);
    EXPECT_EQ(block.span_clip_h, c.clip_h);
    EXPECT_EQ(block.ovlp, c.ovlp);
    EXPECT_EQ(block.max_w, c.max_w);
}

// With 1000 bins and zoom 0.3337, receive cuts 333.7 down to 333 first, giving 299 and 34, while
// transmit splits 333.7 itself into 300 and 33. At 48001 S/s a frame takes 2400.05 samples,
// rounded up to 2401, so the overlap is 5791. The max_w figures equal fft plus the smaller of rate
// / 10 and fft * fps / 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyzerGeometry,
    ::testing::Values(
        GeometryCase{"HalfZoomCentred", 4096, 192000, 20, 0.5, 0.5, false, 1, 1024, 1024, 0, 12288},
        GeometryCase{"QuarterZoomLeft", 4096, 192000, 20, 0.0, 0.25, false, 1, 0, 1024, 0, 12288},
        GeometryCase{"NoZoom", 4096, 192000, 20, 0.7, 0.0, false, 0, 0, 0, 0, 12288},
        GeometryCase{"RxTruncatesBins", 1000, 48000, 10, 0.9, 0.3337, false, 1, 299, 34, 0, 2000},
        GeometryCase{"TxKeepsRealBins", 1000, 48000, 10, 0.9, 0.3337, true, 1, 300, 33, 0, 2000},
        GeometryCase{"OverlapWhenFramesAreDense", 8192, 48000, 20, 0.0, 0.0, false, 0, 0, 0, 5792, 8192 + 4800},
        GeometryCase{"TxOverlapRoundsUp", 8192, 48001, 20, 0.0, 0.0, true, 0, 0, 0, 5791, 8192 + 4800}),
    [](const ::testing::TestParamInfo<GeometryCase> &info) { return info.param.name; });

// Puts known parameters into the second receiver and the transmitter, then clears the fake's call
// log so that a test finds only its own calls there.
class AnalyzerCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        rx_channels[1].analyzer = analyzer_defaults(1, 4096, 192000, 20);
        tx_channel.analyzer = analyzer_defaults(8, 4096, 48000, 20);
        fake_wdsp_reset();
    }
};

TEST_F(AnalyzerCalls, SecondReceiverUsesItsOwnDisplayNumber)
{
    dsprx_create_analyzer(1);
    dsprx_set_analyzer(1, 1000, 300, 0.5, 0.5, 2);
    dsprx_reconfig_analyzer(1, 0, 2, 5, 3);
    float pixels[1000];
    int ready = 0;
    dsprx_get_pixels(1, pixels, &ready);
    dsprx_destroy_analyzer(1);
    const std::vector<FakeWdspCall> calls = fake_wdsp_calls();
    ASSERT_EQ(calls.size(), 9u);
    // The first argument of every call is the display number, so a call sent to another receiver's
    // display fails here by name.
    for (const FakeWdspCall &c : calls)
        EXPECT_EQ(c.args[0], 1) << c.name;
    EXPECT_EQ(calls[0].args, (Args{1, 262144, 1, 1}));
    // Pan and zoom of 0.5 on 4096 bins appear as the two clips of 1024, followed by the 1000
    // pixels. The closing 12288 is 4096 + 8192.
    EXPECT_EQ(calls[1].args, (Args{1, 1, 1, 1, 0, 4096, 4096, 2, 14.0, 0, 1, 1024, 1024, 1000, 1,
                                   0, 0.0, 0.0, 12288}));
    EXPECT_EQ(calls[2].name, "SetDisplaySampleRate");
    EXPECT_EQ(calls[2].args, (Args{1, 192000}));
    EXPECT_EQ(calls[6].name, "SetDisplayAvBackmult");
    EXPECT_EQ(calls[6].args, (Args{1, 0, 3.0}));
    EXPECT_EQ(ready, 1);
    // The averaging count is also kept in the receiver's own block, not just passed on to the
    // engine.
    EXPECT_EQ(rx_channels[1].analyzer.average_num, 5);
    EXPECT_EQ(calls[8].name, "DestroyAnalyzer");
}

TEST_F(AnalyzerCalls, TransmitAnalyzerIsDisplayEight)
{
    dsptx_create_analyzer(0);
    dsptx_set_analyzer(0, 640, 200, 0.25, 0.5, 1);
    dsptx_reconfig_analyzer(0, 3, 1, 2, 1);
    float pixels[640];
    int ready = 0;
    dsptx_get_pixels(0, pixels, &ready);
    dsptx_destroy_analyzer(0);
    for (const FakeWdspCall &c : fake_wdsp_calls())
        EXPECT_EQ(c.args[0], 8) << c.name;
    const FakeWdspCall set = fake_wdsp_calls("SetAnalyzer")[0];
    // Half of the 4096 bins are cut, 2048 in all, and pan 0.25 puts 512 of them at the low end and
    // 1536 at the high end.
    EXPECT_EQ(set.args[11], 512);
    EXPECT_EQ(set.args[12], 1536);
    EXPECT_EQ(tx_channel.analyzer.detector_mode, 3);
}

}  // namespace

namespace {

// How many bins a tone spreads over under each of the engine's windows:
// the textbook figures for the common ones.
TEST(AnalyzerNoiseBandwidth, MatchesTheWindowsKnownFigures)
{
    // The tolerance belongs to each case: the rectangular window is exactly one bin wide, while
    // the flat top is only held to within 0.2 of 3.8.
    struct Case {
        int window;
        double bins;
        double tolerance;
    };
    for (const Case c : {Case{ANALYZER_WINDOW_RECTANGULAR, 1.0, 1e-9}, Case{ANALYZER_WINDOW_HANN, 1.5, 0.01},
                         Case{ANALYZER_WINDOW_HAMM, 1.36, 0.01}, Case{ANALYZER_WINDOW_HARRIS4, 2.00, 0.01},
                         Case{ANALYZER_WINDOW_FLAT_TOP, 3.8, 0.2}}) {
        EXPECT_NEAR(analyzer_noise_bandwidth(c.window, 4096, 14.0), c.bins, c.tolerance) << c.window;
    }
    // These two windows are only required to be wider than two bins.
    EXPECT_GT(analyzer_noise_bandwidth(ANALYZER_WINDOW_KAISER, 4096, 14.0), 2.0);
    EXPECT_GT(analyzer_noise_bandwidth(ANALYZER_WINDOW_HARRIS7, 4096, 14.0), 2.0);
    // A size of 0 has no window to measure, and the answer is then 1.0 rather than Hann's 1.5.
    EXPECT_EQ(analyzer_noise_bandwidth(ANALYZER_WINDOW_HANN, 0, 14.0), 1.0);
}

}  // namespace
