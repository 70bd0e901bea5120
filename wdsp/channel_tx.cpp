#include "wdsp/channel_tx.h"

namespace wdsp {

TxPath::TxPath(int channel, const ChannelSizes &sizes)
    : sizes_(sizes), to_dsp_(sizes.in_size, sizes.dsp_size), to_out_(sizes.dsp_size, sizes.out_size),
      chain_(sizes.dsp_rate, sizes.dsp_size, channel), in_buf_(sizes.in_size), dsp_buf_(sizes.dsp_size),
      out_buf_(sizes.out_size), audio_(2 * static_cast<size_t>(sizes.dsp_size)),
      iq_(2 * static_cast<size_t>(sizes.dsp_size))
{
}

void TxPath::process(const double *in, double *out)
{
    // Left and right ride as the two parts of one complex stream: the
    // converter's taps are real, so each is filtered on its own.
    for (int k = 0; k < sizes_.in_size; ++k)
        in_buf_[static_cast<size_t>(k)] = cfloat(static_cast<float>(in[2 * k]), static_cast<float>(in[2 * k + 1]));
    to_dsp_.process(in_buf_.data(), dsp_buf_.data());
    for (int k = 0; k < sizes_.dsp_size; ++k) {
        audio_[2 * static_cast<size_t>(k)] = dsp_buf_[static_cast<size_t>(k)].real();
        audio_[2 * static_cast<size_t>(k) + 1] = dsp_buf_[static_cast<size_t>(k)].imag();
    }
    chain_.process(audio_.data(), iq_.data(), sizes_.dsp_size);
    for (int k = 0; k < sizes_.dsp_size; ++k)
        dsp_buf_[static_cast<size_t>(k)] = cfloat(static_cast<float>(iq_[2 * static_cast<size_t>(k) + 1]),
                                                  static_cast<float>(iq_[2 * static_cast<size_t>(k)]));
    to_out_.process(dsp_buf_.data(), out_buf_.data());
    for (int k = 0; k < sizes_.out_size; ++k) {
        out[2 * k] = out_buf_[static_cast<size_t>(k)].imag();
        out[2 * k + 1] = out_buf_[static_cast<size_t>(k)].real();
    }
}

void TxPath::reset()
{
    to_dsp_.reset();
    to_out_.reset();
}

}  // namespace wdsp
