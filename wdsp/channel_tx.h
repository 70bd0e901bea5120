// Transmit side of a channel: stereo audio at the input rate to the DSP rate,
// the transmit chain, and its (Q, I) output to the output rate.
#ifndef ORVEX_WDSP_CHANNEL_TX_H
#define ORVEX_WDSP_CHANNEL_TX_H

#include "wdsp/common/rate_converter.h"
#include "wdsp/rx_chain.h"
#include "wdsp/tx_chain.h"

#include <vector>

namespace wdsp {

class TxPath {
public:
    TxPath(int channel, const ChannelSizes &sizes);
    // in: in_size (left, right) pairs; out: out_size (Q, I) pairs.
    void process(const double *in, double *out);
    void reset();

private:
    ChannelSizes sizes_;
    RateConverter to_dsp_, to_out_;
    TxChain chain_;
    std::vector<cfloat> in_buf_, dsp_buf_, out_buf_;
    std::vector<double> audio_, iq_;
};

}  // namespace wdsp

#endif
