// bladeRF behind sdrio, through libbladeRF's synchronous interface. Samples
// move as SC16 Q11: signed 16-bit I and Q with full scale at +-2048.
#pragma once

#include "radio/sdrio_types.h"

#include <cstdint>

int bladerf_open_device(int channel, const char *args);
int bladerf_close_device(int channel);
int bladerf_print_info(int channel);

int bladerf_set_rx_sample_rate(int channel, double rate);
int bladerf_set_rx_bandwidth(int channel, double bandwidth);
int bladerf_set_rx_gain(int channel, double gain);
int bladerf_set_rx_agc(int channel, int agc);
int bladerf_set_rx_frequency(int channel, double frequency);
int bladerf_set_rx_antenna(int channel, const char *antenna);

int bladerf_set_tx_sample_rate(int channel, double rate);
int bladerf_set_tx_bandwidth(int channel, double bandwidth);
int bladerf_set_tx_gain(int channel, double gain);
int bladerf_set_tx_frequency(int channel, double frequency);
int bladerf_set_tx_antenna(int channel, const char *antenna);

int bladerf_start_rx_stream(int channel, int max_samples);
int bladerf_start_tx_stream(int channel, int max_samples);
int bladerf_stop_rx_stream(int channel);

int bladerf_read(int channel, sdrio_sample *buffer, int count);
int bladerf_write(int channel, sdrio_sample *buffer, int count);

// SC16 Q11 conversions; sending saturates at the format's 12-bit range.
float bladerf_q11_to_sample(int16_t value);
int16_t bladerf_sample_to_q11(float value);

// The board's gain for a gain in dB.
int bladerf_board_gain(double gain);

// The receive buffer holds at least this many samples, more when the stream
// start declares a larger block.
constexpr int kBladerfBufferSamples = 8192;
constexpr unsigned kBladerfTimeoutMs = 100;
