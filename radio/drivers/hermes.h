// The driver of Hermes-class radios on the local Ethernet (protocol 1 over
// UDP port 1024): discovery, the data socket, a receive thread filling two
// receive rings, and a transmit thread sending the host stream from START to
// STOP (one frame per 126 ticks of the radio's 48 kHz clock, each carrying
// one register of the round and, while keyed, the transmit samples).
// One HermesDevice per opened radio. Every operation takes the channel first
// and returns an sdrio status.
#pragma once

#include "radio/sdrio_device.h"

#include <cstdint>
#include <memory>
#include <string>

// What the stream has counted since the last START.
struct hermes_statistics {
    uint64_t frames_received;  // taken data frames from the radio
    uint64_t frames_lost;      // gaps in the radio's sequence numbers
    uint64_t frames_out_of_sequence;  // left out: numbered far from the radio's sequence
    uint64_t samples_lost;     // per receiver: lost frames x samples per frame
    uint64_t rx_dropped[2];    // receive samples dropped on a full ring
    uint64_t frames_sent;      // host stream frames
    uint64_t tx_underruns;     // keyed frames that found too few samples queued
    uint64_t tx_dropped;       // transmit samples dropped on a full ring
    int start_retries;         // START sent again after a silence
    int stream_stops;          // silences that START was sent again for
};

struct HermesLink;
struct NetBackend;

// Where a device looks for its radio besides the address its arguments name.
struct HermesNetwork {
    // Every discovery request goes to these IPv4 addresses (a comma-separated
    // list) instead of the broadcast targets; empty: the broadcast targets.
    // The simulated radios on loopback are found this way, without a
    // datagram leaving the computer.
    std::string discovery_addresses;
    // The socket calls the device makes: a test's stand-in, or nullptr for
    // the system's.
    const NetBackend *sockets = nullptr;
};

// One opened radio. Its link (sockets, rings, control image, the receive
// and transmit threads) is shared with the threads' bodies, so a body that
// a close had to detach keeps what it uses until it ends.
class HermesDevice final : public SdrioDevice {
public:
    explicit HermesDevice(HermesNetwork network = {});
    // Closes the radio when it was not closed.
    ~HermesDevice() override;

    // Opens the radio for channel 0 (discovery, data socket, the threads);
    // the other channels use channel 0's open and open nothing.
    int open(int channel, const char *args);
    int close() override;

    int read(int channel, sdrio_sample *buffer, int count) override;
    int write(int channel, sdrio_sample *buffer, int count) override;
    int set_rx_sample_rate(int channel, double rate) override;
    int set_rx_bandwidth(int channel, double bandwidth) override;
    int set_rx_gain(int channel, double gain) override;
    int set_rx_agc(int channel, int agc) override;
    int set_rx_frequency(int channel, double frequency) override;
    int set_rx_antenna(int channel, const char *antenna) override;
    int set_tx_sample_rate(int channel, double rate) override;
    int set_tx_bandwidth(int channel, double bandwidth) override;
    int set_tx_gain(int channel, double gain) override;
    int set_tx_frequency(int channel, double frequency) override;
    int set_tx_antenna(int channel, const char *antenna) override;
    int start_rx_stream(int channel, int max_samples) override;
    int start_tx_stream(int channel, int max_samples) override;
    int stop_rx_stream(int channel) override;
    int gpio_config(int channel) override;
    int gpio_write(int channel, int value) override;
    int set_channel_mode(int channel, int mode) override;
    int get_temperature(int channel, double *celsius) override;
    // True once the radio stopped streaming and START, sent again a few
    // times, did not bring it back.
    bool radio_lost(int channel) const override;
    // Frames lost in the radio's sequence and frames left out as far from
    // it, since the last START.
    sdrio_damage stream_damage(int channel) const override;
    // The silences since the last START, and the STARTs sent again for them.
    sdrio_stops stream_stops(int channel) const override;
    // Receiver 2 and the transmitter are served through the open channel.
    bool serves(int) const override { return true; }

    hermes_statistics statistics() const;
    // Why the last open failed, in words for the operator (empty when it
    // named no reason).
    std::string open_error() const;
    // True while the open's receive, or transmit, thread exists.
    bool has_rx_worker() const;
    bool has_tx_worker() const;

private:
    int channel_ = 0;
    bool closed_ = true;
    std::shared_ptr<HermesLink> link_;
};

// The family's factory (open_hermes_device, in sdrio_device.h) with the
// network the device looks for its radio on.
SdrioOpened open_hermes_device(int channel, const char *args, const HermesNetwork &network);

// How long discovery collects answers in each of its rounds.
constexpr int kHermesDiscoveryRounds = 10;
constexpr int kHermesDiscoveryWaitMs = 200;
// A read that gets no sample for this long gives up.
constexpr int kHermesReadTimeoutMs = 1000;
// No frame from the radio for this long: START is sent again, up to
// kHermesStartRetries times, then the radio counts as lost.
constexpr int kHermesSilenceMs = 1000;
constexpr int kHermesStartRetries = 3;
