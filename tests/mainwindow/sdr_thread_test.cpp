// The SDR thread's pieces that need no radio: the sample conversion, the
// keyed CW tone and the CW decoder's feed.
#include "core/settings.h"
#include "cw/keyer.h"
#include "dsp/tone.h"
#include "mainwindow/sdr_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr double kToneHz = 600.0;

double magnitude(const std::vector<double> &iq, size_t k)
{
    return std::hypot(iq[2 * k], iq[2 * k + 1]);
}

TEST(SdrConvert, SwapTurnsDevicePairsIntoTheEnginesOrder)
{
    const sdrio_sample in[2] = {{0.25f, -0.5f}, {1.0f, 0.125f}};
    double a[4];
    double b[4];
    sdr_convert_block(in, 2, true, a, b);
    EXPECT_EQ(std::vector<double>(a, a + 4), (std::vector<double>{-0.5, 0.25, 0.125, 1.0}));
    EXPECT_EQ(std::vector<double>(b, b + 4), std::vector<double>(a, a + 4));
    sdr_convert_block(in, 2, false, a, nullptr);
    EXPECT_EQ(std::vector<double>(a, a + 4), (std::vector<double>{0.25, -0.5, 1.0, 0.125}));
}

// Blocks of every remainder after the vector steps, in both orders: every
// pair converted, nothing written past the block.
TEST(SdrConvert, EveryPairOfAnyBlockInBothOrders)
{
    for (const int count : {1, 3, 4, 5, 7, 8, 9, 4099}) {
        std::vector<sdrio_sample> in(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
            in[static_cast<size_t>(k)] = {0.5f + float(k), -0.25f - float(k)};
        for (const bool swap : {false, true}) {
            std::vector<double> a(2 * static_cast<size_t>(count) + 1, 7.0);
            sdr_convert_block(in.data(), count, swap, a.data(), nullptr);
            for (int k = 0; k < count; ++k) {
                const double i = 0.5 + k, q = -0.25 - k;
                ASSERT_EQ(a[2 * size_t(k)], swap ? q : i) << count << " samples, sample " << k << ", swap " << swap;
                ASSERT_EQ(a[2 * size_t(k) + 1], swap ? i : q) << count << " samples, sample " << k << ", swap " << swap;
            }
            EXPECT_EQ(a.back(), 7.0) << count << " samples, swap " << swap;
        }
    }
}

class CwToneTest : public ::testing::Test {
protected:
    // 18 WPM at 48 kHz: a dit of 3168 samples, a dah of 9504.
    CwToneTest() : keyer(kRate, 18) { tone.reset(); }

    std::vector<double> run(int samples, int block = 4096)
    {
        std::vector<double> out;
        std::vector<double> iq(2 * static_cast<size_t>(block));
        for (int done = 0; done < samples; done += block) {
            tone.fill(iq.data(), block, keyer, kToneHz, kRate);
            out.insert(out.end(), iq.begin(), iq.end());
        }
        return out;
    }

    KeyerClass keyer;
    CwToneKeyer tone;
};

TEST_F(CwToneTest, EmptyQueueKeysSilence)
{
    const std::vector<double> out = run(4096);
    for (double v : out)
        ASSERT_EQ(v, 0.0);
}

// The element's last samples fade out: the ramp down ends on the element,
// not at the end of an 8192-sample tone block beyond it.
TEST_F(CwToneTest, DitAndDahEndOnTheirRampDown)
{
    keyer.SendChar('A');  // dit, element gap, dah, character gap
    const int dit = keyer.GetDitSamples();
    const int dah = keyer.GetDahSamples();
    const int gap = keyer.GetElementGapSamples();
    ASSERT_GT(dah, kToneBlockSamples);  // the dah spans two tone blocks
    const std::vector<double> out = run(dit + gap + dah + 4096, 1000);

    EXPECT_NEAR(magnitude(out, dit / 2), 1.0, 1e-6);
    EXPECT_LT(magnitude(out, 0), 0.05);        // ramp up
    EXPECT_LT(magnitude(out, dit - 1), 0.05);  // ramp down on the dit's last sample
    EXPECT_EQ(magnitude(out, dit), 0.0);       // element gap
    const size_t dah_start = static_cast<size_t>(dit + gap);
    EXPECT_LT(magnitude(out, dah_start), 0.05);
    EXPECT_NEAR(magnitude(out, dah_start + kToneBlockSamples), 1.0, 1e-6);  // no ramp at the seam
    EXPECT_LT(magnitude(out, dah_start + dah - 1), 0.05);
    EXPECT_EQ(magnitude(out, dah_start + dah), 0.0);
}

TEST_F(CwToneTest, EveryElementStartsAtPhaseZero)
{
    keyer.SendChar('I');  // two dits
    const int dit = keyer.GetDitSamples();
    const int gap = keyer.GetElementGapSamples();
    const std::vector<double> out = run(2 * dit + gap + 1024, 512);
    const size_t second = static_cast<size_t>(dit + gap);
    for (size_t k = 200; k < 210; ++k) {
        EXPECT_DOUBLE_EQ(out[2 * k], out[2 * (second + k)]);
        EXPECT_DOUBLE_EQ(out[2 * k + 1], out[2 * (second + k) + 1]);
    }
}

TEST(SdrDecoderFeed, DecoderGetsStereoFramesWhateverTheCableSays)
{
    digio_options.AudioNumChannels = 1;
    int channels = 0;
    int frames = 0;
    sdr_thread_set_decoder_feed([&](const double *, int c, int f) {
        channels = c;
        frames = f;
    });
    const double audio[8] = {};
    sdr_thread_feed_decoder(audio, 4);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(frames, 4);
    sdr_thread_set_decoder_feed(nullptr);
    channels = 0;
    sdr_thread_feed_decoder(audio, 4);
    EXPECT_EQ(channels, 0);
}

// Clearing the feed waits for a block being handed over, so the window that
// took it may be deleted as soon as the clear returns.
TEST(SdrDecoderFeed, ClearingWaitsForTheBlockInProgress)
{
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    sdr_thread_set_decoder_feed([&](const double *, int, int) {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    const double audio[2] = {};
    std::thread sdr([&] { sdr_thread_feed_decoder(audio, 1); });
    while (!inside)
        std::this_thread::yield();
    sdr_thread_set_decoder_feed(nullptr);
    EXPECT_TRUE(finished);
    sdr.join();
}

TEST(SdrThreadSizes, BlocksMustFitTheBuffers)
{
    settings_clear(sdr_settings);
    sdr_settings.Rx[0].RxEnabled = true;
    sdr_settings.Rx[0].RxNumSamples = kSdrThreadMaxBlock;
    sdr_settings.Rx[0].RxAudioSamples = 1024;
    EXPECT_TRUE(sdr_thread_sizes_fit());
    sdr_settings.Rx[0].RxNumSamples = kSdrThreadMaxBlock + 1;
    EXPECT_FALSE(sdr_thread_sizes_fit());
    sdr_settings.Rx[0].RxNumSamples = 4096;
    sdr_settings.Tx[0].TxEnabled = true;
    sdr_settings.Tx[0].TxAudioSamples = 0;
    sdr_settings.Tx[0].TxNumSamples = 4096;
    EXPECT_FALSE(sdr_thread_sizes_fit());
}

// The thread reads the first receiver on every receive pass, whether or not
// it has a DSP channel opened for it.
TEST(SdrThreadSizes, FirstReceiverIsReadEvenWhenNotEnabled)
{
    settings_clear(sdr_settings);
    sdr_settings.Rx[0].RxEnabled = false;
    sdr_settings.Rx[0].RxNumSamples = 262144;
    sdr_settings.Rx[0].RxAudioSamples = 1024;
    EXPECT_FALSE(sdr_thread_sizes_fit());
    sdr_settings.Rx[0].RxNumSamples = 4096;
    EXPECT_TRUE(sdr_thread_sizes_fit());
}

}  // namespace
