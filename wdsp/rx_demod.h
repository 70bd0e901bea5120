// Demodulators of the receive chain, each turning the complex pass-band
// signal into audio at the DSP rate.
#ifndef ORVEX_WDSP_RX_DEMOD_H
#define ORVEX_WDSP_RX_DEMOD_H

#include <cmath>
#include <complex>
#include <liquid/liquid.h>

namespace wdsp {

using cfloat = std::complex<float>;
using cdouble = std::complex<double>;

// One-pole DC blocker, corner at a few hertz; in double, as the AM audio
// rides on a carrier far above it. After a reset its first sample is taken
// as the level it had blocked all along, and for its first 20 ms the corner
// is ten times higher: a carrier, or a signal whose level the first sample
// does not tell (SAM on a carrier it cannot lock to), does not come out as a
// step that dies away over tens of milliseconds at up to twice the signal.
class DcBlocker {
public:
    explicit DcBlocker(int rate, double corner_hz = 10.0);
    double step(double x);
    void reset()
    {
        x1_ = y1_ = 0.0;
        primed_ = false;
        settling_left_ = settling_;
    }

private:
    double pole_, settling_pole_;
    int settling_, settling_left_;
    double x1_ = 0.0, y1_ = 0.0;
    bool primed_ = false;
};

// AM and SAM audio is the detected modulation times the chain's gain (the
// AGC's, or its fixed gain with the AGC off) and this detector gain, so the
// panel gain and the AGC scale it as they scale every other mode. 12.8 dB
// puts a -40 dBFS carrier, 50 % modulated, at -10.2 dBFS through a panel
// gain of 0.02 with the AGC off: the loudness callers of this engine's
// interface get from the library it stands in for.
constexpr double kAmDetectorGain = 4.37;

// Envelope detector.
class AmDemod {
public:
    explicit AmDemod(int rate) : dc_(rate) {}
    double step(cdouble z) { return kAmDetectorGain * dc_.step(std::sqrt(std::norm(z))); }
    void reset() { dc_.reset(); }

private:
    DcBlocker dc_;
};

// Synchronous AM: a PLL locks on the carrier and the in-phase part of the
// de-rotated signal is the audio, at the level AM gives.
// Single-sideband reception (the band-pass keeps one side) gives half the
// level, so `single_sideband` doubles it.
class SamDemod {
public:
    explicit SamDemod(int rate);
    ~SamDemod();
    SamDemod(const SamDemod &) = delete;
    SamDemod &operator=(const SamDemod &) = delete;
    cdouble step(cdouble z);  // real: audio; imaginary: quadrature part
    void set_single_sideband(bool single) { scale_ = (single ? 2.0 : 1.0) * kAmDetectorGain; }
    void reset();

private:
    nco_crcf pll_;
    DcBlocker dc_i_, dc_q_;
    double scale_ = kAmDetectorGain;
    // After a reset the loop starts on the carrier's phase: pulled in from
    // anywhere else, the in-phase part would rise by up to twice the carrier
    // while the DC blocker lets it through.
    bool primed_ = false;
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
    float step(cdouble z);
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
