// A receive channel whose caller's block is not the DSP block's span of
// input: the caller's in_size pairs at in_rate gather until they fill the
// DSP block's input (dsp_size x in_rate / dsp_rate pairs), the chain runs on
// each full one at the DSP rate in blocks of dsp_size, and its audio gathers
// until a call takes its in_size x out_rate / in_rate pairs. The audio starts
// with the least silence that keeps every call's pairs ready, so each call
// gives valid audio from the first one on.
#ifndef ORVEX_WDSP_RX_BLOCK_BUFFER_H
#define ORVEX_WDSP_RX_BLOCK_BUFFER_H

#include "wdsp/rx_chain.h"

#include <vector>

namespace wdsp {

class RxBlockBuffer {
public:
    // Whether the caller's block is the DSP block's input within a sample at
    // the DSP rate, as the program's own truncated sizes are: such a channel
    // runs its chain on the caller's block directly, with no added delay.
    static bool blocks_match(const ChannelSizes &caller);
    // The pairs one call gives: in_size x out_rate / in_rate, truncated.
    static int call_output(const ChannelSizes &caller);
    // The sizes the chain runs with: the DSP block and its spans of input and audio.
    static ChannelSizes chain_sizes(const ChannelSizes &caller);

    explicit RxBlockBuffer(const ChannelSizes &caller);

    // in: in_size (Q, I) pairs; out: call_output() (left, right) pairs.
    void process(RxChain &chain, const double *in, double *out);
    // Empties both sides and puts the lead of silence back.
    void reset();
    // Silent pairs the audio starts with (the delay the buffering adds).
    int lead() const { return lead_; }
    // Whether the sizes divide evenly, so nothing is ever dropped or padded.
    bool exact() const { return exact_; }
    // Audio pairs dropped (more made than taken) and padded with silence
    // (fewer made than asked), which only sizes that do not divide evenly cause.
    long dropped() const { return dropped_; }
    long padded() const { return padded_; }

private:
    int in_size_, block_in_, block_out_, call_out_;
    bool exact_;
    int lead_ = 0;
    std::vector<double> input_;  // (Q, I) pairs not yet run
    int input_pairs_ = 0;
    std::vector<double> audio_;  // (left, right) pairs not yet taken
    int audio_pairs_ = 0;
    long dropped_ = 0, padded_ = 0;
};

}  // namespace wdsp

#endif
