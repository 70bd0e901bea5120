// The driver of Hermes-class radios on the local Ethernet (protocol 1 over
// UDP port 1024): discovery, the data socket, a receive thread filling two
// receive rings, and a transmit thread sending the host stream from START to
// STOP (one frame per 126 ticks of the radio's 48 kHz clock, each carrying
// one register of the round and, while keyed, the transmit samples).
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
// True once the radio stopped streaming and START, sent again a few times,
// did not bring it back.
bool hermes_radio_lost(int channel);
// Gaps in the radio's sequence numbers since the last START, in frames.
uint64_t hermes_frames_lost(int channel);

// What the stream has counted since the last START.
struct hermes_statistics {
    uint64_t frames_received;  // taken data frames from the radio
    uint64_t frames_lost;      // gaps in the radio's sequence numbers
    uint64_t samples_lost;     // per receiver: lost frames x samples per frame
    uint64_t rx_dropped[2];    // receive samples dropped on a full ring
    uint64_t frames_sent;      // host stream frames
    uint64_t tx_underruns;     // keyed frames that found too few samples queued
    uint64_t tx_dropped;       // transmit samples dropped on a full ring
    int start_retries;         // START sent again after a silence
};
void hermes_get_statistics(hermes_statistics *out);

// Builds one outgoing frame carrying `command` (C0 without MOX) and its
// value, and sends it to the radio; 0, or -1 when the send failed.
int send_cntrl_cmd(int socket, uint8_t command, uint32_t value);

// Sends every discovery request to these IPv4 addresses (a comma-separated
// list) instead of the broadcast targets (nullptr or "" restores them). The
// simulated radios on loopback are found this way, without a datagram
// leaving the computer.
void hermes_set_discovery_address(const char *addresses);

// How long discovery collects answers in each of its rounds.
constexpr int kHermesDiscoveryRounds = 10;
constexpr int kHermesDiscoveryWaitMs = 200;
// A read that gets no sample for this long gives up.
constexpr int kHermesReadTimeoutMs = 1000;
// No frame from the radio for this long: START is sent again, up to
// kHermesStartRetries times, then the radio counts as lost.
constexpr int kHermesSilenceMs = 1000;
constexpr int kHermesStartRetries = 3;
