// HackRF behind sdrio, through libhackrf. The device runs at four times the
// requested receive rate; reads bring it down with the DSP engine's resampler.
#pragma once

#include "radio/sdrio_device.h"

#include <hackrf.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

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

// One opened HackRF: the library's handle (with the library kept initialised
// while it lives), the byte rings between the SDR thread and libhackrf's
// streaming thread, and the receive resampler.
class HackrfDevice final : public SdrioDevice {
public:
    // Takes the open handle; hackrf_init has been called for it.
    explicit HackrfDevice(hackrf_device *device) : device_(device) {}
    ~HackrfDevice() override;

    int close() override;
    int print_info();

    int read(int, sdrio_sample *buffer, int count) override;
    int write(int, sdrio_sample *buffer, int count) override;
    int set_rx_sample_rate(int, double rate) override;
    int set_rx_bandwidth(int, double bandwidth) override;
    int set_rx_gain(int, double gain) override;
    int set_rx_agc(int, int agc) override;
    int set_rx_frequency(int, double frequency) override;
    int set_rx_antenna(int, const char *antenna) override;
    int set_tx_sample_rate(int, double rate) override;
    int set_tx_bandwidth(int, double bandwidth) override;
    int set_tx_gain(int, double gain) override;
    int set_tx_frequency(int, double frequency) override;
    int set_tx_antenna(int, const char *antenna) override;
    int start_rx_stream(int, int max_samples) override;
    int start_tx_stream(int, int max_samples) override;
    int stop_rx_stream(int) override;

    // Transfer callbacks, run on libhackrf's streaming thread.
    int rx_transfer(hackrf_transfer *transfer);
    int tx_transfer(hackrf_transfer *transfer);

private:
    // Pairs of signed bytes, I then Q, between the SDR thread and libhackrf's.
    struct ByteRing {
        std::mutex lock;
        std::condition_variable changed;
        int8_t pairs[kHackrfRingPairs][2] = {};
        int count = 0;
        int write = 0;
        int read = 0;

        // Full of silence: what a transmit stream begins with.
        void fill_with_silence();
    };

    void set_streaming(ByteRing &ring, std::atomic<bool> &flag, bool on);
    void free_resampler();
    int enable_antenna(const char *antenna, const char *line);
    int log_only() const;

    // Read by the SDR thread's read and write, cleared by close.
    std::atomic<hackrf_device *> device_;
    std::atomic<bool> rx_streaming_{false};
    std::atomic<bool> tx_streaming_{false};
    int requested_rate_ = 0;
    int device_rate_ = 0;
    int max_block_ = 0;

    // The resampler and its buffers belong to the read; start and stop
    // replace them only while holding read_lock_, so a read in progress
    // keeps them alive.
    std::mutex read_lock_;
    std::vector<double> resample_in_;
    std::vector<double> resample_out_;
    void *resampler_ = nullptr;

    ByteRing rx_ring_;
    // Each transmit stream starts with the ring full of silence, so its
    // first transfers carry zeros whatever an earlier stream left behind.
    ByteRing tx_ring_;
};
