// The receive setters: each stores its values in the channel table, whether
// the channel is open or not; the exchange picks them up at its next block.
#include "wdsp/channel.h"
#include "wdsp/wdsp.h"

#include <algorithm>

using wdsp::RxParams;
using wdsp::update_rx;

namespace {

// Stores a run flag and counts its changes from off to on. Going 0, 1, 1, 0, 1 adds two to the
// count: repeating a 1 adds nothing, and neither does switching off. A stage switched off and on
// again between two blocks ends with the same run value, but the higher count still shows that it
// was started anew.
void switch_stage(int channel, int RxParams::*run_field, unsigned RxParams::*starts, int run)
{
    // The old flag is tested and the new one written under one hold of params_mutex, so two
    // threads switching on at once count a single start.
    update_rx(channel, [&](RxParams &p) {
        if (run && !(p.*run_field))
            ++(p.*starts);
        p.*run_field = run;
    });
}

}  // namespace

extern "C" {

// As with the other setters here, a channel number out of range makes update_rx return without
// storing anything.
void SetRXAMode(int channel, int mode) { update_rx(channel, [&](RxParams &p) { p.mode = mode; }); }

// Both edges change in one update, so a reader holding params_mutex never sees a new low edge
// beside an old high one.
void RXASetPassband(int channel, double f_low, double f_high)
{
    update_rx(channel, [&](RxParams &p) {
        p.passband_low = f_low;
        p.passband_high = f_high;
    });
}

// Nothing is compared with the stored value: setting the same nc again still raises rx_version.
void RXASetNC(int channel, int nc) { update_rx(channel, [&](RxParams &p) { p.nc = nc; }); }
void RXASetMP(int channel, int mp) { update_rx(channel, [&](RxParams &p) { p.mp = mp; }); }
// Run flag and frequency are separate updates, so a block may start between the two calls; set the
// frequency first if the shift must begin at the new value.
void SetRXAShiftRun(int channel, int run) { update_rx(channel, [&](RxParams &p) { p.shift_run = run; }); }
void SetRXAShiftFreq(int channel, double fshift) { update_rx(channel, [&](RxParams &p) { p.shift_freq = fshift; }); }

void SetRXAFMDeviation(int channel, double deviation)
{
    update_rx(channel, [&](RxParams &p) { p.fm_deviation = deviation; });
}

void SetRXAWFMDeviation(int channel, double deviation)
{
    update_rx(channel, [&](RxParams &p) { p.wfm_deviation = deviation; });
}

void SetRXAAMSQThreshold(int channel, double threshold)
{
    update_rx(channel, [&](RxParams &p) { p.am_sq_threshold = threshold; });
}

void SetRXAAMSQRun(int channel, int run) { update_rx(channel, [&](RxParams &p) { p.am_sq_run = run; }); }

void SetRXAFMSQThreshold(int channel, double threshold)
{
    update_rx(channel, [&](RxParams &p) { p.fm_sq_threshold = threshold; });
}

void SetRXAFMSQRun(int channel, int run) { update_rx(channel, [&](RxParams &p) { p.fm_sq_run = run; }); }

void SetRXAWFMSQThreshold(int channel, double threshold)
{
    update_rx(channel, [&](RxParams &p) { p.wfm_sq_threshold = threshold; });
}

void SetRXAWFMSQRun(int channel, int run) { update_rx(channel, [&](RxParams &p) { p.wfm_sq_run = run; }); }
void SetRXAAGCMode(int channel, int mode) { update_rx(channel, [&](RxParams &p) { p.agc_mode = mode; }); }
void SetRXAAGCSlope(int channel, int slope) { update_rx(channel, [&](RxParams &p) { p.agc_slope = slope; }); }
void SetRXAAGCTop(int channel, double max_agc) { update_rx(channel, [&](RxParams &p) { p.agc_top = max_agc; }); }
void SetRXAAGCAttack(int channel, int attack) { update_rx(channel, [&](RxParams &p) { p.agc_attack = attack; }); }
void SetRXAAGCHang(int channel, int hang) { update_rx(channel, [&](RxParams &p) { p.agc_hang = hang; }); }
void SetRXAAGCDecay(int channel, int decay) { update_rx(channel, [&](RxParams &p) { p.agc_decay = decay; }); }

void SetRXAAGCHangThreshold(int channel, int hangthreshold)
{
    update_rx(channel, [&](RxParams &p) { p.agc_hang_threshold = hangthreshold; });
}

void SetRXAAMDSBMode(int channel, int sbmode) { update_rx(channel, [&](RxParams &p) { p.am_dsb_mode = sbmode; }); }
// Goes through switch_stage so that emnr_starts follows the flag; writing emnr_run directly would
// leave a restart uncounted.
void SetRXAEMNRRun(int channel, int run) { switch_stage(channel, &RxParams::emnr_run, &RxParams::emnr_starts, run); }

void SetRXAEMNRPosition(int channel, int position)
{
    update_rx(channel, [&](RxParams &p) { p.emnr_position = position; });
}

void SetRXAEMNRgainMethod(int channel, int method)
{
    update_rx(channel, [&](RxParams &p) { p.emnr_gain_method = method; });
}

void SetRXAEMNRnpeMethod(int channel, int method)
{
    update_rx(channel, [&](RxParams &p) { p.emnr_npe_method = method; });
}

void SetRXAEMNRaeRun(int channel, int run) { update_rx(channel, [&](RxParams &p) { p.emnr_ae_run = run; }); }

void SetRXAEMNRtrainZetaThresh(int channel, double thresh)
{
    update_rx(channel, [&](RxParams &p) { p.emnr_zeta_thresh = thresh; });
}

void SetRXAEMNRtrainT2(int channel, double t2) { update_rx(channel, [&](RxParams &p) { p.emnr_t2 = t2; }); }

// The four values go in together under one lock, so no reader holding it gets new taps with an old
// delay.
void SetRXAANRVals(int channel, int taps, int delay, double gain, double leakage)
{
    update_rx(channel, [&](RxParams &p) {
        p.anr_taps = taps;
        p.anr_delay = delay;
        p.anr_gain = gain;
        p.anr_leakage = leakage;
        // Counts calls, not changes: passing the same four values again still moves the counter,
        // which comparing the values alone would not show.
        ++p.anr_values_calls;
    });
}

// This and the ANF switch keep separate start counts, so starting one leaves the other's count
// alone.
void SetRXAANRRun(int channel, int run) { switch_stage(channel, &RxParams::anr_run, &RxParams::anr_starts, run); }
void SetRXAANFRun(int channel, int run) { switch_stage(channel, &RxParams::anf_run, &RxParams::anf_starts, run); }
// A plain store with no start count, unlike the EMNR, ANR and ANF switches.
void SetRXASNBARun(int channel, int run) { update_rx(channel, [&](RxParams &p) { p.snb_run = run; }); }
void SetRXAPreGenMode(int channel, int mode) { update_rx(channel, [&](RxParams &p) { p.pregen_mode = mode; }); }

void SetRXAPreGenToneMag(int channel, double mag)
{
    update_rx(channel, [&](RxParams &p) { p.pregen_tone_mag = mag; });
}

void SetRXAPreGenToneFreq(int channel, double freq)
{
    update_rx(channel, [&](RxParams &p) { p.pregen_tone_freq = freq; });
}

// Both ends of the sweep are replaced in one update; the order of freq1 and freq2 is kept as
// given, without sorting.
void SetRXAPreGenSweepFreq(int channel, double freq1, double freq2)
{
    update_rx(channel, [&](RxParams &p) {
        p.pregen_sweep_low = freq1;
        p.pregen_sweep_high = freq2;
    });
}

void SetRXAPreGenSweepRate(int channel, double rate)
{
    update_rx(channel, [&](RxParams &p) { p.pregen_sweep_rate = rate; });
}

void SetRXAPreGenRun(int channel, int run) { update_rx(channel, [&](RxParams &p) { p.pregen_run = run; }); }
void SetRXAPanelGain1(int channel, double gain) { update_rx(channel, [&](RxParams &p) { p.panel_gain = gain; }); }
void SetRXAPanelPan(int channel, double pan) { update_rx(channel, [&](RxParams &p) { p.panel_pan = pan; }); }
void SetRXAPanelBinaural(int channel, int bin) { update_rx(channel, [&](RxParams &p) { p.panel_binaural = bin; }); }
void SetRXAPanelRun(int channel, int run) { update_rx(channel, [&](RxParams &p) { p.panel_run = run; }); }

// Replaces the whole profile by copying the points into the table, so the caller may free or reuse
// F and G once the call returns.
void SetRXAEQProfile(int channel, int nfreqs, double *F, double *G)
{
    // A refused call leaves the old profile and rx_version untouched. Zero points is accepted even
    // with null arrays, and empties the profile.
    if (nfreqs < 0 || (nfreqs > 0 && (!F || !G)))
        return;
    update_rx(channel, [&](RxParams &p) {
        // Points beyond the table's room are dropped rather than overrun it.
        p.eq_points = std::min(nfreqs, RxParams::kMaxEqPoints);
        // Only the first eq_points entries are current: after a profile of 5 points, one of 3
        // overwrites entries 0 to 2 and leaves the old 3 and 4 in place.
        for (int i = 0; i < p.eq_points; ++i) {
            p.eq_freq[i] = F[i];
            p.eq_gain[i] = G[i];
        }
    });
}

// Switching the equaliser does not touch its points, so a profile can be set while it is off and
// is kept when it is switched off again.
void SetRXAEQRun(int channel, int run) { update_rx(channel, [&](RxParams &p) { p.eq_run = run; }); }

}  // extern "C"
