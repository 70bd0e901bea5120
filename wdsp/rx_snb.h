// Spectral noise blanker at the DSP rate: a sample whose power stands far
// above the running average (clicks a narrow filter would smear) is replaced
// by the last clean value, faded toward zero, for the impulse and a short hang.
#ifndef ORVEX_WDSP_RX_SNB_H
#define ORVEX_WDSP_RX_SNB_H

#include <complex>

namespace wdsp {

using cfloat = std::complex<float>;

class SpectralBlanker {
public:
    explicit SpectralBlanker(int rate);
    void process(cfloat *samples, int count);
    void reset();

private:
    float average_coef_;
    int hang_samples_;
    float average_ = 0.0f;
    int hang_left_ = 0;
    cfloat last_clean_;
};

}  // namespace wdsp

#endif
