#include "wdsp/rx_chain.h"

#include "wdsp/common/pair_swap.h"
#include "wdsp/rx_filter_design.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

namespace {

// Narrow FM undoes the transmitter's 300 Hz .. 3 kHz pre-emphasis (flat end
// to end, unity at 1 kHz); broadcast FM has the 50 us curve.
constexpr Deemphasis kNbfmDeemphasis{300.0, 3000.0, 1000.0};
constexpr Deemphasis kWfmDeemphasis{1.0e6 / (2.0 * M_PI * 50.0), 0.0, 0.0};
constexpr double kFmAudioHz = 3000.0;
constexpr double kWfmAudioHz = 15000.0;
constexpr double kCarrierMarginHz = 50.0;    // keeps the AM carrier in a one-sided pass-band
constexpr float kFmSquelchScale = 0.35f;     // discriminator noise that closes at threshold 0
// The fade-in after a mode change: what it costs of the new mode's audio.
constexpr double kPathFadeSeconds = 0.005;

bool is_fm(int mode) { return mode == kModeFm || mode == kModeWfm; }
bool is_am(int mode) { return mode == kModeAm || mode == kModeSam; }

bool nr2_before_agc(const RxParams &p) { return p.emnr_run && p.emnr_position == 0 && !is_am(p.mode) && !is_fm(p.mode); }

bool nr2_values_differ(const RxParams &a, const RxParams &b)
{
    return a.emnr_position != b.emnr_position || a.emnr_gain_method != b.emnr_gain_method
           || a.emnr_npe_method != b.emnr_npe_method || a.emnr_ae_run != b.emnr_ae_run
           || a.emnr_zeta_thresh != b.emnr_zeta_thresh || a.emnr_t2 != b.emnr_t2;
}

}  // namespace

RxChain::RxChain(const ChannelSizes &sizes)
    : sizes_(sizes), shift_(sizes.in_rate), to_dsp_(sizes.in_size, sizes.dsp_size),
      to_audio_(sizes.dsp_size, sizes.out_size), generator_(sizes.dsp_rate), snb_(sizes.in_rate),
      bandpass_(sizes.dsp_size), audio_filter_(sizes.dsp_size), equalizer_(sizes.out_size),
      min_phase_(sizes.dsp_size),
      nr2_pre_(sizes.dsp_rate), nr2_post_(sizes.out_rate), agc_(sizes.dsp_rate), am_(sizes.dsp_rate),
      sam_(sizes.dsp_rate), fm_(sizes.dsp_rate, 5000.0f, kNbfmDeemphasis),
      wfm_(sizes.dsp_rate, 75000.0f, kWfmDeemphasis), anf_(LeakyLms::kError, "ANF"), anr_(LeakyLms::kPrediction, "NR"),
      in_buf_(sizes.in_size), dsp_buf_(sizes.dsp_size), out_buf_(sizes.out_size), taps_(sizes.dsp_size),
      eq_taps_(sizes.out_size), nr_buf_(sizes.out_size), real_buf_(sizes.out_size),
      design_scratch_(std::max(sizes.dsp_size, sizes.out_size) + 1), agc_gain_(sizes.dsp_size, 1.0f),
      gain_line_(static_cast<size_t>(nr2_post_.delay()), 1.0f)
{
    anf_.configure(64, 16, 0.0016, 0.1);
    path_fade_.configure(sizes.out_rate, 0.0, kPathFadeSeconds, 0.0, 0.0);
    apply(params_);
}

void RxChain::apply(const RxParams &p)
{
    const RxParams old = params_;
    params_ = p;
    const bool first = first_apply_;
    first_apply_ = false;

    if (first || p.shift_freq != old.shift_freq)
        shift_.set_shift(p.shift_freq);
    if (first || p.mode != old.mode || p.passband_low != old.passband_low || p.passband_high != old.passband_high
        || p.am_dsb_mode != old.am_dsb_mode || p.nc != old.nc || p.mp != old.mp)
        design_passband();
    if (first || p.mode != old.mode) {
        if (is_fm(p.mode)) {
            const double cut = p.mode == kModeWfm ? kWfmAudioHz : kFmAudioHz;
            design_bandpass(-cut, cut, sizes_.dsp_rate, taps_.data(), sizes_.dsp_size, design_scratch_.data());
            audio_filter_.set_taps(taps_);
        }
        am_.reset();
        sam_.reset();
        fm_.reset();
        wfm_.reset();
        audio_filter_.reset();
        if (!first)
            start_new_path();
    }
    sam_.set_single_sideband(p.am_dsb_mode == 1 || p.am_dsb_mode == 2);
    fm_.set_deviation(static_cast<float>(p.fm_deviation));
    wfm_.set_deviation(static_cast<float>(p.wfm_deviation));

    AgcSettings agc;
    agc.mode = p.agc_mode;
    agc.attack_ms = p.agc_attack;
    agc.hang_ms = p.agc_hang;
    agc.decay_ms = p.agc_decay;
    agc.hang_threshold = p.agc_hang_threshold;
    agc.slope = p.agc_slope;
    agc.top_db = p.agc_top;
    agc_.configure(agc);

    if (first || p.anr_values_calls != old.anr_values_calls)
        anr_.configure(p.anr_taps, p.anr_delay, p.anr_gain, p.anr_leakage);
    // A stage switched on starts afresh: what it learnt before it went off
    // belongs to another signal and another phase of it.
    if (p.anr_starts != old.anr_starts)
        anr_.reset();
    if (p.anf_starts != old.anf_starts)
        anf_.reset();
    Nr2Settings nr2{p.emnr_gain_method, p.emnr_npe_method, p.emnr_ae_run, p.emnr_zeta_thresh, p.emnr_t2};
    nr2_pre_.configure(nr2);
    nr2_post_.configure(nr2);
    if (first || p.mode != old.mode || p.passband_low != old.passband_low || p.passband_high != old.passband_high) {
        // Before the AGC the pass-band is complex; after it the audio is real.
        nr2_pre_.set_band(p.passband_low, p.passband_high, false);
        const double audio = p.mode == kModeWfm ? kWfmAudioHz : p.mode == kModeFm ? kFmAudioHz : 0.0;
        nr2_post_.set_band(0.0, std::max({std::abs(p.passband_low), std::abs(p.passband_high), audio}), true);
    }
    const bool nr2_afresh = p.emnr_starts != old.emnr_starts || nr2_values_differ(p, old);
    if (nr2_afresh) {
        nr2_pre_.reset();
        nr2_post_.reset();
        std::fill(gain_line_.begin(), gain_line_.end(), 1.0f);
    }
    // NR2 before the AGC delays what reaches the notch and NR by a frame (and
    // starts with a frame of silence): where it comes in, goes out or starts
    // afresh, their input jumps in phase, and weights learnt before the jump
    // would give the tone out doubled by the notch, lifted by a fast NR.
    // They start afresh with it.
    if (nr2_before_agc(p) != nr2_before_agc(old) || (nr2_afresh && nr2_before_agc(p))) {
        anf_.reset();
        anr_.reset();
    }
    generator_.configure(GeneratorSettings{p.pregen_mode, p.pregen_tone_mag, p.pregen_tone_freq,
                                           p.pregen_sweep_low, p.pregen_sweep_high, p.pregen_sweep_rate});

    bool eq_changed = first || p.eq_points != old.eq_points;
    for (int i = 0; i < RxParams::kMaxEqPoints && !eq_changed; ++i)
        eq_changed = p.eq_freq[i] != old.eq_freq[i] || p.eq_gain[i] != old.eq_gain[i];
    if (eq_changed) {
        design_equalizer(std::clamp(p.eq_points, 0, RxParams::kMaxEqPoints), p.eq_freq, p.eq_gain, sizes_.out_rate,
                         eq_taps_, design_scratch_);
        equalizer_.set_taps(eq_taps_);
    }
}

// Every stage after the AGC holds audio of the old mode at the old mode's
// level (FM audio does not go through the AGC, and the panel gain differs
// from mode to mode by up to ten times): played on at the new mode's gain it
// would burst at several times full scale. The stages before the AGC hold
// the signal itself and go on; the AGC keeps its gain, but its delay line
// starts again on the new path's samples, so the demodulator's first
// samples are the new path's (the AM detector's DC blocker starts on them).
void RxChain::start_new_path()
{
    to_audio_.reset();
    equalizer_.reset();
    anf_.reset();
    anr_.reset();
    nr2_pre_.reset();
    nr2_post_.reset();
    std::fill(gain_line_.begin(), gain_line_.end(), 1.0f);
    path_fade_.restart();
    path_fading_ = true;
    agc_restart_ = true;
}

void RxChain::design_passband()
{
    double low = params_.passband_low, high = params_.passband_high;
    if (is_am(params_.mode)) {
        if (params_.am_dsb_mode == 1)
            high = kCarrierMarginHz;
        else if (params_.am_dsb_mode == 2)
            low = -kCarrierMarginHz;
    }
    // The design clamps the edges to the DSP rate (the WFM presets reach +-130 kHz).
    const int length = params_.nc > 0 ? std::min(params_.nc, sizes_.dsp_size) : sizes_.dsp_size;
    design_bandpass(low, high, sizes_.dsp_rate, taps_.data(), length, design_scratch_.data());
    if (params_.mp)
        min_phase_.convert(taps_.data(), length);
    bandpass_.set_taps(taps_.data(), length);
}

bool RxChain::audio_is_mono() const
{
    return params_.anf_run || params_.anr_run || (params_.emnr_run && (params_.emnr_position == 1 || is_am(params_.mode) || is_fm(params_.mode)));
}

void RxChain::update_squelch_level(const cdouble *z)
{
    double sum = 0.0;
    for (int n = 0; n < sizes_.dsp_size; ++n)
        sum += std::sqrt(std::norm(z[n]));
    const float block_level = static_cast<float>(sum / std::max(sizes_.dsp_size, 1));
    level_ += 0.3f * (block_level - level_);
}

float RxChain::squelch_target()
{
    const int mode = params_.mode;
    if (mode == kModeAm && params_.am_sq_run) {
        // Threshold 0..1 spans -160..0 dBFS of the band-pass level.
        const float threshold_db = -160.0f + 160.0f * static_cast<float>(std::clamp(params_.am_sq_threshold, 0.0, 1.0));
        return 20.0f * std::log10(std::max(level_, 1e-12f)) > threshold_db ? 1.0f : 0.0f;
    }
    const bool fm_run = (mode == kModeFm && params_.fm_sq_run) || (mode == kModeWfm && params_.wfm_sq_run);
    if (fm_run) {
        const double t = mode == kModeFm ? params_.fm_sq_threshold : params_.wfm_sq_threshold;
        // Quieting: the discriminator's noise falls as the signal rises.
        const float open_below = kFmSquelchScale * (1.0f - static_cast<float>(std::clamp(t, 0.0, 1.0)));
        return std::sqrt(fm_noise_) < open_below ? 1.0f : 0.0f;
    }
    return 1.0f;
}

void RxChain::process(const double *in, double *out)
{
    const int mode = params_.mode;
    swap_pairs(in, in_buf_.data(), sizes_.in_size);
    // A device's non-finite sample would reach every stage's state: its block is silence.
    input_guard_.pass(in_buf_.data(), in_buf_.size());
    if (params_.snb_run)
        snb_.process(in_buf_.data(), sizes_.in_size);
    if (params_.shift_run)
        shift_.process(in_buf_.data(), sizes_.in_size);
    cdouble *z = dsp_buf_.data();
    if (to_dsp_.identity())
        z = in_buf_.data();  // the DSP rate is the input's: the block is worked on where it is
    else
        to_dsp_.process(in_buf_.data(), z);
    const int n_dsp = sizes_.dsp_size;
    if (params_.pregen_run)
        generator_.generate(z, n_dsp);
    bandpass_.process(z);
    if (mode == kModeAm && params_.am_sq_run)
        update_squelch_level(z);
    const bool nr2_before = nr2_before_agc(params_);
    if (nr2_before)
        nr2_pre_.process(z, n_dsp);
    if (agc_restart_ && !is_fm(mode))
        agc_.restart_on(z, n_dsp);
    agc_restart_ = false;
    if (!is_fm(mode))
        agc_.process(z, n_dsp, params_.emnr_run && !nr2_before ? agc_gain_.data() : nullptr);  // NR2 after it takes the gains out

    switch (mode) {
    case kModeAm:
        for (int n = 0; n < n_dsp; ++n) {
            const double a = am_.step(z[n]);
            z[n] = cdouble(a, a);
        }
        break;
    case kModeSam:
        for (int n = 0; n < n_dsp; ++n)
            z[n] = sam_.step(z[n]);
        break;
    case kModeFm:
    case kModeWfm: {
        FmDemod &demod = mode == kModeFm ? fm_ : wfm_;
        double noise = 0.0;
        for (int n = 0; n < n_dsp; ++n) {
            const float a = demod.step(z[n]);
            const float raw = demod.last_raw();
            const float difference = raw - previous_raw_;
            previous_raw_ = raw;
            noise += difference * difference;
            z[n] = cdouble(a, 0.0);
        }
        fm_noise_ += 0.3f * (static_cast<float>(noise / std::max(n_dsp, 1)) - fm_noise_);
        audio_filter_.process(z);
        for (int n = 0; n < n_dsp; ++n)
            z[n] = cdouble(z[n].real(), z[n].real());
        break;
    }
    default:  // sideband, CW, digital, DSB and SPEC: the real part is the audio
        break;
    }

    // The squelch's levels are running averages: a non-finite one would hold it shut.
    if (!squelch_guard_.holds(static_cast<double>(level_) + fm_noise_)) {
        level_ = 0.0f;
        fm_noise_ = 1.0f;
    }
    // Squelch opens and closes over a few milliseconds, not in one step.
    const float target = squelch_target();
    if (target != 1.0f || squelch_gain_ != 1.0f) {  // an open squelch leaves the audio as it is
        const float coef = 1.0f - std::exp(-1.0f / (0.005f * static_cast<float>(sizes_.dsp_rate)));
        for (int n = 0; n < n_dsp; ++n) {
            squelch_gain_ += coef * (target - squelch_gain_);
            z[n] *= static_cast<double>(squelch_gain_);
        }
        if (target == 1.0f && squelch_gain_ > 1.0f - 1e-6f)
            squelch_gain_ = 1.0f;
    }

    to_audio_.process(z, out_buf_.data());
    cdouble *a = out_buf_.data();
    const int n_out = sizes_.out_size;
    if (audio_is_mono()) {
        for (int n = 0; n < n_out; ++n)
            real_buf_[static_cast<size_t>(n)] = static_cast<float>(a[n].real());
        if (params_.anf_run)
            anf_.process(real_buf_.data(), n_out);
        if (params_.anr_run)
            anr_.process(real_buf_.data(), n_out);
        if (params_.emnr_run && !nr2_before) {
            // AM, SAM and FM audio does not scale with the AGC's gain.
            const bool scaled = !is_am(mode) && !is_fm(mode);
            const bool same_rate = n_dsp == n_out;
            for (int n = 0; n < n_out; ++n) {
                const long at = same_rate ? n : static_cast<long>(n) * n_dsp / n_out;
                const float g = scaled ? agc_gain_[static_cast<size_t>(at)] : 1.0f;
                nr_buf_[static_cast<size_t>(n)] = cdouble(real_buf_[static_cast<size_t>(n)] / g, 0.0);
                real_buf_[static_cast<size_t>(n)] = g;
            }
            nr2_post_.process(nr_buf_.data(), n_out);
            for (int n = 0; n < n_out; ++n) {
                float &delayed = gain_line_[gain_pos_];
                const float g = delayed;
                delayed = real_buf_[static_cast<size_t>(n)];
                if (++gain_pos_ == gain_line_.size())
                    gain_pos_ = 0;
                real_buf_[static_cast<size_t>(n)] = g * static_cast<float>(nr_buf_[static_cast<size_t>(n)].real());
            }
        }
        for (int n = 0; n < n_out; ++n)
            a[n] = cdouble(real_buf_[static_cast<size_t>(n)], real_buf_[static_cast<size_t>(n)]);
    }
    if (params_.eq_run)
        equalizer_.process(a);

    double left_gain = 1.0, right_gain = 1.0;
    bool binaural = false;
    if (params_.panel_run) {
        const double gain = params_.panel_gain;
        const double pan = std::clamp(params_.panel_pan, 0.0, 1.0);
        left_gain = gain * std::min(1.0, 2.0 * (1.0 - pan));
        right_gain = gain * std::min(1.0, 2.0 * pan);
        binaural = params_.panel_binaural != 0;
    }
    for (int n = 0; n < n_out; ++n) {
        out[2 * n] = left_gain * a[n].real();
        out[2 * n + 1] = right_gain * (binaural ? a[n].imag() : a[n].real());
    }
    if (path_fading_) {
        for (int n = 0; n < n_out && path_fade_.phase() != ChannelRamp::kRunning; ++n) {
            const double gain = path_fade_.next();
            out[2 * n] *= gain;
            out[2 * n + 1] *= gain;
        }
        path_fading_ = path_fade_.phase() != ChannelRamp::kRunning;
    }
}

void RxChain::reset()
{
    shift_.reset();
    to_dsp_.reset();
    to_audio_.reset();
    snb_.reset();
    bandpass_.reset();
    audio_filter_.reset();
    equalizer_.reset();
    nr2_pre_.reset();
    nr2_post_.reset();
    std::fill(gain_line_.begin(), gain_line_.end(), 1.0f);
    agc_.reset();
    am_.reset();
    sam_.reset();
    fm_.reset();
    wfm_.reset();
    anf_.reset();
    anr_.reset();
    level_ = 0.0f;
    fm_noise_ = 1.0f;
    squelch_gain_ = 1.0f;
    previous_raw_ = 0.0f;
    path_fading_ = false;
    agc_restart_ = false;
}

}  // namespace wdsp
