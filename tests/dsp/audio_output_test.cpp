#include "dsp/audio_output.h"
#include "dsp/audio_system.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/dsp/signal_measure.h"

#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <numbers>

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 1024;

std::vector<double> tone(int n, double hz, double amplitude, int start = 0)
{
    std::vector<double> x(n);
    for (int i = 0; i < n; i++)
        x[i] = amplitude * std::sin(2.0 * std::numbers::pi * hz * (start + i) / kRate);
    return x;
}

// The non-silent samples of one channel of a float stereo capture: the
// unpaced device plays silence whenever the queue is empty.
std::vector<double> played(const std::vector<float> &capture, int side)
{
    std::vector<double> x;
    for (size_t f = 0; 2 * f + 1 < capture.size(); f++)
        if (capture[2 * f] != 0.0f || capture[2 * f + 1] != 0.0f)
            x.push_back(capture[2 * f + side]);
    return x;
}

TEST(AudioOutput, SpeakerPlaysTheFramesPutToIt)
{
    AlsaTestHome home;
    {
        AudioOutput out(nullptr, -1, 2, kRate, kFrames, paFloat32);
        ASSERT_GE(out.device(), 0);
        ASSERT_EQ(out.audio_output_open(), 0);
        const int blocks = 20;
        const std::vector<double> left = tone(blocks * kFrames, 1000.0, 0.5);
        const std::vector<double> right = tone(blocks * kFrames, 3000.0, 0.25);
        for (int b = 0; b < blocks; b++) {
            for (int i = 0; i < kFrames; i++)
                out.audio_output_put_frame(left[b * kFrames + i], right[b * kFrames + i]);
            wait_until_taken(&out);
        }
        out.audio_output_close();
        EXPECT_EQ(out.fifo_count(), 0);
    }
    const std::vector<float> capture = floats_of(home.read("speaker.raw"));
    const std::vector<double> left = played(capture, 0);
    const std::vector<double> right = played(capture, 1);
    ASSERT_GE(left.size(), size_t(15 * kFrames));
    EXPECT_NEAR(tone_amplitude(left, 1000.0, kRate), 0.5, 0.01);
    EXPECT_NEAR(tone_amplitude(left, 3000.0, kRate), 0.0, 0.01);
    EXPECT_NEAR(tone_amplitude(right, 3000.0, kRate), 0.25, 0.01);
}

// Blocks of frames that do not fit the stream's buffers: each buffer is
// filled across two blocks, and the speaker plays every frame in its order.
TEST(AudioOutput, BlocksAcrossBuffersPlayEveryFrameInOrder)
{
    AlsaTestHome home;
    const int pieces[] = {1000, 77, 2048, 1};
    std::vector<double> left, right;
    {
        AudioOutput out(nullptr, -1, 2, kRate, kFrames, paFloat32);
        ASSERT_GE(out.device(), 0);
        ASSERT_EQ(out.audio_output_open(), 0);
        std::vector<double> stereo;
        for (int b = 0; b < 24; b++) {
            const int n = pieces[b % 4];
            stereo.resize(2 * size_t(n));
            for (int i = 0; i < n; i++) {
                left.push_back(0.5 * std::sin(0.01 * double(left.size())));
                right.push_back(0.25 + 1e-6 * double(right.size()));  // never silent
                stereo[2 * size_t(i)] = left.back();
                stereo[2 * size_t(i) + 1] = right.back();
            }
            out.audio_output_put_frames(stereo.data(), n);
            wait_until_taken(&out);
        }
        out.audio_output_close();
    }
    const std::vector<float> capture = floats_of(home.read("speaker.raw"));
    const std::vector<double> played_left = played(capture, 0), played_right = played(capture, 1);
    const size_t whole = left.size() / kFrames * kFrames;  // the last part buffer stays unplayed
    ASSERT_EQ(played_left.size(), whole);
    for (size_t k = 0; k < whole; k++) {
        ASSERT_EQ(played_left[k], double(float(left[k]))) << "frame " << k;
        ASSERT_EQ(played_right[k], double(float(right[k]))) << "frame " << k;
    }
}

// A callback that comes while the stream is being closed plays its buffer
// all the same: it must hold silence, not the audio an earlier callback left
// there (a recording would then lack a buffer the speaker played twice).
TEST(AudioOutput, ACallbackDuringTheClosePlaysSilence)
{
    AlsaTestHome home;
    for (const PaSampleFormat format : {paFloat32, paInt16}) {
        AudioOutput out(nullptr, -1, 2, kRate, kFrames, format);
        ASSERT_GE(out.device(), 0);
        ASSERT_EQ(out.audio_output_open(), 0);
        out.audio_output_close();
        std::vector<unsigned char> buffer(size_t(kFrames) * 2 * 4, 0x5A);  // an earlier buffer
        EXPECT_EQ(AudioOutput::audio_output_stream_callback(nullptr, buffer.data(), kFrames, nullptr, 0, &out),
                  paComplete);
        const size_t bytes = size_t(kFrames) * 2 * (format == paFloat32 ? 4 : 2);
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + long(bytes), [](unsigned char b) { return b == 0; }))
            << format;
    }
}

// The virtual-cable output: 16 bits, and a mono device gets one sample per
// frame, never more than its buffer holds.
TEST(AudioOutput, VirtualCableWritesSixteenBitFramesForItsChannelCount)
{
    for (int channels : {2, 1}) {
        AlsaTestHome home;
        {
            AudioOutput out("vac_out", -1, channels, 9600, 256, paInt16);
            ASSERT_GE(out.device(), 0);
            ASSERT_EQ(out.audio_output_open(), 0);
            EXPECT_EQ(out.buffer_size(), 2 * 256 * channels);
            for (int b = 0; b < 4; b++) {
                for (int i = 0; i < 256; i++)
                    out.audio_output_put_frame(i == 0 ? 1.5 : 0.5, -0.25);
                wait_until_taken(&out);
            }
            out.audio_output_close();
        }
        const std::vector<short> capture = shorts_of(home.read("vac_out.raw"));
        std::vector<short> first;
        for (short s : capture)
            if (s != 0)
                first.push_back(s);
        ASSERT_GE(first.size(), size_t(3 * 256 * channels)) << channels;
        EXPECT_EQ(first[0], 32767) << "clipped, not wrapped";
        EXPECT_EQ(first[channels], 16383);
        if (channels == 2) {
            EXPECT_EQ(first[1], -8191);
        }
    }
}

TEST(AudioFifo, FullQueueDropsTheNewestBufferAndEmptyQueuePlaysSilence)
{
    AudioFifo fifo;
    fifo.allocate(8);
    unsigned char buffer[8];
    for (int i = 0; i <= kAudioFifoBuffers; i++) {
        std::fill(buffer, buffer + 8, static_cast<unsigned char>(i + 1));
        EXPECT_EQ(fifo.push(buffer, 8), i < kAudioFifoBuffers) << i;
    }
    EXPECT_EQ(fifo.count(), kAudioFifoBuffers);
    EXPECT_EQ(fifo.overflows(), 1);
    EXPECT_EQ(fifo.max_seen(), kAudioFifoBuffers);
    for (int i = 0; i < kAudioFifoBuffers; i++) {
        ASSERT_TRUE(fifo.pop(buffer, 8));
        EXPECT_EQ(buffer[7], i + 1) << "the first 100 are kept, in order";
    }
    std::fill(buffer, buffer + 8, 0xAA);
    EXPECT_FALSE(fifo.pop(buffer, 8));
    EXPECT_EQ(std::count(buffer, buffer + 8, 0), 8);
    EXPECT_EQ(fifo.underruns(), 1);
}

// The pops of one queue with a lead-in of 3 buffers: 'S' silence, a digit
// the buffer of that number; pushes are the digits before each row.
TEST(AudioFifo, LeadInKeepsSlackAndOnlyARunningQueueThatEmptiesUnderruns)
{
    struct Step {
        const char *push;      // buffers pushed first, by number
        bool ends;             // the writer says its stream ends
        const char *expected;  // what the pops that follow play
        int underruns;         // counted so far
    };
    const Step steps[] = {
        {"", false, "SSSSS", 0},  // no stream yet: silence, no underrun
        {"12", false, "SSS12", 0},  // the lead-in, then the queue in order
        {"", false, "S", 1},      // ran empty while playing
        {"3", false, "SSS3", 1},  // a lead-in again before playing
        {"45", true, "45SS", 1},  // the stream ends: it plays out, no underrun
        {"6", false, "SSS6S", 2},  // the next stream counts again
    };
    AudioFifo fifo;
    fifo.set_lead_in(3);
    fifo.allocate(1);
    for (const Step &step : steps) {
        for (const char *p = step.push; *p; ++p) {
            const unsigned char b = static_cast<unsigned char>(*p);
            ASSERT_TRUE(fifo.push(&b, 1));
        }
        if (step.ends)
            fifo.stream_ends();
        std::string played;
        for (size_t i = 0; i < std::strlen(step.expected); ++i) {
            unsigned char out = 0xFF;
            const bool data = fifo.pop(&out, 1);
            EXPECT_EQ(data, out != 0);
            played += data ? char(out) : 'S';
        }
        EXPECT_EQ(played, step.expected) << "after pushing \"" << step.push << "\"";
        EXPECT_EQ(fifo.underruns(), step.underruns) << "after pushing \"" << step.push << "\"";
    }
}

TEST(AudioFifo, ShortBufferIsPaddedWithSilenceAndLongOneCut)
{
    AudioFifo fifo;
    fifo.allocate(4);
    const unsigned char in[6] = {1, 2, 3, 4, 5, 6};
    fifo.push(in, 2);
    fifo.push(in, 6);
    unsigned char out[4];
    fifo.pop(out, 4);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{1, 2, 0, 0}));
    fifo.pop(out, 4);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
}

TEST(AudioOutput, MissingDeviceLeavesTheObjectSilent)
{
    AlsaTestHome home;
    AudioOutput out("no such device", -1, 2, 9600, 256, paInt16);
    EXPECT_EQ(out.device(), -1);
    EXPECT_EQ(out.audio_output_open(), -1);
    out.audio_output_put_frame(0.5, 0.5);
    std::vector<unsigned char> buffer(1024);
    out.audio_output_write(buffer.data(), int(buffer.size()));
    EXPECT_EQ(out.fifo_count(), 0);
    out.audio_output_close();
    out.audio_output_close();
}

TEST(AudioOutput, NoSoundDeviceAtAllOpensNothingAndCrashesNothing)
{
    NoSoundHome home;
    AudioOutput out(nullptr, -1, 2, kRate, kFrames, paFloat32);
    EXPECT_EQ(out.device(), -1);
    EXPECT_EQ(out.audio_output_open(), -1);
    for (int i = 0; i < 3 * kFrames; i++)
        out.audio_output_put_frame(0.1, 0.1);
}

// Closing while the callback keeps taking the queue's lock must not hang.
TEST(AudioOutput, CloseWhileTheCallbackRunsNeverDeadlocks)
{
    AlsaTestHome home;
    for (int round = 0; round < 20; round++) {
        AudioOutput out(nullptr, -1, 2, kRate, 64, paFloat32);
        ASSERT_EQ(out.audio_output_open(), 0);
        for (int i = 0; i < 64 * 50; i++)
            out.audio_output_put_frame(0.1, 0.1);
        out.audio_output_close();
        EXPECT_FALSE(out.is_open());
    }
    EXPECT_EQ(audio_system_open_streams(), 0);
}

}  // namespace
