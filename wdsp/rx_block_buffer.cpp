#include "wdsp/rx_block_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace wdsp {

namespace {

// Calls worked through to find the lead: one whole period of the pattern of
// full blocks when the sizes divide evenly, and bounded when they do not.
constexpr int64_t kMaxSimulatedCalls = int64_t{1} << 16;

}  // namespace

bool RxBlockBuffer::blocks_match(const ChannelSizes &caller)
{
    const int64_t span = int64_t{caller.dsp_size} * caller.in_rate;
    const int64_t given = int64_t{caller.in_size} * caller.dsp_rate;
    return std::llabs(span - given) < caller.in_rate;
}

int RxBlockBuffer::call_output(const ChannelSizes &caller)
{
    return static_cast<int>(std::max<int64_t>(1, int64_t{caller.in_size} * caller.out_rate / caller.in_rate));
}

ChannelSizes RxBlockBuffer::chain_sizes(const ChannelSizes &caller)
{
    ChannelSizes chain = caller;
    const int64_t span = (int64_t{caller.dsp_size} * caller.in_rate + caller.dsp_rate / 2) / caller.dsp_rate;
    chain.in_size = static_cast<int>(std::clamp<int64_t>(span, 1, INT32_MAX));
    chain.out_size = static_cast<int>(std::max<int64_t>(1, int64_t{caller.dsp_size} * caller.out_rate / caller.dsp_rate));
    return chain;
}

RxBlockBuffer::RxBlockBuffer(const ChannelSizes &caller)
    : in_size_(caller.in_size), call_out_(call_output(caller)),
      exact_(int64_t{caller.dsp_size} * caller.in_rate % caller.dsp_rate == 0
             && int64_t{caller.dsp_size} * caller.out_rate % caller.dsp_rate == 0
             && int64_t{caller.in_size} * caller.out_rate % caller.in_rate == 0)
{
    const ChannelSizes chain = chain_sizes(caller);
    block_in_ = chain.in_size;
    block_out_ = chain.out_size;
    // Call k has run floor(k x in_size / block_in) blocks before it takes its
    // pairs; the lead is the largest shortfall over a period of that pattern,
    // the room the largest store that follows from it.
    const int64_t period = std::min(int64_t{block_in_} / std::gcd(int64_t{in_size_}, int64_t{block_in_}),
                                    kMaxSimulatedCalls);
    int64_t shortfall = 0, store = 0;
    for (int64_t k = 1; k <= period; ++k) {
        const int64_t made = k * in_size_ / block_in_ * block_out_;
        shortfall = std::max(shortfall, k * call_out_ - made);
        store = std::max(store, made - (k - 1) * call_out_);
    }
    lead_ = static_cast<int>(shortfall);
    // A block and a call's worth of slack for sizes that drift apart.
    const int64_t room = lead_ + store + block_out_ + call_out_;
    input_.assign(2 * (static_cast<size_t>(block_in_) + static_cast<size_t>(in_size_)), 0.0);
    audio_.assign(2 * static_cast<size_t>(room), 0.0);
    reset();
}

void RxBlockBuffer::reset()
{
    input_pairs_ = 0;
    audio_pairs_ = lead_;
    std::fill(audio_.begin(), audio_.begin() + 2 * lead_, 0.0);
}

void RxBlockBuffer::process(RxChain &chain, const double *in, double *out)
{
    std::copy(in, in + 2 * in_size_, input_.begin() + 2 * input_pairs_);
    input_pairs_ += in_size_;
    const int room = static_cast<int>(audio_.size() / 2);
    int used = 0;
    for (; input_pairs_ - used >= block_in_; used += block_in_) {
        if (audio_pairs_ + block_out_ > room) {
            const int drop = audio_pairs_ + block_out_ - room;
            std::copy(audio_.begin() + 2 * drop, audio_.begin() + 2 * audio_pairs_, audio_.begin());
            audio_pairs_ -= drop;
            dropped_ += drop;
        }
        chain.process(input_.data() + 2 * used, audio_.data() + 2 * audio_pairs_);
        audio_pairs_ += block_out_;
    }
    std::copy(input_.begin() + 2 * used, input_.begin() + 2 * input_pairs_, input_.begin());
    input_pairs_ -= used;

    const int given = std::min(call_out_, audio_pairs_);
    std::copy(audio_.begin(), audio_.begin() + 2 * given, out);
    std::fill(out + 2 * given, out + 2 * call_out_, 0.0);
    padded_ += call_out_ - given;
    std::copy(audio_.begin() + 2 * given, audio_.begin() + 2 * audio_pairs_, audio_.begin());
    audio_pairs_ -= given;
}

}  // namespace wdsp
