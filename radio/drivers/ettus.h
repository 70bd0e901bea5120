// Ettus USRP behind sdrio, through UHD's C interface. Settings are read back
// from the radio; the front-panel GPIO lines switch an external T/R relay.
#pragma once

#include "radio/sdrio_types.h"

int ettus_open_device(int channel, const char *args);
int ettus_close_device(int channel);
int ettus_gpio_config(int channel);
int ettus_set_rx_mode(int channel);
int ettus_set_tx_mode(int channel);

int ettus_set_rx_sample_rate(int channel, double rate);
int ettus_set_rx_bandwidth(int channel, double bandwidth);
int ettus_set_rx_gain(int channel, double gain);
int ettus_set_rx_agc(int channel, int agc);
int ettus_set_rx_frequency(int channel, double frequency);
int ettus_set_rx_antenna(int channel, const char *antenna);

int ettus_set_tx_sample_rate(int channel, double rate);
int ettus_set_tx_bandwidth(int channel, double bandwidth);
int ettus_set_tx_gain(int channel, double gain);
int ettus_set_tx_frequency(int channel, double frequency);
int ettus_set_tx_antenna(int channel, const char *antenna);

int ettus_start_rx_stream(int channel, int max_samples);
int ettus_start_tx_stream(int channel, int max_samples);
int ettus_stop_rx_stream(int channel);

int ettus_read(int channel, sdrio_sample *buffer, int count);
int ettus_write(int channel, sdrio_sample *buffer, int count);

// Front-panel GPIO: lines 8 and 9 drive the relay.
constexpr unsigned kEttusGpioMask = 0x300;
constexpr unsigned kEttusGpioReceive = 0x200;
constexpr unsigned kEttusGpioTransmit = 0x100;
