// radio_window_bench: the front panel receiving from the simulated Hermes
// radio on loopback, with the panadapter drawing at its display interval.
// Prints the processor time per second of signal, the program's and that of
// the process with the stand-ins it hosts (the simulated radio and the paced
// card, which a real station has outside the program) and of each thread,
// once the first start's FFT planning is over, the time one
// panadapter frame takes, and whether the receive path kept up: the samples
// it demodulated (counted from the speaker's recording) against the samples
// the radio sent, and the speaker's underruns on a sink paced like a sound
// card. Run by hand: radio_window_bench [rate] [seconds] [nr2] (nr2: the
// second noise reduction on).
#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/main_window.h"
#include "mainwindow/spectrum_plot.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/mainwindow/window_run_figures.h"
#include "tests/support/log_capture.h"
#include "tests/support/paced_speaker.h"
#include "tests/support/private_loopback.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

class BenchWindow : public MainWindow {
public:
    void arm_recording() { record_on = 1; }
};

}  // namespace

int main(int argc, char **argv)
{
    std::string network_why;
    const bool private_network = enter_private_loopback(&network_why);  // before any thread
    const int rate = argc > 1 ? std::atoi(argv[1]) : 384000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    const bool nr2 = argc > 3 && std::string(argv[3]) == "nr2";
    ScopedHome home;
    PacedSpeaker speaker(home.path(), 48000);
    LogCapture log;
    QApplication app(argc, argv);
    hermes_sim::Options options;
    options.amplitude = 0.01;
    LoopbackRadio radio(options);
    std::string error;
    if (!radio.start(&error)) {
        std::fprintf(stderr, "simulated radio: %s\n", error.c_str());
        return 2;
    }

    settings_folder_create();
    settings_load("orvex.ini", sdr_settings);
    sdr_settings.Rx[0].RxSampleRate = rate;
    sdr_settings.Rx[0].RxDspRate = rate;
    sdr_settings.Tx[0].TxEnabled = false;
    sdr_settings.MidiEnabled = false;
    settings_save("orvex.ini", sdr_settings);

    int result = 0;
    {
        BenchWindow window;
        window.show();
        window.arm_recording();
        auto *run = window.findChild<QPushButton *>("RunButton");
        run->click();
        QElapsedTimer wait;
        wait.start();
        while (!radio->streaming() && wait.elapsed() < 3000)
            QTest::qWait(5);
        if (!radio->streaming()) {
            std::fprintf(stderr, "the radio did not start\n");
            return 2;
        }
        if (nr2)
            window.findChild<QPushButton *>("NR2_Button")->click();
        const QString wav = home.settingsFolder() + "/audio.wav";
        // A first start in an empty home measures the FFT plans in the
        // background and keeps them in the plan file: what the program costs
        // from then on, as at every later start, is measured once that ends.
        const QString plans = home.settingsFolder() + "/wdsp_fftw_wisdom";
        QElapsedTimer planning;
        planning.start();
        while (!QFileInfo::exists(plans) && planning.elapsed() < 300000)
            run_event_loop(100);
        if (!QFileInfo::exists(plans)) {
            std::fprintf(stderr, "the FFT plans were not measured within 300 s\n");
            return 2;
        }
        const double planning_seconds = planning.elapsed() / 1000.0;
        run_event_loop(500);  // the stream settles
        auto *spectrum = window.findChild<SpectrumPlot *>("Spectrum");
        PaintCounter paints;
        spectrum->installEventFilter(&paints);
        const long long frames0 = recorded_frames(wav);
        log.clear();
        const double cpu0 = process_cpu_seconds();
        const double peers0 = radio->cpu_seconds() + speaker.cpu_seconds();
        const std::map<QString, ThreadUse> threads0 = thread_use();
        QElapsedTimer clock;
        clock.start();
        run_event_loop(static_cast<int>(seconds * 1000));
        const int frames_drawn = paints.paints;
        const double wall = clock.elapsed() / 1000.0;
        const double cpu = process_cpu_seconds() - cpu0;
        const double peers = radio->cpu_seconds() + speaker.cpu_seconds() - peers0;
        const std::map<QString, ThreadUse> threads = thread_use();
        const long long frames = recorded_frames(wav) - frames0;

        const int underruns = logged_underruns(log);
        const RxSettings &rx1 = sdr_settings.Rx[0];
        const double demodulated = double(frames) * rx1.RxNumSamples / rx1.RxAudioSamples;
        const double sent = rate * wall;
        QElapsedTimer frame_clock;
        constexpr int kFrames = 50;
        frame_clock.start();
        for (int i = 0; i < kFrames; ++i) {
            spectrum->UpdateSpectrum();
            spectrum->repaint();
        }
        const double frame_ms = frame_clock.nsecsElapsed() / 1e6 / kFrames;

        std::printf("rate: %d S/s%s, %.2f s of signal, display every %d ms (after %.1f s of FFT planning)\n",
                    rate, nr2 ? " with NR2" : "", wall, sdr_settings.SpectrumInterval, planning_seconds);
        std::printf("%s\n", private_loopback_line(private_network, network_why).c_str());
        std::printf("processor time per second of signal: %.3f s (the program), %.3f s (the process "
                    "with the simulated radio and the paced card)\n",
                    (cpu - peers) / wall, cpu / wall);
        std::printf("per thread (sim_* the simulated radio, paced_card the card, audio_out the sound "
                    "library's callback):\n");
        print_thread_use(threads0, threads, wall);
        std::printf("panadapter frame: %.2f ms, %.1f frames a second\n", frame_ms, frames_drawn / wall);
        std::printf("samples demodulated: %.0f of %.0f sent (%.1f %%)\n", demodulated, sent,
                    100.0 * demodulated / sent);
        std::printf("speaker underruns: %d (%lld bytes played by the paced card)\n", underruns,
                    speaker.bytes_taken());
        run->click();
        // Keeping up: within one block of what the radio sent.
        result = demodulated + 2.0 * rx1.RxNumSamples >= sent ? 0 : 1;
    }
    return result;
}
