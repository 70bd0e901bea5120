// What every sound sink makes of a sample that is not a number or infinite:
// the speaker (float), the virtual cable (16 bits) and the recording of the
// speaker (16-bit WAV) play it as silence, never as full scale, and every
// other sample as it came. Read back from the ALSA file devices, so this is
// what the sound device was really given.
#include "dsp/audio_output.h"
#include "tests/dsp/alsa_test_home.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The right side: never silent, so the sinks' devices (which keep only what
// sounds) keep every frame, and the left side can be read in order.
constexpr double kMarker = 0.125;
constexpr int kBlocks = 6;

// Non-finite samples among normal ones, full scale and beyond included.
const std::vector<double> kLeft = {0.5, kNan, -0.25, kInf, 0.75, -kInf, 1.0, kNan, -1.0, 0.0625, 1.5};

enum class Sink { Speaker, VirtualCable, Recording };

struct SinkCase {
    const char *name;
    Sink sink;
    const char *device;  // null: the default device
    PaSampleFormat format;
    int rate;
    int frames_per_buffer;
};

void PrintTo(const SinkCase &c, std::ostream *os) { *os << c.name; }

// The left side as the sink is meant to give it: silence for a non-finite
// sample, the rest clipped to full scale and in the sink's own format.
double expected_left(double value, const SinkCase &c)
{
    const double v = std::isfinite(value) ? std::clamp(value, -1.0, 1.0) : 0.0;
    return c.format == paFloat32 && c.sink == Sink::Speaker ? double(float(v)) : double(int16_t(v * 32767.0));
}

// The frames the sink played or wrote, as (left, right) in its own units.
std::vector<std::pair<double, double>> sink_frames(const AlsaTestHome &home, const SinkCase &c)
{
    std::vector<std::pair<double, double>> frames;
    if (c.sink == Sink::Speaker) {
        const std::vector<float> f = floats_of(home.read("speaker.raw"));
        for (size_t i = 0; 2 * i + 1 < f.size(); i++)
            frames.emplace_back(f[2 * i], f[2 * i + 1]);
        return frames;
    }
    QByteArray bytes = c.sink == Sink::VirtualCable ? home.read("vac_out.raw") : home.read("audio.wav").mid(44);
    const std::vector<short> s = shorts_of(bytes);
    for (size_t i = 0; 2 * i + 1 < s.size(); i++)
        frames.emplace_back(s[2 * i], s[2 * i + 1]);
    return frames;
}

class SoundSinks : public ::testing::TestWithParam<SinkCase> {};

TEST_P(SoundSinks, PlayANonFiniteSampleAsSilenceAndTheRestAsItCame)
{
    const SinkCase c = GetParam();
    AlsaTestHome home;
    const int frames = kBlocks * c.frames_per_buffer;
    {
        AudioOutput out(c.device, -1, 2, c.rate, c.frames_per_buffer, c.format);
        ASSERT_GE(out.device(), 0);
        ASSERT_EQ(out.audio_output_open(), 0);
        if (c.sink == Sink::Recording) {
            ASSERT_TRUE(out.OpenWaveFile(home.file("audio.wav")));
        }
        std::vector<double> stereo;
        for (int i = 0; i < frames; i++) {
            stereo.push_back(kLeft[size_t(i) % kLeft.size()]);
            stereo.push_back(kMarker);
        }
        for (int b = 0; b < kBlocks; b++) {
            out.audio_output_put_frames(stereo.data() + 2 * b * c.frames_per_buffer, c.frames_per_buffer);
            wait_until_taken(&out);
        }
        out.audio_output_close();
    }
    const std::vector<std::pair<double, double>> got = sink_frames(home, c);
    ASSERT_EQ(got.size(), size_t(frames));
    const double marker = expected_left(kMarker, c);
    for (int i = 0; i < frames; i++) {
        const double sent = kLeft[size_t(i) % kLeft.size()];
        ASSERT_EQ(got[size_t(i)].first, expected_left(sent, c)) << "frame " << i << ", sent " << sent;
        ASSERT_EQ(got[size_t(i)].second, marker) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SoundSinks,
                         ::testing::Values(SinkCase{"speaker", Sink::Speaker, nullptr, paFloat32, 48000, 1024},
                                           SinkCase{"virtual_cable", Sink::VirtualCable, "vac_out", paInt16, 9600, 256},
                                           SinkCase{"recording", Sink::Recording, nullptr, paFloat32, 48000, 1024}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
