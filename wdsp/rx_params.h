// Every receive setting a channel holds. The values live in the channel
// table and outlast CloseChannel, so an open rebuilds the chain from them.
#ifndef ORVEX_WDSP_RX_PARAMS_H
#define ORVEX_WDSP_RX_PARAMS_H

namespace wdsp {

// RadioMode values the chain understands.
enum RxMode {
    kModeLsb = 0, kModeUsb = 1, kModeDsb = 2, kModeCwl = 3, kModeCwh = 4, kModeFm = 5,
    kModeAm = 6, kModeDigu = 7, kModeSpec = 8, kModeDigl = 9, kModeSam = 10, kModeDrm = 11,
    kModeWfm = 12
};

struct RxParams {
    int mode = kModeUsb;
    double passband_low = 150.0;
    double passband_high = 2850.0;
    int nc = 0;   // filter length; 0 takes the DSP block size
    int mp = 0;   // minimum-phase pass-band filter
    int shift_run = 1;
    double shift_freq = 0.0;
    double fm_deviation = 5000.0;
    double wfm_deviation = 75000.0;
    double am_sq_threshold = 0.25;
    int am_sq_run = 0;
    double fm_sq_threshold = 0.25;
    int fm_sq_run = 0;
    double wfm_sq_threshold = 0.25;
    int wfm_sq_run = 0;
    int agc_mode = 3;
    int agc_slope = 35;
    double agc_top = 80.0;
    int agc_attack = 2;
    int agc_hang = 0;
    int agc_decay = 250;
    int agc_hang_threshold = 100;
    int am_dsb_mode = 0;
    int emnr_run = 0;
    // NR2 as it starts when a caller only switches it on: after the AGC,
    // trained gain with the continuous minimum tracking, the combination
    // that lifts a slowly fading signal most (the minimum statistics lose
    // half of that when the fades are short).
    int emnr_position = 1;
    int emnr_gain_method = 3;
    int emnr_npe_method = 2;
    int emnr_ae_run = 0;
    double emnr_zeta_thresh = -0.5;
    double emnr_t2 = 0.2;
    int anr_taps = 64;
    int anr_delay = 16;
    double anr_gain = 0.0016;
    double anr_leakage = 0.1;
    unsigned anr_values_calls = 0;  // each values call starts the NR filter afresh
    int anr_run = 0;
    int anf_run = 0;
    // How often each adaptive stage was switched on: it starts afresh each
    // time, even when it went off and on again between two blocks.
    unsigned anr_starts = 0;
    unsigned anf_starts = 0;
    unsigned emnr_starts = 0;
    int snb_run = 0;
    int pregen_mode = 0;
    double pregen_tone_mag = 0.0;
    double pregen_tone_freq = 0.0;
    double pregen_sweep_low = 0.0;
    double pregen_sweep_high = 0.0;
    double pregen_sweep_rate = 0.0;
    int pregen_run = 0;
    double panel_gain = 1.0;
    double panel_pan = 0.5;
    int panel_binaural = 0;
    int panel_run = 1;
    static constexpr int kMaxEqPoints = 16;
    int eq_points = 8;
    double eq_freq[kMaxEqPoints] = {0, 150, 400, 1500, 6000, 12000, 15000, 20000};
    double eq_gain[kMaxEqPoints] = {0, 0, 0, 0, 0, 0, 0, 0};
    int eq_run = 0;
};

}  // namespace wdsp

#endif
