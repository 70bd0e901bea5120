// SDRplay RSP receivers behind sdrio, through the "mir_sdr" interface
// (platform/sdrplay). Receive only: the stream callback fills a ring per
// channel from which reads take blocks of complex floats.
#pragma once

#include "radio/sdrio_types.h"

int sdrplay_open_device(int channel, const char *args);
int sdrplay_close_device(int channel);
int sdrplay_read(int channel, sdrio_sample *buffer, int count);

int sdrplay_set_rx_sample_rate(int channel, double rate);
int sdrplay_set_rx_bandwidth(int channel, double bandwidth);
int sdrplay_set_rx_gain(int channel, double gain);
int sdrplay_set_rx_agc(int channel, int agc);
int sdrplay_set_rx_frequency(int channel, double frequency);
int sdrplay_set_rx_antenna(int channel, const char *antenna);

int sdrplay_start_rx_stream(int channel, int max_samples);
int sdrplay_stop_rx_stream(int channel);

// Callbacks handed to the interface; the context is the channel's record.
void sdrplay_rx_callback(short *i_values, short *q_values, unsigned int first_sample, int gain_changed,
                         int rf_changed, int fs_changed, unsigned int sample_count, unsigned int reset,
                         unsigned int hw_removed, void *context);
void gain_change_callback(unsigned int gain_reduction, unsigned int lna_gain_reduction, void *context);

// The hardware rate and decimation for a requested rate.
struct SdrplayRatePlan {
    int decimation_enable;
    int decimation_factor;
    int wideband;
    double hardware_rate;
};
SdrplayRatePlan sdrplay_rate_plan(double rate);
// The IF bandwidth code in kHz for a bandwidth in Hz.
int sdrplay_bandwidth_code(double bandwidth);
// The band of a frequency in MHz; a change of band reinitialises the stream.
int sdrplay_band_index(double frequency_mhz);
// The gain reduction in dB for a gain in dB.
int sdrplay_gain_reduction(double gain);
// The names of the interface's status codes and of the hardware versions.
const char *sdrplay_error_name(int status);
const char *sdrplay_hardware_name(int hw_version);

constexpr int kSdrplayRingEntries = 65536;
constexpr int kSdrplayStallMs = 1000;
