// bladeRF behind sdrio, through libbladeRF's synchronous interface. Samples
// move as SC16 Q11: signed 16-bit I and Q with full scale at +-2048.
#pragma once

#include "radio/sdrio_device.h"

#include <libbladeRF.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// SC16 Q11 conversions; sending saturates at the format's 12-bit range.
float bladerf_q11_to_sample(int16_t value);
int16_t bladerf_sample_to_q11(float value);

// The board's gain for a gain in dB.
int bladerf_board_gain(double gain);

// The receive buffer holds at least this many samples, more when the stream
// start declares a larger block.
constexpr int kBladerfBufferSamples = 8192;
constexpr unsigned kBladerfTimeoutMs = 100;

// One opened bladeRF, serving its channels 0 and 1: the library's handle and
// the sample buffers with the locks a read or write holds while it uses them.
class BladerfDevice final : public SdrioDevice {
public:
    // Opened through the channel, whose modules the close disables.
    BladerfDevice(bladerf *board, int channel) : board_(board), channel_(channel) {}
    ~BladerfDevice() override;

    int close() override;
    int print_info(int channel);
    bool serves(int channel) const override;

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

private:
    // The board for a channel index within range; null otherwise.
    bladerf *board(int channel) const;
    int start_stream(int channel, int max_samples, bool tx);

    // Read by the SDR thread's read and write, cleared by close.
    std::atomic<bladerf *> board_;
    const int channel_;
    // Signed values I, Q, I, Q ...; sized for the stream's largest block at start.
    std::vector<int16_t> rx_buffer_ = std::vector<int16_t>(2 * kBladerfBufferSamples);
    std::vector<int16_t> tx_buffer_ = std::vector<int16_t>(2 * kBladerfBufferSamples);
    // Held by a read or write while it uses its buffer, and by the stream
    // start that resizes it.
    std::mutex rx_use_;
    std::mutex tx_use_;
};
