// Transmit side of a channel: stereo audio at the input rate to the DSP rate,
// the transmit chain, and its (Q, I) output to the output rate. The output
// follows the input exactly over time: after k blocks it has given
// ceil(k x in_size x out_rate / in_rate) pairs, so a block gives one pair
// more or less than another where the rates do not divide.
#ifndef ORVEX_WDSP_CHANNEL_TX_H
#define ORVEX_WDSP_CHANNEL_TX_H

#include "wdsp/common/rate_converter.h"
#include "wdsp/stage_guard.h"
#include "wdsp/rx_chain.h"
#include "wdsp/tx_chain.h"

#include <vector>

namespace wdsp {

class TxPath {
public:
    TxPath(int channel, const ChannelSizes &sizes);
    // in: in_size (left, right) pairs; out: room for out_size (Q, I) pairs.
    // Returns the pairs written.
    int process(const double *in, double *out);
    // A silent block: zeros its pairs in out and returns their count.
    int silence(double *out);
    void reset();

private:
    ChannelSizes sizes_;
    RateConverter to_dsp_, to_out_;
    TxChain chain_;
    std::vector<cfloat> in_buf_, dsp_buf_, out_buf_;
    std::vector<double> audio_, iq_;
    StageGuard input_guard_{"transmit input"};
};

}  // namespace wdsp

#endif
