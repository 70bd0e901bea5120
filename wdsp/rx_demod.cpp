/*
 * Recovers audio one sample at a time, carrying state between calls so that blocks join without a
 * seam. The synchronous path turns each sample back by a phase-locked loop's estimate of the
 * carrier, then passes both parts through their own DC blockers. The FM path scales the
 * discriminator's output and filters it with coefficients fixed by the constructor. Resets clear
 * signal history but keep gains and coefficients.
 */
#include "wdsp/rx_demod.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

DcBlocker::DcBlocker(int rate, double corner_hz)
    : pole_(1.0 - 2.0 * M_PI * corner_hz / std::max(rate, 1)),
      settling_pole_(1.0 - 2.0 * M_PI * 10.0 * corner_hz / std::max(rate, 1)),
      settling_(std::max(rate, 1) / 50), settling_left_(settling_)
{
}

double DcBlocker::step(double x)
{
    // Taking the first sample as its own predecessor makes the difference below zero, so the
    // output after a reset starts at 0.
    if (!primed_) {
        x1_ = x;
        primed_ = true;
    }
    double pole = pole_;
    if (settling_left_ > 0) {
        --settling_left_;
        pole = settling_pole_;
    }
    const double y = x - x1_ + pole * y1_;
    x1_ = x;
    y1_ = y;
    return y;
}

SamDemod::SamDemod(int rate)
    : pll_(nco_crcf_create(LIQUID_VCO)), dc_i_(rate), dc_q_(rate)
{
    // About 30 Hz of loop bandwidth whatever the rate.
    nco_crcf_pll_set_bandwidth(pll_, 2.0f * static_cast<float>(M_PI) * 30.0f / static_cast<float>(std::max(rate, 1)));
}

SamDemod::~SamDemod()
{
    nco_crcf_destroy(pll_);
}

cdouble SamDemod::step(cdouble z)
{
    // A zero sample has no phase to start from, so priming waits for the first non-zero one.
    if (!primed_ && std::norm(z) > 0.0) {
        nco_crcf_set_phase(pll_, static_cast<float>(std::arg(z)));
        primed_ = true;
    }
    cfloat d;
    nco_crcf_mix_down(pll_, cfloat(z), &d);
    const float magnitude = std::abs(d);
    // Normalised phase error keeps the loop gain independent of the level.
    const float error = magnitude > 0.0f ? d.imag() / magnitude : 0.0f;
    nco_crcf_pll_step(pll_, error);
    nco_crcf_step(pll_);
    return cdouble(scale_ * dc_i_.step(d.real()), scale_ * dc_q_.step(d.imag()));
}

void SamDemod::reset()
{
    nco_crcf_reset(pll_);
    primed_ = false;
    dc_i_.reset();
    dc_q_.reset();
}

// The initialisers run in declaration order, each using the one before. At a rate of 48000, a
// deviation of 75000 Hz is held to 24000, and set_deviation(75000) then makes scale_ 0.32.
FmDemod::FmDemod(int rate, float deviation_hz, const Deemphasis &deemphasis)
    : rate_(std::max(rate, 1)),
      created_deviation_(std::clamp(deviation_hz, 1e-4f * static_cast<float>(rate_), 0.5f * static_cast<float>(rate_))),
      demod_(freqdem_create(created_deviation_ / static_cast<float>(rate_)))
{
    const double k = 2.0 * rate_;
    const double wp = 2.0 * M_PI * deemphasis.pole_hz;
    const double wz = 2.0 * M_PI * deemphasis.zero_hz;
    const double w = 2.0 * M_PI * deemphasis.unity_hz;
    // |H| at the unity frequency of the analogue prototype.
    const double at_unity = (wz > 0.0 ? std::hypot(1.0, w / wz) : 1.0) / std::hypot(1.0, w / wp);
    const double g = 1.0 / at_unity;
    const double a0 = 1.0 + k / wp;
    // Without a zero the numerator is just 1, which the bilinear transform spreads equally over
    // b0_ and b1_.
    const double zk = wz > 0.0 ? k / wz : 0.0;
    b0_ = static_cast<float>(g * (1.0 + zk) / a0);
    b1_ = static_cast<float>(g * (1.0 - zk) / a0);
    a1_ = static_cast<float>((1.0 - k / wp) / a0);
}

FmDemod::~FmDemod()
{
    freqdem_destroy(demod_);
}

void FmDemod::set_deviation(float deviation_hz)
{
    // freqdem has no setter for its index; the new deviation scales its output.
    if (deviation_hz > 0.0f)
        scale_ = created_deviation_ / deviation_hz;
}

float FmDemod::step(cdouble z)
{
    float y;
    freqdem_demodulate(demod_, cfloat(z), &y);
    raw_ = scale_ * y;
    const float out = b0_ * raw_ + b1_ * x1_ - a1_ * y1_;
    x1_ = raw_;
    y1_ = out;
    return out;
}

void FmDemod::reset()
{
    freqdem_reset(demod_);
    x1_ = y1_ = 0.0f;
    raw_ = 0.0f;
}

}  // namespace wdsp
