#include "tests/mainwindow/steady_run.h"

#include "core/settings.h"
#include "core/settings_file.h"
#include "dsp/audio_output.h"
#include "dsp/dsprx.h"
#include "mainwindow/main_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kSamplesPerFrame = 72;  // per receiver in one radio datagram
constexpr double kInFlightSeconds = 0.5;

// The speaker's recording counts the audio the receive path made.
class RecordingWindow : public MainWindow {
public:
    RecordingWindow() { record_on = 1; }
};

// Runs the application's event loop, as the program does, until the radio
// has sent `seconds` more of its stream, looking every 100 ms (a test's wait
// looks every 5 ms, wake-ups that would count as the GUI thread's).
bool wait_for_signal(hermes_sim::Radio &radio, int rate, double seconds, int bound_ms)
{
    const uint64_t from = radio.frames_sent();
    const auto frames = uint64_t(seconds * rate / kSamplesPerFrame);
    const auto done = [&] { return radio.frames_sent() - from >= frames; };
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(bound_ms, &loop, &QEventLoop::quit);
    look.start(100);
    loop.exec();
    return done();
}

}  // namespace

hermes_sim::Options steady_radio_options(double speed)
{
    hermes_sim::Options options;
    options.amplitude = 0.01;
    options.record = false;
    options.speed = speed;
    // A radio's clock never waits: after a hold-up of its thread the
    // stand-in sends all it owes (what the host's socket cannot hold is lost
    // on the way and counted by the driver).
    options.catch_up_frames = hermes_sim::kKeepClock;
    return options;
}

void steady_run_settings(int rate)
{
    settings_folder_create();
    settings_load("orvex.ini", sdr_settings);
    sdr_settings.Rx[0].RxSampleRate = rate;
    sdr_settings.Rx[0].RxDspRate = rate;
    sdr_settings.Tx[0].TxEnabled = false;
    sdr_settings.MidiEnabled = false;
    settings_save("orvex.ini", sdr_settings);
}

SteadyRunFigures steady_audio_run(LoopbackRadio &radio, const PacedSpeaker &speaker, const QString &wav,
                                  int rate, const SteadyRunLength &length)
{
    const double speed = length.speed;
    SteadyRunFigures f;
    LogCapture log;
    auto window = std::make_unique<RecordingWindow>();
    auto *run = window->findChild<QPushButton *>("RunButton");
    if (!run)
        return f;
    window->show();
    run->click();
    if (!wait_until([&] { return radio->streaming(); }, 10000) ||
        !wait_for_signal(radio.radio(), rate, length.settle, int(length.settle / speed * 3000) + 30000)) {
        run->click();
        return f;
    }
    f.started = true;

    log.clear();
    const int pending0 = rx_audio_output->underruns();
    const long long dry0 = speaker.short_steps();
    const long long frames0 = recorded_frames(wav);
    const uint64_t sent0 = radio->frames_sent();
    const uint64_t given_up0 = radio->frames_given_up();
    const int starts0 = radio->starts();
    const int watchdog0 = radio->watchdog_stops();
    f.threads_before = thread_use();
    const double cpu0 = process_cpu_seconds();
    QElapsedTimer clock;
    clock.start();
    // The run lasts as long as the radio takes to send it, so a slow start
    // of the radio's thread cannot shorten it.
    wait_for_signal(radio.radio(), rate, length.seconds, int(length.seconds / speed * 3000) + 30000);
    f.wall_seconds = clock.elapsed() / 1000.0;
    f.cpu_seconds = process_cpu_seconds() - cpu0;
    f.threads_after = thread_use();
    f.played_frames = recorded_frames(wav) - frames0;
    f.sent_samples = double(radio->frames_sent() - sent0) * kSamplesPerFrame;
    f.underruns = logged_underruns(log) + rx_audio_output->underruns() - pending0;
    f.dry_steps = speaker.short_steps() - dry0;
    f.given_up_frames = radio->frames_given_up() - given_up0;
    f.radio_starts = radio->starts() - starts0;
    f.watchdog_stops = radio->watchdog_stops() - watchdog0;
    f.full_queue_lines = log.count("audioOutput: FIFO is full");
    f.lost_frame_lines = log.count("Hermes lost ");
    f.radio_lost = log.has("radio lost");
    f.ring_full = log.has("Hermes receive ring");

    run->click();
    wait_until([&] { return !radio->streaming(); }, 5000);
    return f;
}

double steady_least_played_frames(const SteadyRunFigures &figures, int rate, int audio_rate)
{
    return figures.sent_samples * audio_rate / rate - kInFlightSeconds * audio_rate;
}
