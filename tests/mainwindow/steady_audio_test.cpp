// Nothing lost on the way from the radio to the speaker: the front panel
// receives from the simulated Hermes radio on loopback, streaming at a
// twentieth of its pace, and plays on a speaker paced like a sound card.
// The driver's ring then holds twenty times as long a hold-up of the
// receive path (seconds, not tens of milliseconds), so a machine loaded far
// beyond its cores, in a sanitizer's build, still keeps up. Every sample the
// radio sent must reach the speaker, and no ring or queue may drop. Whether
// the sound stays steady at the radio's full pace (underruns, dry card
// steps, wake-ups and processor time) is measured by steady_audio_bench.
#include "tests/mainwindow/steady_run.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>

namespace {

constexpr int kAudioRate = 48000;
// A quarter of a second of signal fills the filters, one second is measured:
// 25 s of wall time per rate.
constexpr SteadyRunLength kLength{0.25, 1.0, 0.05};

// One home and one paced card for every rate: the speaker stays open from
// one window to the next, as it does in the program.
class SlowedRadio : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "steady_audio";
        static char *argv[] = {name, nullptr};
        home = new ScopedHome;
        speaker = new PacedSpeaker(home->path(), kAudioRate);  // before the speaker opens
        if (!qApp)
            new QApplication(argc, argv);
    }

    static ScopedHome *home;
    static PacedSpeaker *speaker;
};

ScopedHome *SlowedRadio::home = nullptr;
PacedSpeaker *SlowedRadio::speaker = nullptr;

TEST_P(SlowedRadio, EverySampleReachesTheSpeakerAndNothingIsDropped)
{
    const int rate = GetParam();
    hermes_sim::Options options = steady_radio_options(kLength.speed);
    // What counts is what the radio sent: after a hold-up of its thread it
    // need not send a burst of what it owes.
    options.catch_up_frames = hermes_sim::Options{}.catch_up_frames;
    LoopbackRadio radio(options);
    std::string error;
    ASSERT_TRUE(radio.start(&error)) << error;
    steady_run_settings(rate);
    const SteadyRunFigures f =
        steady_audio_run(radio, *speaker, home->settingsFolder() + "/audio.wav", rate, kLength);
    ASSERT_TRUE(f.started) << "the radio did not start streaming";
    EXPECT_GT(f.sent_samples, 0.0);
    EXPECT_GE(double(f.played_frames), steady_least_played_frames(f, rate, kAudioRate));
    EXPECT_EQ(f.full_queue_lines, 0);
    EXPECT_FALSE(f.ring_full);
    EXPECT_EQ(f.lost_frame_lines, 0);
    EXPECT_FALSE(f.radio_lost);
}

INSTANTIATE_TEST_SUITE_P(Rates, SlowedRadio, ::testing::Values(384000, 192000),
                         [](const auto &info) { return std::to_string(info.param); });

}  // namespace
