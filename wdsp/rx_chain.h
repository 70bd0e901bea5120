// One receive channel's processing: (Q, I) pairs at the input rate in,
// stereo audio at the output rate out, one fixed block per call.
//   SNB -> shift -> rate conversion to the DSP rate -> test generator ->
//   complex band-pass -> [NR2 before AGC] -> AGC -> demodulator -> squelch ->
//   rate conversion to the audio rate -> ANF -> ANR -> [NR2 after AGC] ->
//   equaliser -> audio panel
// Every buffer and filter is made by the constructor; apply() and process()
// allocate nothing.
#ifndef ORVEX_WDSP_RX_CHAIN_H
#define ORVEX_WDSP_RX_CHAIN_H

#include "wdsp/channel_ramp.h"
#include "wdsp/common/block_rate_converter.h"
#include "wdsp/common/fft_convolver.h"
#include "wdsp/common/phase_shifter.h"
#include "wdsp/common/rate_converter.h"
#include "wdsp/rx_agc.h"
#include "wdsp/rx_demod.h"
#include "wdsp/rx_generator.h"
#include "wdsp/rx_lms.h"
#include "wdsp/rx_min_phase.h"
#include "wdsp/rx_nr2.h"
#include "wdsp/rx_params.h"
#include "wdsp/rx_snb.h"
#include "wdsp/stage_guard.h"

#include <vector>

namespace wdsp {

struct ChannelSizes {
    int in_size = 0, in_rate = 0;
    int dsp_size = 0, dsp_rate = 0;
    int out_size = 0, out_rate = 0;
};

class RxChain {
public:
    explicit RxChain(const ChannelSizes &sizes);
    void apply(const RxParams &params);
    // in: in_size (Q, I) pairs; out: out_size (left, right) pairs.
    void process(const double *in, double *out);
    void reset();

private:
    void design_passband();
    // A new mode starts its path after the AGC from a cleared state (the AGC
    // keeps its gain) and fades in.
    void start_new_path();
    void update_squelch_level(const cdouble *z);
    float squelch_target();
    bool audio_is_mono() const;

    ChannelSizes sizes_;
    RxParams params_;
    bool first_apply_ = true;

    PhaseShifter shift_;
    BlockRateConverter to_dsp_, to_audio_;
    TestGenerator generator_;
    SpectralBlanker snb_;
    FftConvolverDouble bandpass_, audio_filter_, equalizer_;
    MinimumPhase min_phase_;
    SpectralNr nr2_pre_, nr2_post_;
    Agc agc_;
    AmDemod am_;
    SamDemod sam_;
    FmDemod fm_, wfm_;
    LeakyLms anf_, anr_;

    // The samples are double from the input to the audio, so no stage adds
    // rounding noise within 150 dB of a signal; filter taps are designed in
    // single precision.
    std::vector<cdouble> in_buf_, dsp_buf_, out_buf_;
    std::vector<cfloat> taps_, eq_taps_;
    std::vector<cdouble> nr_buf_;
    std::vector<float> real_buf_, design_scratch_;
    // NR2 after the AGC works on the audio with the AGC's gain taken out (so
    // its noise estimate does not follow the AGC's swings) and put back,
    // delayed as the NR2 delays the audio.
    std::vector<float> agc_gain_;
    std::vector<float> gain_line_;
    size_t gain_pos_ = 0;

    // The fade-in of a path a mode change started, while path_fading_.
    ChannelRamp path_fade_;
    bool path_fading_ = false;
    bool agc_restart_ = false;  // the AGC's delay line starts on the next block

    float level_ = 0.0f;        // band-pass output level for the AM squelch
    float fm_noise_ = 1.0f;     // discriminator noise above the audio band
    float squelch_gain_ = 1.0f;
    float previous_raw_ = 0.0f;
    StageGuard input_guard_{"receive input"};
    StageGuard squelch_guard_{"squelch"};
};

}  // namespace wdsp

#endif
