#include "wdsp/rx_snb.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

namespace {

constexpr float kThresholdPower = 100.0f;  // 20 dB over the average
constexpr float kFade = 0.9f;

}  // namespace

SpectralBlanker::SpectralBlanker(int rate)
    : average_coef_(1.0f - std::exp(-1.0f / (0.05f * static_cast<float>(std::max(rate, 1))))),
      hang_samples_(std::max(1, rate / 10000))
{
}

void SpectralBlanker::process(cfloat *samples, int count)
{
    for (int n = 0; n < count; ++n) {
        const float power = std::norm(samples[n]);
        if (average_ <= 0.0f)
            average_ = power;
        const bool impulse = power > kThresholdPower * average_;
        if (impulse)
            hang_left_ = hang_samples_;
        // An impulse feeds the average only up to the threshold, so a run of
        // them cannot lift it, nor a quiet start lock the blanker shut.
        average_ += average_coef_ * (std::min(power, kThresholdPower * average_) - average_);
        if (hang_left_ > 0) {
            --hang_left_;
            last_clean_ *= kFade;
            samples[n] = last_clean_;
            continue;
        }
        last_clean_ = samples[n];
    }
}

void SpectralBlanker::reset()
{
    average_ = 0.0f;
    hang_left_ = 0;
    last_clean_ = cfloat();
}

}  // namespace wdsp
