// HackRF behind sdrio, through libhackrf. The device runs at four times the
// requested receive rate; reads bring it down with the DSP engine's resampler.
#pragma once

#include "radio/sdrio_types.h"

#include <hackrf.h>

int hackrf_open_device(int channel, const char *args);
int hackrf_close_device(int channel);
int hackrf_print_info(int channel);

int hackrf_set_rx_sample_rate(int channel, double rate);
int hackrf_set_rx_bandwidth(int channel, double bandwidth);
int hackrf_set_rx_frequency(int channel, double frequency);
int hackrf_set_rx_gain(int channel, double gain);
int hackrf_set_rx_agc(int channel, int agc);
int hackrf_set_rx_antenna(int channel, const char *antenna);

int hackrf_set_tx_sample_rate(int channel, double rate);
int hackrf_set_tx_bandwidth(int channel, double bandwidth);
int hackrf_set_tx_frequency(int channel, double frequency);
int hackrf_set_tx_gain(int channel, double gain);
int hackrf_set_tx_antenna(int channel, const char *antenna);

int hackrf_start_rx_stream(int channel, int max_samples);
int hackrf_stop_rx_stream(int channel);
int hackrf_start_tx_stream(int channel, int max_samples);

int hackrf_read(int channel, sdrio_sample *buffer, int count);
int hackrf_write(int channel, sdrio_sample *buffer, int count);

// Transfer callbacks, run on libhackrf's streaming thread.
int hackrf_rx_callback(hackrf_transfer *transfer);
int hackrf_tx_callback(hackrf_transfer *transfer);

// The gain splits of the receive and transmit chains.
struct HackrfRxGain {
    int amp;
    int lna;
    int vga;
};
struct HackrfTxGain {
    int amp;
    int txvga;
};
HackrfRxGain hackrf_rx_gain_split(double gain);
HackrfTxGain hackrf_tx_gain_split(double gain);

// Sample conversions between the device's signed bytes and floats.
double hackrf_byte_to_sample(int8_t value);
int8_t hackrf_sample_to_byte(float value);

// How long a read or write waits for the device before giving up.
constexpr int kHackrfStallMs = 1000;
constexpr int kHackrfRingPairs = 32768;
