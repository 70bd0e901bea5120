/*
 * Plays known recordings into AudioInput and checks the doubles it hands back. Each test sets up
 * an AlsaTestHome first, since the input's device has to be found before the open, then opens and
 * reads. Whatever the device's channel count, a read fills left and right pairs, so a buffer needs
 * two doubles per frame.
 */
#include "dsp/audio_input.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/dsp/signal_measure.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <numbers>

namespace {

// With one channel `second` is ignored and each frame is a single sample.
QByteArray int16_frames(int frames, int channels, short first, short second)
{
    std::vector<short> v;
    for (int i = 0; i < frames; i++) {
        v.push_back(first);
        if (channels == 2)
            v.push_back(second);
    }
    return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size() * 2));
}

TEST(AudioInput, MicrophoneDeliversTheRecordedFramesWithGain)
{
    const int frames = 4096;
    std::vector<double> left(4 * frames), right(4 * frames);
    for (size_t i = 0; i < left.size(); i++) {
        left[i] = 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * double(i) / 48000.0);
        // A constant unlike the left tone, so swapped sides would show; the gain of 2 makes it
        // -0.5.
        right[i] = -0.25;
    }
    AlsaTestHome home(float_stereo_bytes(left, right));
    AudioInput mic(nullptr, -1, 2, 48000, frames, paFloat32);
    ASSERT_GE(mic.device(), 0);
    ASSERT_EQ(mic.audio_input_open(), 0);
    std::vector<double> pairs(2 * frames);
    ASSERT_EQ(mic.audio_input_read(pairs.data(), frames, 2.0), 0);
    std::vector<double> l, r;
    for (int i = 0; i < frames; i++) {
        l.push_back(pairs[2 * i]);
        r.push_back(pairs[2 * i + 1]);
    }
    EXPECT_NEAR(tone_amplitude(l, 1000.0, 48000.0), 1.0, 0.02);
    EXPECT_NEAR(r[100], -0.5, 1e-6);
    mic.audio_input_close();
    // The second close finds the stream already closed and must do no harm.
    mic.audio_input_close();
}

// A mono cable gives its one sample to both sides and reads no further
// than its own frames; a read longer than the stream buffer comes in pieces.
TEST(AudioInput, VirtualCableReadsSixteenBitsForItsChannelCount)
{
    for (int channels : {2, 1}) {
        // Over 32768 these samples load as 0.5 and -0.25.
        AlsaTestHome home({}, int16_frames(4096, channels, 16384, -8192));
        AudioInput vac("vac_in", -1, channels, 9600, 256, paInt16);
        ASSERT_GE(vac.device(), 0) << channels;
        ASSERT_EQ(vac.audio_input_open(), 0);
        // 1000 frames take three buffers of 256 and 232 frames of a fourth; the two extra doubles
        // keep 7.0 unless the read overruns.
        std::vector<double> pairs(2 * 1000 + 2, 7.0);
        ASSERT_EQ(vac.audio_input_read(pairs.data(), 1000, 1.0), 0);
        EXPECT_DOUBLE_EQ(pairs[0], 0.5);
        EXPECT_DOUBLE_EQ(pairs[1], channels == 2 ? -0.25 : 0.5);
        EXPECT_DOUBLE_EQ(pairs[2 * 999], 0.5);
        EXPECT_EQ(pairs[2000], 7.0) << "nothing written past the frames asked for";
    }
}

TEST(AudioInput, MissingDeviceOpensNothingAndLeavesTheBuffer)
{
    AlsaTestHome home;
    AudioInput vac("no such cable", -1, 2, 9600, 256, paInt16);
    EXPECT_EQ(vac.device(), -1);
    EXPECT_EQ(vac.audio_input_open(), -1);
    // The failed read must leave this 3.0 in place, not silence.
    std::vector<double> pairs(8, 3.0);
    EXPECT_EQ(vac.audio_input_read(pairs.data(), 4, 1.0), -1);
    EXPECT_EQ(pairs[0], 3.0);
}

}  // namespace
