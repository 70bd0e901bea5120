// Lime SDR behind sdrio, through LimeSuite. Receive rates below 1.536 MHz run
// the board at 1.536 MHz and keep every n-th sample; frequencies below 10 MHz
// put the LO at 10 MHz and let the NCO make up the difference.
#pragma once

#include "radio/sdrio_types.h"

#include <cstddef>

int lime_open_device(int channel, const char *args);
int lime_close_device(int channel);
int lime_gpio_config(int channel);
int lime_gpio_write(int channel, int value);
int lime_get_temperature(int channel, double *temperature);

int lime_set_rx_sample_rate(int channel, double rate);
int lime_set_rx_bandwidth(int channel, double bandwidth);
int lime_set_rx_gain(int channel, double gain);
int lime_set_rx_agc(int channel, int agc);
int lime_set_rx_frequency(int channel, double frequency);
int lime_set_rx_antenna(int channel, const char *antenna);

int lime_set_tx_sample_rate(int channel, double rate);
int lime_set_tx_bandwidth(int channel, double bandwidth);
int lime_set_tx_gain(int channel, double gain);
int lime_set_tx_frequency(int channel, double frequency);
int lime_set_tx_antenna(int channel, const char *antenna);

int lime_start_rx_stream(int channel, int max_samples);
int lime_start_tx_stream(int channel, int max_samples);
int lime_stop_rx_stream(int channel);

int lime_read(int channel, sdrio_sample *buffer, int count);
int lime_write(int channel, sdrio_sample *buffer, int count);

// The oversampling chosen for a requested rate (0: the library's choice).
size_t lime_oversampling(double rate);
// The board rate and decimation for a requested receive rate.
struct LimeRxRate {
    double board_rate;
    int decimation;
};
LimeRxRate lime_rx_rate(double rate);
// Antenna ports by name; any other name is port 0.
size_t lime_rx_antenna_port(const char *name);
size_t lime_tx_antenna_port(const char *name);

constexpr int kLimeReadTimeoutMs = 100;
constexpr int kLimeWriteTimeoutMs = 1000;
