// Demodulators of the receive chain, each turning the complex pass-band
// signal into audio at the DSP rate.
#ifndef ORVEX_WDSP_RX_DEMOD_H
#define ORVEX_WDSP_RX_DEMOD_H

#include <cmath>
#include <complex>
#include <liquid/liquid.h>

namespace wdsp {

using cfloat = std::complex<float>;

// One-pole DC blocker, corner at a few hertz.
class DcBlocker {
public:
    explicit DcBlocker(int rate, float corner_hz = 10.0f);
    float step(float x);
    void reset() { x1_ = y1_ = 0.0f; }

private:
    float pole_;
    float x1_ = 0.0f, y1_ = 0.0f;
};

// Follows the carrier's level (the mean of the detected envelope, two
// 25 ms low-pass stages, so audio ripple stays out of it), so AM audio is its
// modulation relative to the carrier: the same loudness for a weak or a
// strong station, AGC on or off.
class CarrierLevel {
public:
    explicit CarrierLevel(int rate);
    // Scale that turns the detected audio of this carrier into output audio.
    float step(float envelope);
    void reset() { stage1_ = level_ = 0.0f; }

    // Output peak of 100 % modulation, 1.2 dB below full scale.
    static constexpr float kFullModulation = 0.87f;

private:
    float coef_;
    float stage1_ = 0.0f, level_ = 0.0f;
};

// Envelope detector.
class AmDemod {
public:
    explicit AmDemod(int rate) : dc_(rate), carrier_(rate) {}
    float step(cfloat z)
    {
        const float envelope = std::sqrt(std::norm(z));
        return carrier_.step(envelope) * dc_.step(envelope);
    }
    void reset()
    {
        dc_.reset();
        carrier_.reset();
    }

private:
    DcBlocker dc_;
    CarrierLevel carrier_;
};

// Synchronous AM: a PLL locks on the carrier and the in-phase part of the
// de-rotated signal is the audio, relative to the carrier as in AM.
// Single-sideband reception (the band-pass keeps one side) gives half the
// level, so `single_sideband` doubles it.
class SamDemod {
public:
    explicit SamDemod(int rate);
    ~SamDemod();
    SamDemod(const SamDemod &) = delete;
    SamDemod &operator=(const SamDemod &) = delete;
    cfloat step(cfloat z);  // real: audio; imaginary: quadrature part
    void set_single_sideband(bool single) { scale_ = single ? 2.0f : 1.0f; }
    void reset();

private:
    nco_crcf pll_;
    DcBlocker dc_i_, dc_q_;
    CarrierLevel carrier_;
    float scale_ = 1.0f;
};

// First-order de-emphasis (1 + s/zero) / (1 + s/pole) by the bilinear
// transform, scaled to unity at `unity_hz`; a zero of 0 means none.
struct Deemphasis {
    double pole_hz, zero_hz, unity_hz;
};

// FM discriminator with de-emphasis; full deviation gives an amplitude of 1
// at the de-emphasis' unity frequency.
class FmDemod {
public:
    FmDemod(int rate, float deviation_hz, const Deemphasis &deemphasis);
    ~FmDemod();
    FmDemod(const FmDemod &) = delete;
    FmDemod &operator=(const FmDemod &) = delete;
    void set_deviation(float deviation_hz);
    float step(cfloat z);
    float last_raw() const { return raw_; }  // before de-emphasis, for the squelch
    void reset();

private:
    int rate_;
    float created_deviation_;
    freqdem demod_;
    float scale_ = 1.0f;
    float b0_ = 1.0f, b1_ = 0.0f, a1_ = 0.0f;
    float x1_ = 0.0f, y1_ = 0.0f;
    float raw_ = 0.0f;
};

}  // namespace wdsp

#endif
