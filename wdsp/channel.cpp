#include "wdsp/channel.h"

#include "wdsp/channel_tx.h"
#include "wdsp/common/fftw_planner.h"
#include "wdsp/wdsp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace wdsp {

OpenState::OpenState() = default;
OpenState::~OpenState() = default;

namespace {

// The most input pairs one DSP block may span (about 10 s at 1.6 MS/s).
constexpr int kMaxDspInput = 1 << 24;

// Never freed: the radio's closer thread may still be closing a channel
// while the program's static state is destroyed at exit, and a table freed
// under it would free the channel's state a second time.
std::array<ChannelSlot, kMaxChannels> &slots()
{
    static auto *table = new std::array<ChannelSlot, kMaxChannels>;
    return *table;
}

// Where the caller's block is the DSP block's input, the audio block follows
// the program's own rule: dsp / (dsp_rate / out_rate), truncated; otherwise
// it is the caller's block at the audio rate. A transmit block holds at most in_size x out_rate / in_rate
// pairs, rounded up: the transmit path follows its input exactly over time.
int output_size(int type, const ChannelSizes &sizes)
{
    if (type == 1)
        return static_cast<int>((int64_t{sizes.in_size} * sizes.out_rate + sizes.in_rate - 1) / sizes.in_rate);
    if (!RxBlockBuffer::blocks_match(sizes))
        return RxBlockBuffer::call_output(sizes);
    const double ratio = static_cast<double>(sizes.dsp_rate) / sizes.out_rate;
    return static_cast<int>(sizes.dsp_size / ratio);
}

// Picks up setter changes at a block boundary, without waiting for a setter.
void refresh_rx(ChannelSlot &slot, OpenState &open)
{
    const unsigned version = slot.rx_version.load(std::memory_order_acquire);
    if (version == open.seen_version)
        return;
    std::unique_lock<std::mutex> lock(slot.params_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    open.snapshot = slot.rx;
    open.seen_version = slot.rx_version.load(std::memory_order_relaxed);
    lock.unlock();
    open.rx->apply(open.snapshot);
}

void clear_chain(OpenState &open)
{
    if (open.rx)
        open.rx->reset();
    if (open.rx_blocks)
        open.rx_blocks->reset();
    if (open.tx)
        open.tx->reset();
}

void set_silent(ChannelSlot &slot, bool silent)
{
    {
        std::lock_guard<std::mutex> lock(slot.ramp_mutex);
        if (slot.output_silent == silent)
            return;
        slot.output_silent = silent;
    }
    if (silent)
        slot.ramp_done.notify_all();
}

}  // namespace

ChannelSlot *channel_slot(int channel)
{
    if (channel < 0 || channel >= kMaxChannels)
        return nullptr;
    return &slots()[static_cast<size_t>(channel)];
}

}  // namespace wdsp

using wdsp::ChannelSlot;
using wdsp::OpenState;

extern "C" void OpenChannel(int channel, int in_size, int dsp_size, int input_samplerate, int dsp_rate,
                            int output_samplerate, int type, int state, double tdelayup, double tslewup,
                            double tdelaydown, double tslewdown, int /*bfo: the engine is synchronous*/)
{
    ChannelSlot *slot = wdsp::channel_slot(channel);
    if (!slot || in_size <= 0 || dsp_size <= 0 || input_samplerate <= 0 || dsp_rate <= 0 || output_samplerate <= 0)
        return;
    const wdsp::PlanningFirst planning;  // the chain's filters plan ahead of the background measuring
    auto open = std::make_unique<OpenState>();
    open->type = type == 1 ? 1 : 0;
    wdsp::ChannelSizes &sizes = open->sizes;
    sizes.in_size = in_size;
    sizes.in_rate = input_samplerate;
    sizes.dsp_size = dsp_size;
    sizes.dsp_rate = dsp_rate;
    sizes.out_rate = output_samplerate;
    sizes.out_size = std::max(1, wdsp::output_size(open->type, sizes));
    open->ramp.configure(output_samplerate, tdelayup, tslewup, tdelaydown, tslewdown);
    open->output_guard = wdsp::StageGuard(open->type == 1 ? "transmit output" : "receive output");
    if (open->type == 1) {
        open->tx = std::make_unique<wdsp::TxPath>(channel, sizes);
    } else if (wdsp::RxBlockBuffer::blocks_match(sizes)) {
        open->rx = std::make_unique<wdsp::RxChain>(sizes);
    } else {
        const wdsp::ChannelSizes chain = wdsp::RxBlockBuffer::chain_sizes(sizes);
        if (chain.in_size > wdsp::kMaxDspInput) {
            std::fprintf(stderr, "OpenChannel: channel %d: a DSP block of %d at %d Hz spans %d input pairs, "
                         "more than %d; not opened\n", channel, dsp_size, dsp_rate, chain.in_size, wdsp::kMaxDspInput);
            return;
        }
        open->rx_blocks = std::make_unique<wdsp::RxBlockBuffer>(sizes);
        if (!open->rx_blocks->exact())
            std::fprintf(stderr, "OpenChannel: channel %d: blocks of %d at %d Hz, DSP blocks of %d at %d Hz and "
                         "audio at %d Hz do not divide evenly; the audio will skip now and then\n",
                         channel, in_size, input_samplerate, dsp_size, dsp_rate, output_samplerate);
        open->rx = std::make_unique<wdsp::RxChain>(chain);
    }
    if (open->rx) {
        std::lock_guard<std::mutex> lock(slot->params_mutex);
        open->snapshot = slot->rx;
        open->seen_version = slot->rx_version.load(std::memory_order_relaxed);
        open->rx->apply(open->snapshot);
    }
    slot->requested_state.store(state ? 1 : 0, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(slot->ramp_mutex);
        const double block_s = static_cast<double>(sizes.out_size) / output_samplerate;
        slot->ramp_wait_s = std::max(0.0, tdelaydown) + std::max(0.0, tslewdown) + 2.0 * block_s + 0.25;
    }
    std::lock_guard<std::mutex> lock(slot->exchange_mutex);
    slot->open = std::move(open);
}

extern "C" void CloseChannel(int channel)
{
    ChannelSlot *slot = wdsp::channel_slot(channel);
    if (!slot)
        return;
    std::unique_ptr<OpenState> closing;
    {
        std::lock_guard<std::mutex> lock(slot->exchange_mutex);
        closing = std::move(slot->open);
    }
    slot->requested_state.store(0, std::memory_order_release);
    wdsp::set_silent(*slot, true);
}

// Returns the state asked for before. The ramps run in the exchange; a stop
// with dmode 1 waits (at most the ramp and two blocks, and a margin) until
// the exchange has given out the down-ramp.
extern "C" int SetChannelState(int channel, int state, int dmode)
{
    ChannelSlot *slot = wdsp::channel_slot(channel);
    if (!slot)
        return 0;
    const int before = slot->requested_state.exchange(state ? 1 : 0, std::memory_order_acq_rel);
    if (state == 0 && dmode != 0) {
        std::unique_lock<std::mutex> lock(slot->ramp_mutex);
        slot->ramp_done.wait_for(lock, std::chrono::duration<double>(slot->ramp_wait_s),
                                 [slot] { return slot->output_silent; });
    }
    return before;
}

extern "C" void fexchange0(int channel, double *in, double *out, int *error)
{
    ChannelSlot *slot = wdsp::channel_slot(channel);
    if (error)
        *error = 0;
    if (!slot || !in || !out) {
        if (error)
            *error = -1;
        return;
    }
    std::lock_guard<std::mutex> lock(slot->exchange_mutex);
    OpenState *open = slot->open.get();
    if (!open) {
        // Nothing to size the output by: the caller must not use it.
        if (error)
            *error = -1;
        return;
    }
    // A transmit block's size varies with where its resampler stands.
    int out_size = open->sizes.out_size;
    const bool want_run = slot->requested_state.load(std::memory_order_acquire) != 0;
    if (want_run)
        open->ramp.start();
    else
        open->ramp.stop();
    if (open->ramp.silent()) {
        if (open->tx)
            open->tx->silence(out);
        else
            std::memset(out, 0, sizeof(double) * 2 * static_cast<size_t>(out_size));
        open->running = false;
        wdsp::set_silent(*slot, true);
        return;
    }
    wdsp::set_silent(*slot, false);
    if (!open->running) {
        // A fresh start must not replay what the filters held at the stop.
        wdsp::clear_chain(*open);
        open->running = true;
    }
    if (open->rx) {
        wdsp::refresh_rx(*slot, *open);
        if (open->rx_blocks)
            open->rx_blocks->process(*open->rx, in, out);
        else
            open->rx->process(in, out);
    } else {
        out_size = open->tx->process(in, out);
    }
    if (!open->output_guard.pass(out, 2 * static_cast<size_t>(out_size)))
        wdsp::clear_chain(*open);
    if (open->ramp.phase() == wdsp::ChannelRamp::kRunning)
        return;  // unity gain: nothing to scale
    for (int k = 0; k < out_size; ++k) {
        const double gain = open->ramp.next();
        out[2 * k] *= gain;
        out[2 * k + 1] *= gain;
    }
    if (open->ramp.silent())
        wdsp::set_silent(*slot, true);  // the down-ramp ended in this block
}
