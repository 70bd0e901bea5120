// The engine's channel table: what OpenChannel builds, what the setters
// change and what fexchange0 runs. Parameters live in the table, not in the
// open chain, so they outlast CloseChannel.
#ifndef ORVEX_WDSP_CHANNEL_H
#define ORVEX_WDSP_CHANNEL_H

#include "wdsp/channel_ramp.h"
#include "wdsp/rx_block_buffer.h"
#include "wdsp/rx_chain.h"
#include "wdsp/rx_params.h"
#include "wdsp/stage_guard.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace wdsp {

constexpr int kMaxChannels = 32;

class TxPath;

struct OpenState {
    int type = 0;  // 0 receive, 1 transmit
    ChannelSizes sizes;
    ChannelRamp ramp;
    std::unique_ptr<RxChain> rx;
    // Only where the caller's block is not the DSP block's input.
    std::unique_ptr<RxBlockBuffer> rx_blocks;
    std::unique_ptr<TxPath> tx;
    unsigned seen_version = 0;
    RxParams snapshot;
    bool running = false;  // processing since the last start
    // The last check of what leaves the channel: a fault there clears the whole chain.
    StageGuard output_guard{"receive output"};

    OpenState();
    ~OpenState();
};

struct ChannelSlot {
    // Held by fexchange0, OpenChannel and CloseChannel: a close never frees a
    // chain that is running.
    std::mutex exchange_mutex;
    std::unique_ptr<OpenState> open;

    // Receive values; setters write them under the mutex and bump the version.
    std::mutex params_mutex;
    RxParams rx;
    std::atomic<unsigned> rx_version{1};

    // Run state asked for by SetChannelState, read at the start of a block.
    std::atomic<int> requested_state{0};

    // Whether the last exchange ended silent (its down-ramp out), for a stop
    // that waits for it; set by the exchange, open and close.
    std::mutex ramp_mutex;
    std::condition_variable ramp_done;
    bool output_silent = true;
    double ramp_wait_s = 0.0;  // longest a stop waits: the ramp, two blocks and a margin
};

// The slot of a channel number, or null when out of range.
ChannelSlot *channel_slot(int channel);

// Changes a receive value of a channel (open or not) from any thread.
template <typename Fn> void update_rx(int channel, Fn &&change)
{
    ChannelSlot *slot = channel_slot(channel);
    if (!slot)
        return;
    std::lock_guard<std::mutex> lock(slot->params_mutex);
    change(slot->rx);
    slot->rx_version.fetch_add(1, std::memory_order_release);
}

}  // namespace wdsp

#endif
