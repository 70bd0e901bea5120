// The transmit exchange allocates nothing after its first block, whatever
// the transmit setters change in between.
#include <gtest/gtest.h>

#include <functional>

#include "tests/wdsp/allocation_counter.h"
#include "tests/wdsp/support_measure.h"
#include "wdsp/wdsp.h"

namespace {

constexpr int kCh = 8;
constexpr int kSize = 4096;

TEST(TxAllocation, ExchangeAfterSetterChangesAllocatesNothing)
{
    // The counter itself must see an allocation; the probe outlives the count.
    std::vector<int> *probe = nullptr;
    // A vector of four ints takes heap memory for itself and for its elements, so a working
    // counter reads at least 1. A counter stuck at 0 would let the loop below pass without proving
    // anything.
    const long counted = allocations_during([&] { probe = new std::vector<int>(4); });
    delete probe;
    ASSERT_GE(counted, 1);

    OpenChannel(kCh, kSize, kSize, 48000, 48000, 48000, 1, 0, 0.01, 0.025, 0.0, 0.01, 0);
    SetTXABandpassFreqs(kCh, 23, 23000);
    SetTXAMode(kCh, 1);
    SetChannelState(kCh, 1, 0);
    auto in = measure::stereo_tone(kSize, 48000, 1000, 0.3, 0.0);
    std::vector<double> out(2 * kSize);
    int error = 0;
    // The first block may still allocate, so it runs outside the count; the buffers and the list
    // of changes are likewise built before counting starts.
    fexchange0(kCh, in.data(), out.data(), &error);

    double f[8] = {0, 150, 400, 1500, 6000, 12000, 15000, 20000};
    double g[8] = {0, 1, 1, 1, 1, 1, 1, 1};
    const std::function<void(int)> changes[] = {
        [](int i) { SetTXABandpassFreqs(kCh, (i % 2) ? -23000 : 23, (i % 2) ? -23 : 23000); },
        [](int i) { SetTXAMode(kCh, i % 13); },
        [](int i) { SetTXAFMDeviation(kCh, 2500.0 + 100 * i); SetTXACTCSSRun(kCh, i % 2); },
        [&](int i) { g[2] = i; SetTXAEQProfile(kCh, 8, f, g); SetTXAEQRun(kCh, 1); },
        [](int i) { SetTXAPostGenMode(kCh, i % 4); SetTXAPostGenToneFreq(kCh, 100.0 * i); SetTXAPostGenRun(kCh, i % 2); },
        [](int i) { SetTXAPreGenMode(kCh, 3); SetTXAPreGenSweepFreq(kCh, 100, 200 + i); SetTXAPreGenRun(kCh, i % 2); },
        [](int i) { SetTXALevelerSt(kCh, i % 2); SetTXACompressorGain(kCh, i); SetTXACompressorRun(kCh, i % 2); },
        [](int i) { SetTXABandpassWindow(kCh, i % 2); SetTXAAMCarrierLevel(kCh, 0.01 * i); },
    };
    // Forty blocks give the eight changes five turns each. The mode setter, for one, gets i = 1,
    // 9, 17, 25 and 33 and so picks modes 1, 9, 4, 12 and 7.
    for (int i = 0; i < 40; ++i) {
        // The setter runs before the counted call, so memory it takes for itself is not charged to
        // the exchange.
        changes[static_cast<size_t>(i) % std::size(changes)](i);
        ASSERT_EQ(allocations_during([&] { fexchange0(kCh, in.data(), out.data(), &error); }), 0)
            << "block " << i;
        ASSERT_EQ(error, 0);
    }
    SetChannelState(kCh, 0, 1);
    CloseChannel(kCh);
}

}  // namespace
