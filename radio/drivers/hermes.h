// The driver of Hermes-class radios on the local Ethernet (protocol 1 over
// UDP port 1024): discovery, the data socket, a receive thread filling two
// receive rings and a transmit thread sending the command round while keyed.
// One radio per process. Every operation takes the channel first and
// returns an sdrio status.
#pragma once

#include "radio/sdrio_types.h"

#include <cstdint>

int hermes_open_device(int channel, const char *args);
int hermes_close_device(int channel);
int hermes_read(int channel, sdrio_sample *buffer, int count);
int hermes_write(int channel, sdrio_sample *buffer, int count);
int hermes_set_rx_sample_rate(int channel, double rate);
int hermes_set_rx_frequency(int channel, double frequency);
int hermes_set_rx_gain(int channel, double gain);
int hermes_set_rx_agc(int channel, int agc);
int hermes_set_rx_antenna(int channel, const char *antenna);
int hermes_set_rx_bandwidth(int channel, double bandwidth);
int hermes_set_tx_frequency(int channel, double frequency);
int hermes_set_tx_gain(int channel, double gain);
int hermes_set_tx_antenna(int channel, const char *antenna);
int hermes_set_tx_bandwidth(int channel, double bandwidth);
int hermes_set_tx_sample_rate(int channel, double rate);
int hermes_set_channel_mode(int channel, int mode);
int hermes_start_rx_stream(int channel);
int hermes_stop_rx_stream(int channel);
int hermes_start_tx_stream(int channel);
int hermes_gpio_config(int channel);
int hermes_gpio_write(int channel, int value);
int hermes_get_temperature(int channel, double *celsius);

// Builds one outgoing frame carrying `command` (C0 without MOX) and its
// value, and sends it to the radio; 0, or -1 when the send failed.
int send_cntrl_cmd(int socket, uint8_t command, uint32_t value);

// Sends every discovery request to this one IPv4 address instead of the
// broadcast targets (nullptr or "" restores them). The simulated radio on
// loopback is found this way, without a datagram leaving the computer.
void hermes_set_discovery_address(const char *address);

// How long discovery waits for an answer in each of its rounds.
constexpr int kHermesDiscoveryRounds = 10;
constexpr int kHermesDiscoveryWaitMs = 200;
// A read that gets no sample for this long gives up.
constexpr int kHermesReadTimeoutMs = 1000;
