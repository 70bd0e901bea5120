// The decoder's signal path: where it finds a tone, its pass band, how it
// cuts blocks into frames, and what it shares with the decoder thread.
#include "core/settings.h"
#include "cw/cw_decoder.h"
#include "cw/cw_decoder_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

class CwDecoderTest : public ::testing::Test {
protected:
    void SetUp() override { debug_enabled = 0; }

    static int queued()
    {
        std::lock_guard lock(cw_decoder_shared.mutex);
        return cw_decoder_shared.element_count;
    }
    static std::vector<double> take_all()
    {
        std::lock_guard lock(cw_decoder_shared.mutex);
        CwDecoderShared &s = cw_decoder_shared;
        std::vector<double> values;
        while (s.element_count > 0) {
            values.push_back(s.elements[s.element_read]);
            s.element_read = (s.element_read + 1) % kElementRingSize;
            --s.element_count;
        }
        return values;
    }
};

// Stereo blocks, the tone on the first channel of each pair only.
std::vector<double> stereo_tone(double hz, double rate, int frames, double amplitude = 0.5)
{
    std::vector<double> block(2 * size_t(frames));
    for (int k = 0; k < frames; ++k)
        block[2 * size_t(k)] = amplitude * std::sin(2 * std::numbers::pi * hz * k / rate);
    return block;
}

struct PeakCase {
    double rate;
    double tone;
};

TEST_F(CwDecoderTest, FindsTheToneAtItsOwnFrequencyAnywhereInThePassBand)
{
    // Pass band 300..1300 Hz: its middle, both edges, and rates of 48 and 96 kHz.
    const PeakCase cases[] = {{48000, 800},  {48000, 310},  {48000, 1290}, {48000, 1000},
                              {96000, 800},  {96000, 600},  {96000, 1250}, {44100, 700}};
    for (const PeakCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tone << " Hz at " << c.rate);
        CwDecoder decoder(c.rate, 800.0, 1000.0, 3, 18, 10, 5, 40);
        const std::vector<double> audio = stereo_tone(c.tone, c.rate, 256 * 40);
        decoder.Process(audio.data(), 2, 256 * 40);
        EXPECT_NEAR(decoder.GetPeakFreq(), c.tone, 20.0);
        const std::vector<double> values = take_all();
        ASSERT_EQ(values.size(), 40u);
        // Every frame after the first is on: a tone in the band is never missed.
        for (size_t f = 1; f < values.size(); ++f)
            EXPECT_GT(values[f], kCwThreshold) << "frame " << f;
    }
}

// A sample that is not a number or infinite (from a stage that went wrong
// before the decoder) is heard as silence: the frames around it still find
// the tone, and nothing the decoder shares or shows turns non-finite.
TEST_F(CwDecoderTest, NonFiniteSamplesAreSilenceAndSpoilNoFrame)
{
    const double rate = 48000.0;
    const int frames = 256 * 40;
    std::vector<double> audio = stereo_tone(800.0, rate, frames);
    const double spoilers[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    for (int k = 0; k < frames; k += 97)
        audio[2 * size_t(k)] = spoilers[size_t(k) % 3];
    CwDecoder decoder(rate, 800.0, 1000.0, 3, 18, 10, 5, 40);
    decoder.Process(audio.data(), 2, frames);
    EXPECT_NEAR(decoder.GetPeakFreq(), 800.0, 20.0);
    EXPECT_TRUE(std::isfinite(decoder.GetPeak()));
    EXPECT_TRUE(std::isfinite(decoder.GetAverage()));
    EXPECT_TRUE(std::isfinite(decoder.GetAgcGain()));
    for (int bin = 0; bin < kCwBins; ++bin)
        ASSERT_TRUE(std::isfinite(cw_spectrum[bin].load())) << "bin " << bin;
    const std::vector<double> values = take_all();
    ASSERT_EQ(values.size(), 40u);
    for (size_t f = 0; f < values.size(); ++f) {
        ASSERT_TRUE(std::isfinite(values[f])) << "frame " << f;
        if (f > 0) {
            EXPECT_GT(values[f], kCwThreshold) << "frame " << f;
        }
    }
}

TEST_F(CwDecoderTest, PassBandBinsAreFftBinsWithinTheTransform)
{
    CwDecoder decoder(48000.0, 800.0, 1000.0, 3, 18, 10, 5, 40);
    EXPECT_EQ(decoder.tone_bin(), 4);   // 800 / 187.5 = 4.27
    EXPECT_EQ(decoder.low_bin(), 2);    // 300 / 187.5 = 1.6
    EXPECT_EQ(decoder.high_bin(), 7);   // 1300 / 187.5 = 6.93
    decoder.SetTone(2900.0);            // the upper edge is held at 3000 Hz
    EXPECT_EQ(decoder.high_bin(), 16);
    decoder.SetTone(100.0);
    EXPECT_EQ(decoder.low_bin(), 0);
    EXPECT_EQ(decoder.high_bin(), 3);   // 600 / 187.5 = 3.2
    decoder.SetBandwidth(1000.0);       // low edge -400 Hz
    EXPECT_EQ(decoder.low_bin(), 0);

    // Edges beyond the transform stay on its bins and the frames stay sound.
    for (double width : {48000.0, 1e9, std::numeric_limits<double>::infinity()}) {
        decoder.SetBandwidth(width);
        EXPECT_EQ(decoder.low_bin(), 0);
        EXPECT_EQ(decoder.high_bin(), 127);
        const std::vector<double> audio = stereo_tone(800.0, 48000.0, 1024);
        decoder.Process(audio.data(), 2, 1024);
    }
    decoder.SetBandwidth(100.0);
    decoder.SetTone(40000.0);  // wholly above the transform: an empty band
    EXPECT_LE(decoder.low_bin(), 127);
    const std::vector<double> audio = stereo_tone(800.0, 48000.0, 1024);
    decoder.Process(audio.data(), 2, 1024);
    for (double v : take_all())
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(CwDecoderTest, BlocksBecomeWholeFramesAndNothingPastABlockIsRead)
{
    CwDecoder decoder(48000.0, 800.0, 1000.0, 3, 18, 10, 5, 40);
    decoder.Process(nullptr, 2, 1024);
    decoder.Process(stereo_tone(800, 48000, 4).data(), 2, 0);
    EXPECT_EQ(queued(), 0);

    // 1000 samples per channel, followed in memory by poison that must not be read.
    std::vector<double> audio = stereo_tone(800.0, 48000.0, 1000 + 256);
    for (size_t k = 2 * 1000; k < audio.size(); ++k)
        audio[k] = std::numeric_limits<double>::quiet_NaN();
    decoder.Process(audio.data(), 2, 1000);
    EXPECT_EQ(queued(), 3);  // 232 samples wait for the next block
    const std::vector<double> rest = stereo_tone(800.0, 48000.0, 24);
    decoder.Process(rest.data(), 2, 24);
    EXPECT_EQ(queued(), 4);
    for (double v : take_all())
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(std::isfinite(decoder.GetAverage()));
    EXPECT_TRUE(std::isfinite(decoder.GetPeakFreq()));

    const std::vector<double> one = stereo_tone(800.0, 48000.0, 1024);
    decoder.Process(one.data(), 2, 1024);
    EXPECT_EQ(queued(), 4);
}

TEST_F(CwDecoderTest, StereoUsesTheFirstOfEachPairAndMonoEverySample)
{
    CwDecoder decoder(48000.0, 800.0, 1000.0, 3, 18, 10, 5, 40);
    std::vector<double> right_only(2 * 2048, 0.0);
    for (int k = 0; k < 2048; ++k)
        right_only[2 * size_t(k) + 1] = 0.5 * std::sin(2 * std::numbers::pi * 800.0 * k / 48000.0);
    decoder.Process(right_only.data(), 2, 2048);
    for (double v : take_all())
        EXPECT_LE(v, kCwThreshold);

    std::vector<double> mono(2048);
    for (int k = 0; k < 2048; ++k)
        mono[size_t(k)] = 0.5 * std::sin(2 * std::numbers::pi * 800.0 * k / 48000.0);
    decoder.Process(mono.data(), 1, 2048);
    const std::vector<double> values = take_all();
    ASSERT_EQ(values.size(), 8u);
    EXPECT_GT(values.back(), kCwThreshold);
}

TEST_F(CwDecoderTest, FullRingKeepsTheOldestFramesAndCountsTheDropped)
{
    CwDecoder decoder(48000.0, 800.0, 1000.0, 3, 18, 10, 5, 40);
    const std::vector<double> audio = stereo_tone(800.0, 48000.0, 256 * 257);
    decoder.Process(audio.data(), 2, 256 * 257);
    EXPECT_EQ(queued(), 256);
    std::lock_guard lock(cw_decoder_shared.mutex);
    EXPECT_EQ(cw_decoder_shared.elements_dropped, 1);
}

TEST_F(CwDecoderTest, SpeedAndWindowFollowTheSettersAndANewDecoderStartsAfresh)
{
    CwDecoder decoder(48000.0, 800.0, 1000.0, 3, 18, 10, 5, 40);
    CwDecoderShared &s = cw_decoder_shared;
    EXPECT_EQ(decoder.GetDit(), 66);
    EXPECT_EQ(s.min_dit_ms, 52);
    EXPECT_EQ(s.max_dit_ms, 92);
    decoder.SetSpeed(20);
    EXPECT_EQ(decoder.GetDit(), 60);
    EXPECT_EQ(decoder.GetDah(), 180);
    EXPECT_EQ(s.min_dit_ms, 48);
    EXPECT_EQ(s.max_dit_ms, 80);
    decoder.SetRange(0);
    EXPECT_EQ(s.min_dit_ms, 60);
    EXPECT_EQ(s.max_dit_ms, 60);
    decoder.SetSpeed(0);  // never a division by zero
    EXPECT_EQ(decoder.GetDit(), 1200);
    // The window's sums and the dit's product lie beyond an int here.
    decoder.SetRange(2147483647);
    decoder.SetSpeed(2147483647);
    EXPECT_EQ(decoder.GetDit(), 0);
    EXPECT_EQ(s.min_dit_ms, 30);  // the window's top: 40 WPM
    EXPECT_EQ(s.max_dit_ms, 0);   // its foot, half the int's range below the speed
    decoder.SetRange(0);
    decoder.SetSpeed(-2147483647 - 1);
    EXPECT_EQ(decoder.GetDit(), 1200);

    {
        std::lock_guard lock(s.mutex);
        cw_text_append(s, "ABC");
        s.dit_history.add(70);
    }
    const std::vector<double> audio = stereo_tone(800.0, 48000.0, 1024);
    decoder.Process(audio.data(), 2, 1024);
    CwDecoder next(96000.0, 800.0, 1000.0, 3, 25, 10, 5, 40);
    std::lock_guard lock(s.mutex);
    EXPECT_EQ(s.element_count, 0);
    EXPECT_EQ(s.text_count, 0);
    EXPECT_EQ(s.dit_history.count, 0);
    EXPECT_EQ(s.dit_ms, 48);
    EXPECT_NEAR(s.frame_ms, 256.0 / 96.0, 1e-12);
}

TEST_F(CwDecoderTest, GetTextDrainsUpToTheBufferLessOne)
{
    CwDecoder decoder(48000.0, 800.0, 1000.0, 3, 18, 10, 5, 40);
    {
        std::lock_guard lock(cw_decoder_shared.mutex);
        for (int i = 0; i < 90; ++i)
            cw_text_append(cw_decoder_shared, "X");
    }
    char one[1] = {'?'};
    decoder.GetText(one, 1);
    EXPECT_EQ(one[0], '\0');
    char small[4];
    decoder.GetText(small, 4);
    EXPECT_STREQ(small, "XXX");
    char buffer[128];
    decoder.GetText(buffer, 128);
    EXPECT_EQ(std::string(buffer), std::string(77, 'X'));  // the ring held 80
    decoder.GetText(buffer, 128);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
