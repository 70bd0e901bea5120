// Steady sound under load: the front panel receives from the simulated
// Hermes radio on loopback and plays on a speaker paced like a sound card;
// for the length of the run no callback of the speaker may find its queue
// empty, no buffer may be dropped, the card may never run dry, and the
// receive path must keep the radio's real time. ORVEX_UNDERRUN_SECONDS sets
// the length of the run (20 s by default; 600 for the ten-minute run, by
// hand: one rate per process, e.g. --gtest_filter='*/384000').
#include "core/settings.h"
#include "core/settings_file.h"
#include "dsp/audio_output.h"
#include "dsp/dsprx.h"
#include "mainwindow/main_window.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/mainwindow/window_run_figures.h"
#include "tests/support/log_capture.h"
#include "tests/support/paced_speaker.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kAudioRate = 48000;
constexpr int kSamplesPerFrame = 72;  // per receiver in one radio datagram
// The most signal on its way between the radio and the speaker's queue at a
// moment: the driver's ring, a receive block and the engine's own delay.
constexpr double kInFlightSeconds = 0.5;

double run_seconds()
{
    const char *text = std::getenv("ORVEX_UNDERRUN_SECONDS");
    const double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 20.0;
}

// The speaker's recording counts the audio the receive path made.
class RecordingWindow : public MainWindow {
public:
    RecordingWindow() { record_on = 1; }
};

// One home and one paced card for every rate: the speaker stays open from
// one window to the next, as it does in the program.
class SteadyAudio : public ::testing::TestWithParam<int> {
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

    void SetUp() override
    {
        hermes_sim::Options options;
        options.amplitude = 0.01;
        options.record = false;  // minutes of frames would fill the memory
        // A radio's clock never waits: after a hold-up of its thread the
        // stand-in sends what it owes (up to what the host's socket holds).
        options.catch_up_frames = 400;
        radio = std::make_unique<LoopbackRadio>(options);
        std::string error;
        ASSERT_TRUE(radio->start(&error)) << error;

        settings_folder_create();
        settings_load("orvex.ini", sdr_settings);
        sdr_settings.Rx[0].RxSampleRate = GetParam();
        sdr_settings.Rx[0].RxDspRate = GetParam();
        sdr_settings.Tx[0].TxEnabled = false;
        sdr_settings.MidiEnabled = false;
        settings_save("orvex.ini", sdr_settings);
    }

    // Waits until the radio has sent `seconds` more of its stream.
    bool wait_for_signal(double seconds, int bound_ms)
    {
        const uint64_t from = radio->radio().frames_sent();
        const auto frames = uint64_t(seconds * GetParam() / kSamplesPerFrame);
        return wait_until([&] { return radio->radio().frames_sent() - from >= frames; }, bound_ms);
    }

    static ScopedHome *home;
    static PacedSpeaker *speaker;
    std::unique_ptr<LoopbackRadio> radio;
};

ScopedHome *SteadyAudio::home = nullptr;
PacedSpeaker *SteadyAudio::speaker = nullptr;

TEST_P(SteadyAudio, SpeakerNeverRunsDryWhileTheRadioStreams)
{
    const int rate = GetParam();
    const double seconds = run_seconds();
    LogCapture log;
    auto window = std::make_unique<RecordingWindow>();
    auto *run = window->findChild<QPushButton *>("RunButton");
    ASSERT_NE(run, nullptr);
    window->show();
    run->click();
    ASSERT_TRUE(wait_until([&] { return radio->radio().streaming(); }, 10000));
    // The first second fills the filters and the speaker's queue.
    ASSERT_TRUE(wait_for_signal(1.0, 30000));

    const QString wav = home->settingsFolder() + "/audio.wav";
    log.clear();
    const int pending0 = rx_audio_output->underruns();
    const long long dry0 = speaker->short_steps();
    const long long frames0 = recorded_frames(wav);
    const uint64_t sent0 = radio->radio().frames_sent();
    const uint64_t given_up0 = radio->radio().frames_given_up();
    const auto threads0 = thread_use();
    const double cpu0 = process_cpu_seconds();
    QElapsedTimer clock;
    clock.start();

    // The run lasts as long as the radio takes to send it, so a slow start
    // of the radio's thread cannot shorten it.
    EXPECT_TRUE(wait_for_signal(seconds, int(seconds * 3000) + 30000));
    const double wall = clock.elapsed() / 1000.0;
    const double cpu = process_cpu_seconds() - cpu0;
    const auto threads = thread_use();
    const long long frames = recorded_frames(wav) - frames0;
    const double sent = double(radio->radio().frames_sent() - sent0) * kSamplesPerFrame;
    const int underruns = logged_underruns(log) + rx_audio_output->underruns() - pending0;
    const long long dry = speaker->short_steps() - dry0;
    double loads[3] = {};
    getloadavg(loads, 3);

    std::printf("%d S/s: %.1f s of signal, %d underruns, %d full-queue lines, %lld dry steps "
                "of the card\n",
                rate, wall, underruns, log.count("audioOutput: FIFO is full"), dry);
    std::printf("processor time per second of signal: %.3f s (machine load %.1f)\n", cpu / wall,
                loads[0]);
    print_thread_use(threads0, threads, wall);

    EXPECT_EQ(underruns, 0);
    EXPECT_EQ(log.count("audioOutput: FIFO is full"), 0);
    EXPECT_EQ(dry, 0);
    // Real time: the radio kept its clock, the driver lost and dropped
    // nothing, and the speaker was given all the audio the radio's samples
    // make, but for what was on its way at either end of the run.
    EXPECT_EQ(radio->radio().frames_given_up() - given_up0, 0u)
        << "the simulated radio's thread stalled: its stream fell behind its clock";
    EXPECT_GE(sent, 0.99 * wall * rate);
    EXPECT_FALSE(log.has("Hermes lost"));
    EXPECT_FALSE(log.has("Hermes receive ring"));
    EXPECT_GE(double(frames) + kInFlightSeconds * kAudioRate, sent * kAudioRate / rate);

    run->click();
    EXPECT_TRUE(wait_until([&] { return !radio->radio().streaming(); }, 5000));
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(Rates, SteadyAudio, ::testing::Values(384000, 192000),
                         [](const auto &info) { return std::to_string(info.param); });

}  // namespace
