// Look-ahead AGC on the complex pass-band signal. The envelope is the peak of
// a window as long as the attack time, so the gain is already down when a
// peak leaves the delay line; it holds for the hang time (when the level is
// above the hang threshold) and then decays. Modes 1..4 run it, mode 0 is a
// fixed gain.
#ifndef ORVEX_WDSP_RX_AGC_H
#define ORVEX_WDSP_RX_AGC_H

#include "wdsp/stage_guard.h"

#include <array>
#include <complex>
#include <vector>

namespace wdsp {

using cdouble = std::complex<double>;

struct AgcSettings {
    int mode = 3;
    int attack_ms = 2;
    int hang_ms = 0;
    int decay_ms = 250;
    int hang_threshold = 100;  // 0..100 of the range below top
    int slope = 35;            // output rise across the range, tenths of a dB
    double top_db = 80.0;      // largest gain
};

class Agc {
public:
    static constexpr float kTarget = 1.0f;        // output peak level: full scale
    static constexpr float kFixedGainDb = 60.0f;  // gain with the AGC off
    static constexpr int kMaxAttackMs = 50;

    explicit Agc(int rate);
    void configure(const AgcSettings &settings);
    // gains, when given, receives the gain applied to each sample.
    void process(cdouble *samples, int count, float *gains = nullptr);
    // A new signal path begins with `samples`: what the delay line holds
    // came through the old one, so the line starts again with the new
    // samples (the first window of them plays twice, under the caller's
    // fade-in), and the envelope is never below their peak.
    void restart_on(const cdouble *samples, int count);
    void reset();
    float gain_db() const;

private:
    // The window's peak, sample by sample, without a search: the stream is
    // cut into pieces a window long. A window ends in the piece in hand and
    // starts in the one before (or is exactly one piece), so its peak is the
    // larger of the running peak of the piece in hand and the peak of the
    // last piece from the window's start on, made once when that piece was
    // complete.
    struct PeakPieces {
        int offset = 0;        // of the next sample in the piece in hand
        float rising = 0.0f;   // peak of the piece in hand so far
    };
    struct Slope {
        int countdown = 0;
        float term = 1.0f;
    };
    float target_gain(float envelope, Slope &slope) const;
    // Replaces magnitudes[0..count) by the peaks of the windows they end.
    void window_peaks(float *magnitudes, int count, PeakPieces &pieces);
    void warm_up();
    void process_fixed(cdouble *samples, int count, float *gains);
    void process_adaptive(cdouble *samples, int count, float *gains);

    int rate_;
    AgcSettings settings_;
    // A ring of exactly a window (the first window_ of its room): the
    // oldest sample, at write_, leaves as the newest takes its place, so a
    // block goes through no more of it than the window.
    std::vector<cdouble> delay_;
    // The piece in hand's magnitudes, and the last piece's peaks from each
    // sample on, a window's length and one zero more (the peak of nothing).
    std::vector<float> piece_, suffix_peak_;
    PeakPieces pieces_;
    bool warm_ = false;  // the window peaks follow the input (they do not while the AGC is off)
    int window_ = 1;
    int write_ = 0;
    float envelope_ = 0.0f;
    float attack_coef_ = 0.0f, decay_coef_ = 0.0f;
    int hang_samples_ = 0, hang_left_ = 0;
    float hang_level_ = 0.0f;
    float max_gain_ = 1.0f;
    float fixed_gain_ = 1.0f;
    float exponent_ = 1.0f;  // gain = kTarget * envelope^exponent / envelope
    float gain_ = 1.0f;
    static constexpr int kSlopeRefresh = 16;
    Slope slope_;
    static constexpr int kChunk = 256;
    std::array<float, kChunk> magnitude_{};  // of the samples in hand
    std::array<float, kChunk> gain_scratch_{};  // their gains, when the caller takes none
    StageGuard guard_{"AGC"};
};

}  // namespace wdsp

#endif
