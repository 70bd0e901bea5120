#include "wdsp/common/rate_converter.h"

#include <algorithm>
#include <numeric>

namespace wdsp {

namespace {

constexpr float kStopBandDb = 110.0f;

}  // namespace

RateConverter::RateConverter(int in_count, int out_count)
    : in_count_(std::max(in_count, 1)), out_count_(std::max(out_count, 1))
{
    if (in_count_ == out_count_)
        return;
    const int g = std::gcd(in_count_, out_count_);
    interp_ = out_count_ / g;
    decim_ = in_count_ / g;
    const int widest = std::max(interp_, decim_);
    // Kaiser length for the stop band over a transition of 0.2 of the lower rate.
    const float transition = 0.2f / static_cast<float>(widest);
    int length = static_cast<int>((kStopBandDb - 7.95f) / (14.36f * transition)) + 1;
    taps_per_phase_ = std::max(4, (length + interp_ - 1) / interp_);
    length = taps_per_phase_ * interp_;
    std::vector<float> proto(static_cast<size_t>(length));
    liquid_firdes_kaiser(static_cast<unsigned>(length), 0.5f / static_cast<float>(widest),
                         kStopBandDb, 0.0f, proto.data());
    const float sum = std::accumulate(proto.begin(), proto.end(), 0.0f);
    for (float &h : proto)
        h *= static_cast<float>(interp_) / sum;
    std::vector<float> phase(static_cast<size_t>(taps_per_phase_));
    for (int p = 0; p < interp_; ++p) {
        // Reversed so the window runs oldest to newest.
        for (int j = 0; j < taps_per_phase_; ++j)
            phase[static_cast<size_t>(j)] = proto[static_cast<size_t>(p + (taps_per_phase_ - 1 - j) * interp_)];
        phases_.push_back(dotprod_crcf_create(phase.data(), static_cast<unsigned>(taps_per_phase_)));
    }
    buffer_.assign(static_cast<size_t>(taps_per_phase_ - 1 + in_count_), cfloat());
}

RateConverter::~RateConverter()
{
    for (dotprod_crcf q : phases_)
        dotprod_crcf_destroy(q);
}

void RateConverter::process(const cfloat *in, cfloat *out)
{
    if (phases_.empty()) {
        std::copy(in, in + in_count_, out);
        return;
    }
    const int history = taps_per_phase_ - 1;
    std::copy(in, in + in_count_, buffer_.begin() + history);
    for (int n = 0; n < out_count_; ++n) {
        const long position = static_cast<long>(n) * decim_;
        const int index = static_cast<int>(position / interp_);
        const int phase = static_cast<int>(position % interp_);
        dotprod_crcf_execute(phases_[static_cast<size_t>(phase)], &buffer_[static_cast<size_t>(index)], &out[n]);
    }
    std::copy(buffer_.end() - history, buffer_.end(), buffer_.begin());
}

void RateConverter::reset()
{
    std::fill(buffer_.begin(), buffer_.end(), cfloat());
}

}  // namespace wdsp
