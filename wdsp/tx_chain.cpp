#include "wdsp/tx_chain.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "wdsp/common/fft_convolver.h"
#include "wdsp/rx_min_phase.h"
#include "wdsp/tx_filters.h"
#include "wdsp/tx_generator.h"
#include "wdsp/tx_level.h"

namespace wdsp {

namespace {
enum RadioMode { kLsb = 0, kUsb, kDsb, kCwl, kCwh, kFm, kAm, kDigu, kSpec, kDigl, kSam, kMode11, kWfm };

constexpr double kFmAudioHz = 3000.0;  // speech band sent by FM
constexpr double kCtcssLevel = 0.15;   // fraction of the deviation
constexpr double kFullScale = 1.0;     // the envelope the leveler and the ALC aim at
// The modulator is made once for this deviation and the audio scaled to the
// set one, so a new deviation needs no new object.
constexpr double kModulatorHz = 1000.0;

bool is_fm(int mode) { return mode == kFm || mode == kWfm; }
bool is_am(int mode) { return mode == kAm || mode == kSam; }

GeneratorSetup pregen_setup(const TxSettings &s)
{
    GeneratorSetup g;
    g.mode = s.pregen_run ? s.pregen_mode : kGenOff;
    g.m1 = g.m2 = s.pregen_tone_mag;
    g.f1 = s.pregen_mode == kGenSweep ? s.pregen_sweep_f1 : s.pregen_tone_freq;
    g.f2 = s.pregen_sweep_f2;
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

unsigned eq_taps(int rate) { return static_cast<unsigned>(255.0 * rate / 48000.0) | 1u; }

// The convolutions' block: the caller's block when the filters fit in it,
// else the smallest multiple of it that holds them.
int block_for(int max_frames, int rate)
{
    const int taps = static_cast<int>(std::max(tx_filter_length(rate), eq_taps(rate)));
    const int frames = std::max(max_frames, 1);
    return frames * ((taps + frames - 1) / frames);
}
}  // namespace

// The stages of the chain and the state they keep between blocks. Filters
// run on whole blocks; the stages between them run sample by sample.
class TxStages {
public:
    TxStages(int rate, int max_frames)
        : rate_(rate), max_frames_(std::max(max_frames, 1)), block_(block_for(max_frames_, rate)),
          taps_(tx_filter_length(rate)), bandpass_(block_), eq_(block_), fm_audio_(block_),
          min_phase_(static_cast<int>(taps_)), preemphasis_(rate),
          pregen_(rate), postgen_(rate), ctcss_(rate), leveler_("leveler"), alc_("ALC"),
          fm_mod_(freqmod_create(static_cast<float>(kModulatorHz / rate))),
          taps_buffer_(std::max(taps_, eq_taps(rate))), work_(static_cast<size_t>(block_)),
          in_(2 * static_cast<size_t>(block_ + max_frames_)), out_(2 * static_cast<size_t>(4 * block_ + max_frames_))
    {
        design_complex_bandpass(taps_buffer_.data(), taps_, rate, -kFmAudioHz, kFmAudioHz, 1);
        fm_audio_.set_taps(taps_buffer_.data(), static_cast<int>(taps_));
    }

    ~TxStages() { freqmod_destroy(fm_mod_); }
    TxStages(const TxStages &) = delete;
    TxStages &operator=(const TxStages &) = delete;

    void configure(const TxSettings &s, bool first);
    void process(const double *audio_lr, double *iq_qi, int frames);
    void reset();

private:
    void run_block(const double *audio_lr, double *iq_qi);
    double select_input(const double *lr) const;
    void audio_stages(const double *audio_lr, bool fm);
    void fm_stages();
    void sideband_stages();

    int rate_;
    int max_frames_;
    int block_;
    unsigned taps_;
    TxSettings s_;
    double sideband_gain_ = 1.0;
    double compressor_gain_ = 1.0;
    FftConvolver bandpass_;
    FftConvolver eq_;
    FftConvolver fm_audio_;
    MinimumPhase min_phase_;
    PreEmphasis preemphasis_;
    TxGenerator pregen_;
    TxGenerator postgen_;
    TxGenerator ctcss_;
    TxLevel leveler_;
    TxLevel alc_;
    freqmod fm_mod_;
    double fm_scale_ = 1.0;
    std::vector<cfloat> taps_buffer_;  // designs are written here, then handed to a filter
    std::vector<cfloat> work_;
    // Blocks of the caller that are not a whole convolution block wait here.
    std::vector<double> in_, out_;
    int in_count_ = 0, out_count_ = 0;
};

void TxStages::configure(const TxSettings &s, bool first)
{
    if (first || s.bp_low != s_.bp_low || s.bp_high != s_.bp_high || s.bp_window != s_.bp_window || s.nc != s_.nc
        || s.mp != s_.mp) {
        // TXASetNC shortens the band-pass (its buffers hold the default
        // length); TXASetMP makes it minimum phase, as on receive.
        const unsigned length = s.nc > 0 ? std::min(static_cast<unsigned>(s.nc), taps_) : taps_;
        design_complex_bandpass(taps_buffer_.data(), length, rate_, s.bp_low, s.bp_high, s.bp_window);
        if (s.mp)
            min_phase_.convert(taps_buffer_.data(), static_cast<int>(length));
        bandpass_.set_taps(taps_buffer_.data(), static_cast<int>(length));
    }
    // One sideband carries half of a real tone: restore the tone's envelope.
    sideband_gain_ = (s.bp_low > 0.0 || s.bp_high < 0.0) ? 2.0 : 1.0;

    bool eq_changed = first || s.eq_points != s_.eq_points;
    for (int i = 0; !eq_changed && i < s.eq_points; ++i)
        eq_changed = s.eq_freq[i] != s_.eq_freq[i] || s.eq_gain_db[i] != s_.eq_gain_db[i];
    if (eq_changed && s.eq_points > 0) {
        design_equaliser(taps_buffer_.data(), eq_taps(rate_), rate_, s.eq_freq, s.eq_gain_db, s.eq_points);
        eq_.set_taps(taps_buffer_.data(), static_cast<int>(eq_taps(rate_)));
    }
    fm_scale_ = s.fm_deviation / kModulatorHz;
    compressor_gain_ = std::pow(10.0, s.compressor_gain_db / 20.0);
    leveler_.configure(rate_, s.leveler_attack_ms, s.leveler_decay_ms, s.leveler_top_db, kFullScale);
    alc_.configure(rate_, s.alc_attack_ms, s.alc_decay_ms, 0.0, kFullScale);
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

// Input panel, pre-generator, equaliser, leveler and compressor, with the
// FM pre-emphasis before or after them. The compensating FIR is flat for
// these radios, so CFIR passes the audio.
void TxStages::audio_stages(const double *audio_lr, bool fm)
{
    for (int k = 0; k < block_; ++k) {
        double x = select_input(audio_lr + 2 * k);
        if (s_.pregen_run)
            x = pregen_.next().real();
        if (fm && s_.fm_emph_position == 0)
            x = preemphasis_.step(static_cast<float>(x));
        work_[static_cast<size_t>(k)] = cfloat(static_cast<float>(x), 0.0f);
    }
    if (s_.eq_run && s_.eq_points > 0)
        eq_.process(work_.data());
    for (cfloat &v : work_) {
        double x = v.real();
        if (s_.leveler_on)
            x *= leveler_.gain(std::abs(x));
        if (s_.compressor_run)
            x = std::clamp(x * compressor_gain_, -1.0, 1.0);
        if (fm && s_.fm_emph_position != 0)
            x = preemphasis_.step(static_cast<float>(x));
        v = cfloat(static_cast<float>(x), 0.0f);
    }
    if (s_.leveler_on)
        leveler_.check(work_.data(), work_.size());
}

// Speech band, ALC on the audio (it bounds the deviation), CTCSS, modulator,
// then the band-pass on the modulated signal.
void TxStages::fm_stages()
{
    fm_audio_.process(work_.data());
    for (cfloat &v : work_) {
        double x = v.real();
        if (s_.alc_on)
            x *= alc_.gain(std::abs(x));
        x = std::clamp(x, -1.0, 1.0);
        if (s_.ctcss_run)
            x = (1.0 - kCtcssLevel) * x + ctcss_.next().real();
        freqmod_modulate(fm_mod_, static_cast<float>(fm_scale_ * x), &v);
    }
    if (s_.alc_on)
        alc_.check(work_.data(), work_.size());
    if (s_.bp_run)
        bandpass_.process(work_.data());
}

// The complex band-pass makes the sideband (or both), then ALC and AM.
void TxStages::sideband_stages()
{
    double gain = 1.0;
    if (s_.bp_run) {
        bandpass_.process(work_.data());
        gain = sideband_gain_;
    }
    const bool am = is_am(s_.mode);
    for (cfloat &v : work_) {
        std::complex<double> z = gain * std::complex<double>(v.real(), v.imag());
        double m = std::sqrt(std::norm(z));
        if (s_.alc_on) {
            const double g = alc_.gain(m);
            z *= g;
            m *= g;
        }
        if (m > 1.0)
            z /= m;
        if (am)
            z = s_.am_carrier_level + (1.0 - s_.am_carrier_level) * z;
        v = cfloat(static_cast<float>(z.real()), static_cast<float>(z.imag()));
    }
    if (s_.alc_on)
        alc_.check(work_.data(), work_.size());
}

void TxStages::run_block(const double *audio_lr, double *iq_qi)
{
    const bool fm = is_fm(s_.mode);
    audio_stages(audio_lr, fm);
    if (fm)
        fm_stages();
    else
        sideband_stages();
    for (int k = 0; k < block_; ++k) {
        std::complex<double> z(work_[static_cast<size_t>(k)].real(), work_[static_cast<size_t>(k)].imag());
        if (s_.postgen_run)
            z = postgen_.next();
        iq_qi[2 * k] = z.imag();
        iq_qi[2 * k + 1] = z.real();
    }
}

void TxStages::process(const double *audio_lr, double *iq_qi, int frames)
{
    for (int done = 0; done < frames;) {
        const int n = std::min(max_frames_, frames - done);
        std::copy(audio_lr + 2 * done, audio_lr + 2 * (done + n), in_.begin() + 2 * in_count_);
        in_count_ += n;
        int used = 0;
        for (; in_count_ - used >= block_; used += block_, out_count_ += block_)
            run_block(in_.data() + 2 * used, out_.data() + 2 * out_count_);
        std::copy(in_.begin() + 2 * used, in_.begin() + 2 * in_count_, in_.begin());
        in_count_ -= used;
        if (out_count_ < n) {
            // Blocks shorter than the convolution block: delay the stream by
            // one block of silence once, and it never runs short again.
            std::copy_backward(out_.begin(), out_.begin() + 2 * out_count_, out_.begin() + 2 * (out_count_ + block_));
            std::fill(out_.begin(), out_.begin() + 2 * block_, 0.0);
            out_count_ += block_;
        }
        std::copy(out_.begin(), out_.begin() + 2 * n, iq_qi + 2 * done);
        std::copy(out_.begin() + 2 * n, out_.begin() + 2 * out_count_, out_.begin());
        out_count_ -= n;
        done += n;
    }
}

void TxStages::reset()
{
    bandpass_.reset();
    eq_.reset();
    fm_audio_.reset();
    preemphasis_.reset();
    leveler_.reset();
    alc_.reset();
    freqmod_reset(fm_mod_);
    in_count_ = 0;
    out_count_ = 0;
}

TxChain::TxChain(int dsp_rate, int max_frames, int channel)
    : params_(tx_params(channel)), stages_(std::make_unique<TxStages>(std::max(dsp_rate, 1), max_frames))
{
    seen_version_ = params_.snapshot(settings_);
    stages_->configure(settings_, true);
}

TxChain::~TxChain() = default;

void TxChain::process(const double *audio_lr, double *iq_qi, int frames)
{
    if (params_.try_snapshot(settings_, seen_version_))
        stages_->configure(settings_, false);
    stages_->process(audio_lr, iq_qi, frames);
}

void TxChain::reset() { stages_->reset(); }

}  // namespace wdsp
