// The receive DSP layer: one record per receiver holding every receive DSP
// setting, and functions that store a setting and hand it to the engine.
// A channel is opened from its record, so values stored while it is closed
// take effect at the next open.
#pragma once

#include "dsp/analyzer.h"
#include "dsp/audio_output.h"
#include "dsp/dsp_status.h"
#include "dsp/relaxed.h"

#include <mutex>
#include <vector>

constexpr int kNumRxChannels = 2;
constexpr int kEqPoints = 8;

enum AgcMode { AGC_OFF = 0, AGC_LONG = 1, AGC_SLOW = 2, AGC_MEDIUM = 3, AGC_FAST = 4 };

// The record's values; every field starts at its default.
struct DspRxValues {
    int channel = 0;
    int in_size = 0;
    int in_rate = 0;
    int dsp_size = 0;
    int dsp_rate = 0;
    int out_size = 0;
    int out_rate = 0;
    int vac_on = 0;  // read and written under the mutex
    int vac_channels = 0;
    int vac_frames = 0;
    int vac_rate = 0;
    Relaxed<double> vac_gain = 0.0;
    std::vector<double> vac_buffer;  // resampled stereo pairs
    void *vac_resampler = nullptr;
    int min_phase = 0;
    int channel_type = 0;
    int channel_state = 0;
    double delay_up = 0.01;
    double slew_up = 0.025;
    double delay_down = 0.0;
    double slew_down = 0.01;
    int bfo = 1;
    int mode = 0;
    double passband_low = 0.0;
    double passband_high = 0.0;
    double fm_deviation = 5000.0;
    int fm_squelch_run = 0;
    int am_squelch_run = 0;
    double squelch_threshold = 0.25;
    int agc_mode = AGC_MEDIUM;
    int agc_slope = 35;
    double agc_top = 80.0;
    int agc_attack = 0;
    int agc_hang = 0;
    int agc_decay = 0;
    double agc_hang_threshold = 0.0;
    double panel_gain = 0.05;
    double panel_pan = 0.5;
    Relaxed<bool> mute = false;
    int panel_binaural = 0;
    int panel_run = 1;
    int eq_run = 1;
    double eq_freq[kEqPoints] = {0, 150, 400, 1500, 6000, 12000, 15000, 20000};
    double eq_gain[kEqPoints] = {0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    double div_i[2] = {1.0, 0.0};
    double div_q[2] = {1.0, 0.0};
    int div_run = 0;
    Relaxed<int> nb1_run = 0;
    Relaxed<int> nb2_run = 0;
    int anr_run = 0;
    int emnr_run = 0;
    int anf_run = 0;
    int snb_run = 0;
    int emnr_ae_run = 0;
    int emnr_position = 0;
    int emnr_gain_method = 3;
    int emnr_npe_method = 0;
    double emnr_zeta_thresh = -0.5;
    double emnr_t2 = 0.2;
    int anr_taps = 64;
    int anr_delay = 16;
    double anr_gain = 0.0016;
    double anr_leakage = 0.1;
    int anf_taps = 64;
    int anf_delay = 16;
    double anf_gain = 0.0016;
    double anf_leakage = 0.1;
    int pregen_mode = 0;
    int pregen_run = 0;
    double pregen_tone_mag = 0.0;
    double pregen_tone_freq = 0.0;
    double pregen_sweep_freq2 = 0.0;
    double pregen_sweep_rate = 0.0;
    int am_dsb_mode = 0;
    int shift_run = 1;
    double shift_freq = 0.0;
    AnalyzerBlock analyzer;
};

// The mutex serialises the engine calls of the channel (setters, exchange,
// VAC resampling, spectrum feed and analyzer set-up); it is never reset.
struct DspRxChannel : DspRxValues {
    std::mutex mutex;
};

extern DspRxChannel rx_channels[kNumRxChannels];
extern AudioOutput *rx_audio_output;  // the speaker, for the life of the program
extern AudioOutput *rx_vac_output;    // while the VAC output is on

// Life cycle
dsp_status dsprx_init(int in_size, int in_rate, int dsp_size, int dsp_rate, int out_size,
                      int out_rate, int fps);
dsp_status dsprx_open(int ch);
dsp_status dsprx_close(int ch);
dsp_status dsprx_start(int ch);
dsp_status dsprx_stop(int ch);
// One received block of in_size (Q, I) pairs; out gets out_size stereo pairs.
dsp_status dsprx_exchange(int ch, double *in, double *out);

// Diversity mixer (receiver 2 rotated onto receiver 1, or the other way).
dsp_status dsprx_set_diversity(int ch, double gain, double phase, int reference, int run);
dsp_status dsprx_diversity_combine(int ch, double *rx1, double *rx2, double *out);

// Virtual-audio-cable output
dsp_status dsprx_vac_open(int ch, const char *device_name, int channels, int frames, int rate);
dsp_status dsprx_vac_close(int ch);
dsp_status dsprx_vac_gain(int ch, int percent);

// WAV recording of the speaker audio in the settings folder. The start
// fails with -1 for a channel that is none, kRecordNoSpeaker while the
// speaker's stream is not open (the recording is what the speaker is given,
// so the file would stay an empty header) and kRecordNoFile when the file
// cannot be created.
constexpr dsp_status kRecordNoSpeaker = -2;
constexpr dsp_status kRecordNoFile = -3;
dsp_status dsprx_record_start(int ch, const char *file_name);
dsp_status dsprx_record_stop(int ch);
// Why the recording stopped by itself (a write failed), with what the file
// holds; empty while it records or when none was started.
QString dsprx_record_stopped_by(int ch);

// Setters: store in the record, then send to the engine under the mutex.
dsp_status dsprx_set_mode(int ch, int mode);
dsp_status dsprx_set_passband(int ch, double low, double high);
dsp_status dsprx_set_fm_deviation(int ch, double hz);
dsp_status dsprx_set_squelch(int ch, int run, double threshold);
dsp_status dsprx_set_agc(int ch, int mode, int slope, double top);
dsp_status dsprx_set_nb1(int ch, int run);
dsp_status dsprx_set_nb2(int ch, int run);
dsp_status dsprx_set_nr(int ch, int run);
dsp_status dsprx_set_nr2(int ch, int run);
dsp_status dsprx_set_anf(int ch, int run);
// The NR (ANR) and NR2 values of the record, sent whether the stages run or
// not; the engine starts NR afresh with them, and NR2 when they differ. The
// engine's notch keeps its own values: the record's ANF values are not sent.
dsp_status dsprx_set_noise_values(int ch);
dsp_status dsprx_set_snb(int ch, int run);
dsp_status dsprx_set_binaural(int ch, int on);
dsp_status dsprx_set_panel_gain(int ch, int volume);
dsp_status dsprx_set_freq_shift(int ch, int enable, double offset_hz);
dsp_status dsprx_set_eq_profile(int ch);
dsp_status dsprx_set_mute(int ch, int mute);

// Display analyzer
dsp_status dsprx_create_analyzer(int ch);
dsp_status dsprx_set_analyzer(int ch, int width_px, int height_px, double pan, double zoom,
                              int window);
dsp_status dsprx_reconfig_analyzer(int ch, int detector, int average, int average_num,
                                   int average_mult);
dsp_status dsprx_get_pixels(int ch, float *pixels, int *ready);
dsp_status dsprx_destroy_analyzer(int ch);
