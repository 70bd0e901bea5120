// Real-time factor of the transmit chain: 60 s of speech-band audio at the
// DSP rate through SSB (equaliser, leveler, ALC) and through FM with CTCSS.
// Timed by the thread's processor time, so a busy machine does not skew it.
#include <ctime>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "wdsp/tx_chain.h"
#include "wdsp/wdsp.h"

namespace {

constexpr int kCh = 8;
constexpr int kRate = 48000;
constexpr int kBlock = 4096;
constexpr double kSeconds = 60.0;

double thread_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double run(const char *name)
{
    // A tone gliding between 400 and 1000 Hz, made before the clock starts.
    constexpr int kLoopBlocks = 16;
    std::vector<double> lr(2 * static_cast<size_t>(kBlock) * kLoopBlocks), qi(2 * kBlock);
    double phase = 0.0;
    for (size_t k = 0; k < lr.size() / 2; ++k) {
        phase += 2.0 * std::numbers::pi * (700.0 + 300.0 * std::sin(k * 2e-4)) / kRate;
        lr[2 * k] = lr[2 * k + 1] = 0.3 * std::cos(phase);
    }
    wdsp::TxChain chain(kRate, kBlock, kCh);
    const int blocks = static_cast<int>(kSeconds * kRate / kBlock);
    const double start = thread_seconds();
    for (int b = 0; b < blocks; ++b)
        chain.process(lr.data() + 2 * static_cast<size_t>(kBlock) * (b % kLoopBlocks), qi.data(), kBlock);
    const double elapsed = thread_seconds() - start;
    const double factor = kSeconds / elapsed;
    std::printf("tx %-24s %6.1f x real time\n", name, factor);
    return factor;
}

}  // namespace

int main()
{
    double freq[8] = {0, 150, 400, 1500, 6000, 12000, 15000, 20000};
    double gain[8] = {0, 1, 1, 1, 1, 1, 1, 1};
    SetTXAPanelSelect(kCh, 2);
    SetTXABandpassFreqs(kCh, 23, 23000);
    SetTXAEQProfile(kCh, 8, freq, gain);
    SetTXAEQRun(kCh, 1);
    SetTXALevelerSt(kCh, 1);
    SetTXAALCSt(kCh, 1);
    SetTXAMode(kCh, 1);
    run("usb eq leveler alc");
    SetTXAMode(kCh, 5);
    SetTXABandpassFreqs(kCh, -8000, 8000);
    SetTXACTCSSRun(kCh, 1);
    run("fm ctcss");
    return 0;
}
