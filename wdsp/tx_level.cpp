/*
 * Tracks a signal's envelope sample by sample and derives a gain from it; the caller applies the
 * gain, then passes the finished block to check.
 */
#include "wdsp/tx_level.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

namespace {
// The added 1.0 keeps 0 ms finite, giving 0.632.
double smoothing(double rate, int ms) { return 1.0 - std::exp(-1.0 / (std::max(ms, 0) * 1e-3 * rate + 1.0)); }
}  // namespace

void TxLevel::configure(double rate, int attack_ms, int decay_ms, double max_gain_db, double target)
{
    attack_ = smoothing(rate, attack_ms);
    decay_ = smoothing(rate, decay_ms);
    max_gain_ = std::pow(10.0, max_gain_db / 20.0);
    target_ = target;
}

double TxLevel::gain(double magnitude)
{
    envelope_ += (magnitude > envelope_ ? attack_ : decay_) * (magnitude - envelope_);
    // Comparing the product first keeps a zero envelope out of the division.
    if (envelope_ * max_gain_ <= target_)
        return max_gain_;
    return target_ / envelope_;
}

void TxLevel::check(std::complex<float> *block, size_t count)
{
    if (!guard_.pass(block, count, envelope_))
        reset();
}

}  // namespace wdsp
