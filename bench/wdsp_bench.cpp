// Real-time factors of the engine: the receive chain at 192 and 384 kS/s in
// (USB, shift, band-pass, AGC Medium, noise blanker; without and with NR2),
// the receive chain at 384 kS/s as a caller sets it up (blocks of 4096 in,
// a DSP block of 1024, AGC off, NR2 with its defaults), and the transmit
// chain, 60 s of signal each, on one core, timed by the thread's processor
// time.
#include "wdsp/wdsp.h"

#include <ctime>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr double kSeconds = 60.0;

// Processor time of this thread, so other load on the machine does not count.
double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double receive_factor(int in_rate, int dsp_rate, bool nr2)
{
    const int in_size = 4096;
    const int dsp_size = static_cast<int>(in_size / (static_cast<double>(in_rate) / dsp_rate));
    const int out_size = static_cast<int>(dsp_size / (dsp_rate / 48000.0));
    OpenChannel(0, in_size, dsp_size, in_rate, dsp_rate, 48000, 0, 1, 0.01, 0.025, 0.0, 0.01, 1);
    create_anbEXT(0, 1, in_size, in_rate, 0.0001, 0.0001, 0.0001, 0.05, 20.0);
    SetRXAMode(0, 1);
    RXASetPassband(0, 150, 2850);
    SetRXAShiftRun(0, 1);
    SetRXAShiftFreq(0, 12345.0);
    SetRXAAGCMode(0, 3);
    SetRXAEMNRRun(0, nr2 ? 1 : 0);
    std::vector<double> in(2 * static_cast<size_t>(in_size)), out(2 * static_cast<size_t>(out_size));
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 1e-3);
    for (size_t k = 0; k < in.size(); k += 2) {
        const double phase = 2.0 * M_PI * 13045.0 * static_cast<double>(k / 2) / in_rate;
        in[k] = 0.01 * std::sin(phase) + noise(random);
        in[k + 1] = 0.01 * std::cos(phase) + noise(random);
    }
    const long blocks = static_cast<long>(kSeconds * in_rate / in_size);
    int error = 0;
    const double start = cpu_seconds();
    for (long b = 0; b < blocks; ++b) {
        xanbEXT(0, in.data(), in.data());
        fexchange0(0, in.data(), out.data(), &error);
    }
    const double elapsed = cpu_seconds() - start;
    CloseChannel(0);
    SetRXAEMNRRun(0, 0);
    SetEXTANBRun(0, 0);
    return blocks * static_cast<double>(in_size) / in_rate / elapsed;
}

// Exactly a caller's calls: OpenChannel(0, 4096, 1024, in_rate, 48000, 48000,
// ...), USB 150..2850 with the wanted signal 10 kHz up, AGC off, the panel
// at 1, NR2 on with every other setting at the engine's defaults.
double caller_setup_factor(int in_rate)
{
    const int in_size = 4096, dsp_size = 1024;
    OpenChannel(0, in_size, dsp_size, in_rate, 48000, 48000, 0, 0, 0.010, 0.025, 0.0, 0.010, 1);
    SetRXAMode(0, 1);
    RXASetNC(0, 2048);
    RXASetPassband(0, 150, 2850);
    SetRXAShiftFreq(0, 10000.0);
    SetRXAShiftRun(0, 1);
    SetRXAAGCMode(0, 0);
    SetRXAPanelRun(0, 1);
    SetRXAPanelBinaural(0, 0);
    SetRXAPanelGain1(0, 1.0);
    SetRXAANFRun(0, 0);
    SetRXAANRRun(0, 0);
    SetRXAEMNRRun(0, 1);
    SetChannelState(0, 1, 0);
    // Exactly the caller's audio block: in_size x 48000 / in_rate pairs.
    const size_t out_pairs = static_cast<size_t>(int64_t{in_size} * 48000 / in_rate);
    std::vector<double> in(2 * static_cast<size_t>(in_size)), out(2 * out_pairs);
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 1e-4);
    for (size_t k = 0; k < in.size(); k += 2) {
        const double phase = 2.0 * M_PI * 11000.0 * static_cast<double>(k / 2) / in_rate;
        in[k] = 1e-3 * std::sin(phase) + noise(random);
        in[k + 1] = 1e-3 * std::cos(phase) + noise(random);
    }
    const long blocks = static_cast<long>(kSeconds * in_rate / in_size);
    int error = 0;
    const double start = cpu_seconds();
    for (long b = 0; b < blocks; ++b)
        fexchange0(0, in.data(), out.data(), &error);
    const double elapsed = cpu_seconds() - start;
    CloseChannel(0);
    SetRXAEMNRRun(0, 0);
    return blocks * static_cast<double>(in_size) / in_rate / elapsed;
}

// frames: the audio block the settings derive from a 4096-sample radio block.
double transmit_factor(int out_rate, int frames)
{
    const int most = static_cast<int>((static_cast<long>(frames) * out_rate + 47999) / 48000);
    OpenChannel(8, frames, frames, 48000, 48000, out_rate, 1, 1, 0.01, 0.025, 0.0, 0.01, 0);
    SetTXAMode(8, 1);
    SetTXABandpassFreqs(8, 23.0, 23000.0);
    std::vector<double> in(2 * static_cast<size_t>(frames)), out(2 * static_cast<size_t>(most));
    for (int k = 0; k < frames; ++k)
        in[2 * static_cast<size_t>(k)] = in[2 * static_cast<size_t>(k) + 1] = 0.3 * std::sin(2.0 * M_PI * 1000.0 * k / 48000.0);
    const long blocks = static_cast<long>(kSeconds * 48000 / frames);
    int error = 0;
    const double start = cpu_seconds();
    for (long b = 0; b < blocks; ++b)
        fexchange0(8, in.data(), out.data(), &error);
    const double elapsed = cpu_seconds() - start;
    CloseChannel(8);
    return blocks * static_cast<double>(frames) / 48000.0 / elapsed;
}

// Best of three runs: a shared machine only ever slows a run down.
template <typename Fn> double best_of_three(Fn &&run)
{
    double best = 0.0;
    for (int i = 0; i < 3; ++i)
        best = std::max(best, run());
    return best;
}

}  // namespace

int main()
{
    // DSP at 48 kHz, and at the input rate as the settings' defaults have it.
    for (int rate : {192000, 384000})
        for (int dsp_rate : {48000, rate})
            for (bool nr2 : {false, true})
                std::printf("receive %d S/s, DSP %d S/s, USB + shift + band-pass + AGC Medium + NB%s: %.1f x real time\n",
                            rate, dsp_rate, nr2 ? " + NR2" : "",
                            best_of_three([&] { return receive_factor(rate, dsp_rate, nr2); }));
    std::printf("receive 384000 S/s as a caller sets it up (blocks 4096 in, DSP block 1024), USB + shift + band-pass"
                " + NR2, AGC off: %.1f x real time\n",
                best_of_three([] { return caller_setup_factor(384000); }));
    std::printf("transmit 48000 -> 192000 S/s, USB: %.1f x real time\n",
                best_of_three([] { return transmit_factor(192000, 1024); }));
    std::printf("transmit 48000 -> 2000000 S/s, USB: %.1f x real time\n",
                best_of_three([] { return transmit_factor(2000000, 98); }));
    return 0;
}
