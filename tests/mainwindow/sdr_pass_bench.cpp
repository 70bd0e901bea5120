// sdr_pass_bench: the SDR thread's receive pass without a radio or a window:
// blocks of generated I/Q (a tone 10 kHz up in noise, at the simulated
// radio's level) converted as the thread converts them and exchanged through
// the receive channel with the settings' defaults (USB, the default filter,
// AGC, the panadapter's analyzer read at the display's interval), the speaker open
// when the machine has one. Prints the thread's processor time per second of
// signal. Deterministic but for FFTW's share, so it also serves an
// instruction counter; the pass alone, without the start:
// valgrind --tool=callgrind --collect-atstart=no --toggle-collect='dsprx_exchange*'
//   --toggle-collect='sdr_convert_block*' --toggle-collect='dsprx_get_pixels*'
//   sdr_pass_bench 384000 2 nr2
// (the first exchange designs the band-pass filter, about 220 M instructions).
// Run by hand: sdr_pass_bench [rate] [seconds] [nr2] [paced]. Paced, each
// pass waits a block's time after it, as the thread waits for the radio: the
// next pass then finds its data out of the caches, which back-to-back passes
// do not show.
#include "core/settings.h"
#include "core/settings_file.h"
#include "dsp/dsprx.h"
#include "mainwindow/filter_table.h"
#include "mainwindow/sdr_thread.h"
#include "tests/support/test_home.h"
#include "tests/support/thread_seconds.h"
#include "wdsp/wisdom.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    const int rate = argc > 1 ? std::atoi(argv[1]) : 384000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    bool nr2 = false, paced = false;
    for (int a = 3; a < argc; ++a) {
        nr2 = nr2 || std::string(argv[a]) == "nr2";
        paced = paced || std::string(argv[a]) == "paced";
    }
    ScopedHome home;
    QCoreApplication app(argc, argv);
    settings_folder_create();
    settings_load("orvex.ini", sdr_settings);
    RxSettings &rx = sdr_settings.Rx[0];
    rx.RxSampleRate = rate;
    rx.RxDspRate = rate;
    settings_derive_block_sizes(sdr_settings);
    const int ch = rx.RxChannel;
    const int block = rx.RxNumSamples;
    dsprx_init(block, rate, rx.RxDspSamples, rate, rx.RxAudioSamples, int(rx.RxAudioRate), sdr_settings.FPS);
    // The FFT plans as at every start after the first: from the measured plan
    // file, not from whatever part of it the measurement had reached. Measured
    // anew in each run, they can still differ from run to run, so FFTW's share
    // of the instruction count can too; the rest of the pass is the same.
    wdsp::wait_for_wisdom();
    dsprx_open(ch);
    dsprx_create_analyzer(ch);
    dsprx_set_analyzer(ch, 1000, 200, 0.5, 0.0, rx.RxWindowType);
    dsprx_reconfig_analyzer(ch, rx.RxDetectorMode, rx.RxAverageMode, rx.RxAverageNum, rx.RxAverageMult);
    const int mode = 1;  // USB
    const FilterEntry &preset = filter_preset(mode, sdr_settings.FilterSelect);
    dsprx_set_mode(ch, mode);
    dsprx_set_passband(ch, preset.low_hz, preset.high_hz);
    dsprx_start(ch);
    dsprx_set_panel_gain(ch, sdr_settings.Volume);
    if (nr2)
        dsprx_set_nr2(ch, 1);

    // One second of signal, played round.
    std::vector<sdrio_sample> signal(static_cast<size_t>(rate / block + 1) * block);
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 1e-4f);
    for (size_t k = 0; k < signal.size(); ++k) {
        const double phase = 2.0 * M_PI * 10000.0 * double(k) / rate;
        signal[k].i = float(0.01 * std::cos(phase)) + noise(random);
        signal[k].q = float(0.01 * std::sin(phase)) + noise(random);
    }
    std::vector<double> in(2 * static_cast<size_t>(block)), out(2 * static_cast<size_t>(kSdrThreadMaxBlock));
    const long blocks = long(seconds * rate / block);
    const size_t rounds = signal.size() / static_cast<size_t>(block);
    // The analyzer makes a frame when the display took the last one: the
    // display's tick is played on the signal's clock.
    std::vector<float> pixels(1000);
    const double tick_pairs = rate * sdr_settings.SpectrumInterval / 1000.0;
    double next_tick = tick_pairs;
    const double start = thread_seconds();
    for (long b = 0; b < blocks; ++b) {
        const sdrio_sample *from = signal.data() + static_cast<size_t>(b) % rounds * static_cast<size_t>(block);
        sdr_convert_block(from, block, sdr_settings.SwapIQ, in.data(), nullptr);  // no diversity
        dsprx_exchange(ch, in.data(), out.data());
        for (; double(b + 1) * block >= next_tick; next_tick += tick_pairs) {
            int ready = 0;
            dsprx_get_pixels(ch, pixels.data(), &ready);
        }
        if (paced)
            std::this_thread::sleep_for(std::chrono::microseconds(1000000L * block / rate));
    }
    const double used = thread_seconds() - start;
    const double signal_s = double(blocks) * block / rate;
    std::printf("rate: %d S/s%s%s, blocks of %d, %.1f s of signal: %.2f %% of a core\n", rate, nr2 ? " with NR2" : "",
                paced ? ", paced" : "",
                block, signal_s, 100.0 * used / signal_s);
    dsprx_stop(ch);
    dsprx_close(ch);
    return 0;
}
