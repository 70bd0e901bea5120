#include "wdsp/tx_chain.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "wdsp/tx_filters.h"
#include "wdsp/tx_generator.h"
#include "wdsp/tx_level.h"

namespace wdsp {

namespace {
enum RadioMode { kLsb = 0, kUsb, kDsb, kCwl, kCwh, kFm, kAm, kDigu, kSpec, kDigl, kSam, kMode11, kWfm };

constexpr double kFmAudioHz = 3000.0;    // speech band sent by FM
constexpr double kCtcssLevel = 0.15;     // fraction of the deviation
constexpr double kAlcTarget = 1.0;       // full-scale envelope
constexpr double kLevelerTarget = 0.5;

bool is_fm(int mode) { return mode == kFm || mode == kWfm; }
bool is_am(int mode) { return mode == kAm || mode == kSam; }

GeneratorSetup pregen_setup(const TxSettings &s)
{
    GeneratorSetup g;
    g.mode = s.pregen_run ? s.pregen_mode : kGenOff;
    g.m1 = g.m2 = s.pregen_tone_mag;
    if (s.pregen_mode == kGenSweep) {
        g.f1 = s.pregen_sweep_f1;
        g.f2 = s.pregen_sweep_f2;
    } else {
        g.f1 = s.pregen_tone_freq;
        g.f2 = s.pregen_sweep_f2;
    }
    g.sweep_rate = s.pregen_sweep_rate;
    return g;
}

GeneratorSetup postgen_setup(const TxSettings &s)
{
    GeneratorSetup g;
    g.mode = s.postgen_run ? s.postgen_mode : kGenOff;
    switch (s.postgen_mode) {
    case kGenTwoTone:
        g.f1 = s.postgen_tt_f1;
        g.f2 = s.postgen_tt_f2;
        g.m1 = s.postgen_tt_m1;
        g.m2 = s.postgen_tt_m2;
        break;
    case kGenSweep:
        g.f1 = s.postgen_sweep_f1;
        g.f2 = s.postgen_sweep_f2;
        g.m1 = s.postgen_sweep_mag;
        break;
    default:
        g.f1 = s.postgen_tone_freq;
        g.m1 = s.postgen_tone_mag;
        break;
    }
    g.sweep_rate = s.postgen_sweep_rate;
    return g;
}

const double kFlat[1] = {0.0};
}  // namespace

// The stages of the chain and the state they keep between blocks.
class TxStages {
public:
    explicit TxStages(int rate)
        : rate_(rate), taps_(tx_filter_length(rate)),
          bandpass_(design_complex_bandpass(taps_, rate, -0.45 * rate, 0.45 * rate)),
          eq_(design_equaliser(eq_taps(rate), rate, kFlat, kFlat, 1)),
          fm_audio_(design_lowpass_taps(rate)), preemphasis_(rate), pregen_(rate), postgen_(rate),
          ctcss_(rate), fm_mod_(freqmod_create(0.1f))
    {
    }

    ~TxStages() { freqmod_destroy(fm_mod_); }
    TxStages(const TxStages &) = delete;
    TxStages &operator=(const TxStages &) = delete;

    void configure(const TxSettings &s, bool first);
    void run(const double *audio_lr, double *iq_qi, int frames);

private:
    static unsigned eq_taps(int rate) { return static_cast<unsigned>(255.0 * rate / 48000.0) | 1u; }
    static std::vector<float> design_lowpass_taps(int rate);
    double select_input(const double *lr) const;
    double audio_stages(double x, bool fm);
    std::complex<double> modulate(double x);

    int rate_;
    unsigned taps_;
    TxSettings s_;
    int mode_ = kLsb;
    double sideband_gain_ = 1.0;
    double compressor_gain_ = 1.0;
    ComplexFir bandpass_;
    RealFir eq_;
    RealFir fm_audio_;
    PreEmphasis preemphasis_;
    TxGenerator pregen_;
    TxGenerator postgen_;
    TxGenerator ctcss_;
    TxLevel leveler_;
    TxLevel alc_;
    freqmod fm_mod_;
};

std::vector<float> TxStages::design_lowpass_taps(int rate)
{
    const std::vector<cfloat> c = design_complex_bandpass(tx_filter_length(rate), rate, -kFmAudioHz, kFmAudioHz);
    std::vector<float> h(c.size());
    std::transform(c.begin(), c.end(), h.begin(), [](cfloat v) { return v.real(); });
    return h;
}

void TxStages::configure(const TxSettings &s, bool first)
{
    mode_ = s.mode;
    if (first || s.bp_low != s_.bp_low || s.bp_high != s_.bp_high)
        bandpass_.set_taps(design_complex_bandpass(taps_, rate_, s.bp_low, s.bp_high));
    // One sideband carries half of a real tone's power: restore full scale.
    sideband_gain_ = (s.bp_low > 0.0 || s.bp_high < 0.0) ? 2.0 : 1.0;

    bool eq_changed = first || s.eq_points != s_.eq_points;
    for (int i = 0; !eq_changed && i < s.eq_points; ++i)
        eq_changed = s.eq_freq[i] != s_.eq_freq[i] || s.eq_gain_db[i] != s_.eq_gain_db[i];
    if (eq_changed && s.eq_points > 0)
        eq_.set_taps(design_equaliser(eq_taps(rate_), rate_, s.eq_freq, s.eq_gain_db, s.eq_points));

    if (first || s.fm_deviation != s_.fm_deviation) {
        freqmod_destroy(fm_mod_);
        fm_mod_ = freqmod_create(static_cast<float>(s.fm_deviation / rate_));
    }
    compressor_gain_ = std::pow(10.0, s.compressor_gain_db / 20.0);

    leveler_.configure(rate_, s.leveler_attack_ms, s.leveler_decay_ms, s.leveler_top_db, kLevelerTarget);
    alc_.configure(rate_, s.alc_attack_ms, s.alc_decay_ms, 0.0, kAlcTarget);
    pregen_.configure(pregen_setup(s));
    postgen_.configure(postgen_setup(s));
    GeneratorSetup tone;
    tone.mode = kGenTone;
    tone.f1 = s.ctcss_freq;
    tone.m1 = kCtcssLevel;
    ctcss_.configure(tone);
    s_ = s;
}

double TxStages::select_input(const double *lr) const
{
    if (!s_.panel_run)
        return lr[0];
    switch (s_.panel_select) {
    case 1:
        return s_.panel_gain * lr[1];
    case 2:
        return s_.panel_gain * lr[0];
    case 3:
        return s_.panel_gain * 0.5 * (lr[0] + lr[1]);
    default:
        return 0.0;
    }
}

double TxStages::audio_stages(double x, bool fm)
{
    if (s_.pregen_run)
        x = pregen_.next().real();
    if (fm && s_.fm_emph_position == 0)
        x = preemphasis_.step(static_cast<float>(x));
    if (s_.eq_run && s_.eq_points > 0)
        x = eq_.step(static_cast<float>(x));
    if (s_.leveler_on)
        x *= leveler_.gain(std::abs(x));
    if (s_.compressor_run)
        x = std::clamp(x * compressor_gain_, -1.0, 1.0);
    // The compensating FIR is flat for these radios: CFIR passes the audio.
    if (fm && s_.fm_emph_position != 0)
        x = preemphasis_.step(static_cast<float>(x));
    return x;
}

std::complex<double> TxStages::modulate(double x)
{
    if (is_fm(mode_)) {
        x = fm_audio_.step(static_cast<float>(x));
        if (s_.alc_on)
            x *= alc_.gain(std::abs(x));
        x = std::clamp(x, -1.0, 1.0);
        if (s_.ctcss_run)
            x = (1.0 - kCtcssLevel) * x + ctcss_.next().real();
        cfloat y;
        freqmod_modulate(fm_mod_, static_cast<float>(x), &y);
        std::complex<double> z(y.real(), y.imag());
        if (s_.bp_run)
            z = bandpass_.step(cfloat(y));
        return z;
    }
    std::complex<double> z(x, 0.0);
    if (s_.bp_run) {
        const cfloat y = bandpass_.step(cfloat(static_cast<float>(x), 0.0f));
        z = sideband_gain_ * std::complex<double>(y.real(), y.imag());
    }
    if (s_.alc_on)
        z *= alc_.gain(std::abs(z));
    const double m = std::abs(z);
    if (m > 1.0)
        z /= m;
    if (is_am(mode_))
        z = s_.am_carrier_level + (1.0 - s_.am_carrier_level) * z;
    return z;
}

void TxStages::run(const double *audio_lr, double *iq_qi, int frames)
{
    const bool fm = is_fm(mode_);
    for (int k = 0; k < frames; ++k) {
        std::complex<double> z = modulate(audio_stages(select_input(audio_lr + 2 * k), fm));
        if (s_.postgen_run)
            z = postgen_.next();
        iq_qi[2 * k] = z.imag();
        iq_qi[2 * k + 1] = z.real();
    }
}

// The chain works sample by sample and keeps no block buffers, so any block
// length is served and max_frames needs no storage.
TxChain::TxChain(int dsp_rate, int /*max_frames*/, int channel)
    : params_(tx_params(channel)), stages_(std::make_unique<TxStages>(std::max(dsp_rate, 1)))
{
    seen_version_ = params_.snapshot(settings_);
    stages_->configure(settings_, true);
}

TxChain::~TxChain() = default;

void TxChain::process(const double *audio_lr, double *iq_qi, int frames)
{
    if (params_.try_snapshot(settings_, seen_version_))
        stages_->configure(settings_, false);
    stages_->run(audio_lr, iq_qi, frames);
}

}  // namespace wdsp
