// No allocation in fexchange0 after the first block, whatever the setters
// change in between.
#include "signal_helpers.h"
#include "tests/wdsp/allocation_counter.h"

#include <gtest/gtest.h>

namespace {

// Runs one exchange on buffers the caller sized beforehand, so that only allocations made during
// fexchange0 are counted; its error code is dropped.
long exchange_counted(int channel, std::vector<double> &in, std::vector<double> &out)
{
    int error = 0;
    return allocations_during([&] { fexchange0(channel, in.data(), out.data(), &error); });
}

TEST(ChannelAllocation, CounterSeesAnAllocation)
{
    std::vector<int> *probe = nullptr;  // kept past the count so no allocation is elided
    const long counted = allocations_during([&] { probe = new std::vector<int>(16); });
    delete probe;
    // Two at least: the vector object itself and the storage for its 16 ints. Without this check,
    // a counter that saw nothing would let the zero counts below pass.
    EXPECT_GE(counted, 2);
}

TEST(ChannelAllocation, ReceiveExchangeAllocatesNothingAfterTheFirstBlock)
{
    sig::RxChannel ch(0, 4096, 192000, 1024, 48000, 48000);
    SetRXAMode(0, 1);
    ch.start();
    std::vector<double> in(8192), out(2048);
    sig::Source src = sig::sum(sig::tone(700.0, 0.01, 192000), sig::noise(1e-6));
    sig::fill_qi(in, src, ch.next);
    int error = 0;
    // The first block may allocate, so this exchange is left uncounted.
    fexchange0(0, in.data(), out.data(), &error);

    double f[8] = {0, 150, 400, 1500, 6000, 12000, 15000, 20000};
    double g[8] = {0, 3, 1, 1, 1, 1, 1, 1};
    // Setters run between blocks, outside the counted call. The 40 blocks give each of the eight
    // entries five turns; the mode entry, for example, gets i = 1, 9, 17, 25 and 33, so modes 1,
    // 9, 4, 12 and 7.
    const std::function<void(int)> changes[] = {
        [](int i) { RXASetPassband(0, 100 + i, 2900); },
        [](int i) { SetRXAMode(0, i % 13); },
        [](int i) { SetRXAShiftFreq(0, 100.0 * i); },
        [](int i) { SetRXAAGCMode(0, i % 5); SetRXAAGCDecay(0, 50 + i); },
        [](int i) { SetRXAEMNRRun(0, i % 2); SetRXAEMNRPosition(0, (i / 2) % 2); },
        [](int i) { SetRXAANRRun(0, i % 2); SetRXAANFRun(0, (i + 1) % 2); SetRXASNBARun(0, i % 2); },
        [&](int i) { g[1] = i; SetRXAEQProfile(0, 8, f, g); SetRXAEQRun(0, 1); },
        [](int i) { SetRXAFMSQRun(0, i % 2); SetRXAAMSQRun(0, i % 2); SetRXAPanelBinaural(0, i % 2); },
    };
    for (int i = 0; i < 40; ++i) {
        changes[static_cast<size_t>(i) % std::size(changes)](i);
        sig::fill_qi(in, src, ch.next);
        ASSERT_EQ(exchange_counted(0, in, out), 0) << "block " << i;
    }
}

TEST(ChannelAllocation, StartStopAndStoppedBlocksAllocateNothing)
{
    sig::RxChannel ch(0, 4096, 192000, 1024, 48000, 48000);
    ch.start();
    std::vector<double> in(8192, 0.001), out(2048);
    int error = 0;
    fexchange0(0, in.data(), out.data(), &error);
    for (int i = 0; i < 20; ++i) {
        // Blocks 0, 3, 6 and so on up to 18 follow a stop and the others a start, so block 2
        // repeats the state that block 1 set.
        SetChannelState(0, i % 3 != 0, 1);
        ASSERT_EQ(exchange_counted(0, in, out), 0) << "block " << i;
    }
}

}  // namespace
