// No allocation in fexchange0 after the first block, whatever the setters
// change in between. This executable replaces the global operator new to
// count the allocations made while an exchange runs.
#include "signal_helpers.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

void *operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

long exchange_counted(int channel, std::vector<double> &in, std::vector<double> &out)
{
    allocations = 0;
    counting = true;
    int error = 0;
    fexchange0(channel, in.data(), out.data(), &error);
    counting = false;
    return allocations.load();
}

TEST(ChannelAllocation, CounterSeesAnAllocation)
{
    allocations = 0;
    counting = true;
    auto *probe = new std::vector<int>(16);
    counting = false;
    delete probe;
    EXPECT_GE(allocations.load(), 2);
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
    fexchange0(0, in.data(), out.data(), &error);

    double f[8] = {0, 150, 400, 1500, 6000, 12000, 15000, 20000};
    double g[8] = {0, 3, 1, 1, 1, 1, 1, 1};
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
        SetChannelState(0, i % 3 != 0, 1);
        ASSERT_EQ(exchange_counted(0, in, out), 0) << "block " << i;
    }
}

}  // namespace
