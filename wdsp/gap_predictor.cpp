/*
 * Each pushed sample lands in a ring; start() fits prediction coefficients to the whole ring and
 * loads the recent samples, and next() then extends the signal from its own earlier outputs. Call
 * start() before each run of next(), since next() never reads the ring. Until then, or after
 * reset(), the order is zero and next() returns zero.
 */
#include "wdsp/gap_predictor.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

GapPredictor::GapPredictor(int expected_gap)
    : history_(kHistory), f_(kHistory), b_(kHistory), a_(kOrder + 1), a_prev_(kOrder + 1), state_(kOrder),
      expected_gap_(std::max(expected_gap, 1))
{
}

void GapPredictor::reset()
{
    std::fill(history_.begin(), history_.end(), std::complex<double>());
    std::fill(state_.begin(), state_.end(), std::complex<double>());
    std::fill(a_.begin(), a_.end(), std::complex<double>());
    pos_ = 0;
    order_ = 0;
    predicted_ = 0;
    fade_ = 1.0;
}

void GapPredictor::push(std::complex<double> x)
{
    // pos_ is the oldest sample's slot, so reading from it gives time order.
    history_[pos_] = x;
    if (++pos_ == history_.size())
        pos_ = 0;
}

void GapPredictor::start()
{
    const int n = kHistory;
    for (int k = 0; k < n; ++k)
        f_[static_cast<size_t>(k)] = b_[static_cast<size_t>(k)] = history_[(pos_ + static_cast<size_t>(k)) % history_.size()];
    std::fill(a_.begin(), a_.end(), std::complex<double>());
    a_[0] = 1.0;
    order_ = 0;
    double energy = 0.0;
    for (int k = 0; k < n; ++k)
        energy += std::norm(f_[static_cast<size_t>(k)]);
    // A silent history keeps order 0, so the prediction is silence.
    if (energy > 0.0) {
        for (int m = 1; m <= kOrder; ++m) {
            std::complex<double> num = 0.0;
            double den = 0.0;
            for (int k = m; k < n; ++k) {
                num += f_[static_cast<size_t>(k)] * std::conj(b_[static_cast<size_t>(k - 1)]);
                den += std::norm(f_[static_cast<size_t>(k)]) + std::norm(b_[static_cast<size_t>(k - 1)]);
            }
            // Stops once the residual is negligible, before a division by almost zero. A constant
            // input gives reflection -1 at m = 1, leaves no residual, and stops at order 1 with
            // a_[1] = -1, which repeats the last sample.
            if (den <= 1e-30 * energy)
                break;
            const std::complex<double> reflection = -2.0 * num / den;
            std::copy(a_.begin(), a_.end(), a_prev_.begin());
            // Needs the copy because it reads the old coefficients from both ends.
            for (int i = 1; i <= m; ++i)
                a_[static_cast<size_t>(i)] = a_prev_[static_cast<size_t>(i)] + reflection * std::conj(a_prev_[static_cast<size_t>(m - i)]);
            // Backwards, so each step reads the previous order's values.
            for (int k = n - 1; k >= m; --k) {
                const std::complex<double> fk = f_[static_cast<size_t>(k)];
                f_[static_cast<size_t>(k)] = fk + reflection * b_[static_cast<size_t>(k - 1)];
                b_[static_cast<size_t>(k)] = b_[static_cast<size_t>(k - 1)] + std::conj(reflection) * fk;
            }
            order_ = m;
        }
    }
    // state_[i] is the value i + 1 samples back.
    for (int i = 0; i < kOrder; ++i)
        state_[static_cast<size_t>(i)] = history_[(pos_ + history_.size() - 1 - static_cast<size_t>(i)) % history_.size()];
    predicted_ = 0;
    fade_ = 1.0;
}

std::complex<double> GapPredictor::next()
{
    std::complex<double> y = 0.0;
    for (int i = 1; i <= order_; ++i)
        y -= a_[static_cast<size_t>(i)] * state_[static_cast<size_t>(i - 1)];
    std::move_backward(state_.begin(), state_.end() - 1, state_.end());
    // The unfaded value is fed back, so the fade does not compound through the recursion.
    state_[0] = y;
    // Past the expected gap the model is trusted less and less.
    if (++predicted_ > expected_gap_)
        fade_ *= 0.98;
    return fade_ * y;
}

}  // namespace wdsp
