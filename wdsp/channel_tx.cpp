#include "wdsp/channel_tx.h"

#include <algorithm>

namespace wdsp {

TxPath::TxPath(int channel, const ChannelSizes &sizes)
    : sizes_(sizes), to_dsp_(sizes.in_size, sizes.dsp_size), to_out_(RateRatio{int64_t{sizes.in_size} * sizes.out_rate, int64_t{sizes.in_rate} * sizes.dsp_size},
              sizes.dsp_size),
      chain_(sizes.dsp_rate, sizes.dsp_size, channel), in_buf_(sizes.in_size), dsp_buf_(sizes.dsp_size),
      out_buf_(static_cast<size_t>(to_out_.max_out())), audio_(2 * static_cast<size_t>(sizes.dsp_size)),
      iq_(2 * static_cast<size_t>(sizes.dsp_size))
{
}

int TxPath::process(const double *in, double *out)
{
    // Left and right ride as the two parts of one complex stream: the
    // converter's taps are real, so each is filtered on its own.
    for (int k = 0; k < sizes_.in_size; ++k)
        in_buf_[static_cast<size_t>(k)] = cfloat(static_cast<float>(in[2 * k]), static_cast<float>(in[2 * k + 1]));
    // Checked in single precision: a value too large for it is no sound either.
    input_guard_.pass(in_buf_.data(), in_buf_.size());
    to_dsp_.process(in_buf_.data(), dsp_buf_.data());
    for (int k = 0; k < sizes_.dsp_size; ++k) {
        audio_[2 * static_cast<size_t>(k)] = dsp_buf_[static_cast<size_t>(k)].real();
        audio_[2 * static_cast<size_t>(k) + 1] = dsp_buf_[static_cast<size_t>(k)].imag();
    }
    chain_.process(audio_.data(), iq_.data(), sizes_.dsp_size);
    for (int k = 0; k < sizes_.dsp_size; ++k)
        dsp_buf_[static_cast<size_t>(k)] = cfloat(static_cast<float>(iq_[2 * static_cast<size_t>(k) + 1]),
                                                  static_cast<float>(iq_[2 * static_cast<size_t>(k)]));
    const int produced = to_out_.process(dsp_buf_.data(), sizes_.dsp_size, out_buf_.data());
    for (int k = 0; k < produced; ++k) {
        out[2 * k] = out_buf_[static_cast<size_t>(k)].imag();
        out[2 * k + 1] = out_buf_[static_cast<size_t>(k)].real();
    }
    return produced;
}

int TxPath::silence(double *out)
{
    const int produced = to_out_.skip(sizes_.dsp_size);
    std::fill(out, out + 2 * static_cast<size_t>(produced), 0.0);
    return produced;
}

void TxPath::reset()
{
    to_dsp_.reset();
    to_out_.reset();
    chain_.reset();
}

}  // namespace wdsp
