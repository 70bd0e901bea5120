// The transmit DSP layer: one record holding every transmit DSP setting
// (engine channel 8), and functions that store a setting and hand it to the
// engine. The layer takes no lock of its own around the engine.
#pragma once

#include "dsp/analyzer.h"
#include "dsp/audio_input.h"
#include "dsp/dsp_status.h"
#include "dsp/record_mutex.h"
#include "dsp/relaxed.h"
#include "radio/sdrio_types.h"

#include <vector>

constexpr int kTxEngineChannel = 8;
constexpr int kTxEqPoints = 8;

enum PostGenMode { POSTGEN_TONE = 0, POSTGEN_TWO_TONE = 1, POSTGEN_SWEEP = 3, POSTGEN_OFF = 9 };

struct DspTxChannel {
    int channel = kTxEngineChannel;
    int in_size = 0;
    int in_rate = 0;
    int dsp_size = 0;
    int dsp_rate = 0;
    int out_size = 0;  // most complex samples one block gives
    int out_rate = 0;
    int out_produced = 0;  // complex samples the last exchange gave
    long long out_slack = 0;  // how far the pairs given run ahead of in_size x out_rate / in_rate, in 1/in_rate
    Relaxed<int> monitor_on = 0;
    Relaxed<int> monitor_gain = 0;
    Relaxed<int> vac_on = 0;
    int vac_channels = 0;
    int vac_frames = 0;
    int vac_rate = 0;
    Relaxed<double> vac_gain = 0.0;
    std::vector<double> vac_buffer;   // VAC frames as read, stereo pairs
    std::vector<double> vac_pending;  // resampled frames not yet handed out
    int vac_pending_frames = 0;
    void *vac_resampler = nullptr;
    int eq_run = 1;
    double eq_freq[kTxEqPoints] = {0, 150, 400, 1500, 6000, 12000, 15000, 20000};
    double eq_gain[kTxEqPoints] = {0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    int alc_attack = 1;
    int alc_decay = 10;
    int alc_st = 1;
    Relaxed<double> mic_gain = 0.0;
    int leveler_attack = 1;
    int leveler_decay = 100;
    double leveler_top = 5.0;
    int leveler_st = 0;
    int pregen_mode = 0;
    int pregen_run = 0;
    double pregen_tone_mag = 0.0;
    double pregen_tone_freq = 0.0;
    double pregen_sweep_freq2 = 0.0;
    double pregen_sweep_rate = 0.0;
    int postgen_mode = POSTGEN_TONE;
    int postgen_run = 0;
    double postgen_magn1 = 0.0;
    double postgen_magn2 = 0.0;
    double postgen_freq1 = 0.0;
    double postgen_freq2 = 0.0;
    double postgen_sweep_rate = 0.0;
    double ctcss_freq = 100.0;
    int ctcss_run = 0;
    double am_carrier_level = 0.0;
    int compressor_run = 0;
    double compressor_gain = 0.0;
    int min_phase = 1;
    int channel_type = 1;
    int channel_state = 0;
    double delay_up = 0.01;
    double slew_up = 0.025;
    double delay_down = 0.0;
    double slew_down = 0.01;
    int bfo = 0;
    int mode = 0;
    int bandpass_window = 1;
    int bandpass_run = 1;
    double bandpass_low = 32.0;
    double bandpass_high = 23000.0;
    double fm_deviation = 5000.0;
    int fm_emph_position = 0;
    int panel_run = 1;
    int panel_select = 2;
    double panel_gain = 1.0;
    AnalyzerBlock analyzer;
    // Lets the VAC input be released while the SDR thread may be reading it.
    RecordMutex vac_mutex;
};

extern DspTxChannel tx_channel;
extern AudioInput *tx_mic_input;  // the microphone, for the life of the program
extern AudioInput *tx_vac_input;  // while the VAC input is on

// Life cycle. in_size audio frames at in_rate become out_size complex
// samples at out_rate.
dsp_status dsptx_init(int in_size, int in_rate, int dsp_size, int dsp_rate, int out_size,
                      int out_rate, int fps);
dsp_status dsptx_open(int ch);
dsp_status dsptx_close(int ch);
dsp_status dsptx_start(int ch);
dsp_status dsptx_stop(int ch);
// The most complex samples one transmit block gives.
int dsptx_out_size(int ch);
// Complex samples the last dsptx_exchange gave, all fresh: where the radio
// rate is not a whole multiple of the audio block's, a block gives one more
// or one fewer than the one before, so the radio gets exactly
// in_size x out_rate / in_rate samples per block over time.
int dsptx_produced(int ch);

// One block of frames stereo pairs from the VAC input when it is on, else the microphone.
dsp_status dsptx_read_input(int ch, double *in, int frames);
// One block: in_size stereo pairs in; out (scratch, 2 x out_size doubles)
// gets the engine's (Q, I) pairs and out_f32 the same samples as (I, Q),
// dsptx_produced of them.
dsp_status dsptx_exchange(int ch, double *in, double *out, sdrio_sample *out_f32);

// Setters
dsp_status dsptx_set_mode(int ch, int mode);
dsp_status dsptx_set_fm_deviation(int ch, double hz);
dsp_status dsptx_set_postgen(int ch, int mode, double magn1, double magn2, double freq1,
                             double freq2, int run);
dsp_status dsptx_set_eq_profile(int ch);
dsp_status dsptx_monitor_on(int ch);
dsp_status dsptx_monitor_off(int ch);
dsp_status dsptx_mon_gain(int ch, int percent);
dsp_status dsptx_audio_gain(int ch, int percent);

// Virtual-audio-cable input
dsp_status dsptx_vac_open(int ch, const char *device_name, int channels, int frames, int rate);
dsp_status dsptx_vac_close(int ch);
dsp_status dsptx_vac_gain(int ch, int percent);

// Display analyzer
dsp_status dsptx_create_analyzer(int ch);
dsp_status dsptx_set_analyzer(int ch, int width_px, int height_px, double pan, double zoom,
                              int window);
dsp_status dsptx_reconfig_analyzer(int ch, int detector, int average, int average_num,
                                   int average_mult);
dsp_status dsptx_get_pixels(int ch, float *pixels, int *ready);
dsp_status dsptx_destroy_analyzer(int ch);
