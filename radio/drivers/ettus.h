// Ettus USRP behind sdrio, through UHD's C interface. Settings are read back
// from the radio; the front-panel GPIO lines switch an external T/R relay.
#pragma once

#include "radio/sdrio_device.h"

#include <uhd.h>

#include <atomic>
#include <mutex>
#include <vector>

// Front-panel GPIO: lines 8 and 9 drive the relay.
constexpr unsigned kEttusGpioMask = 0x300;
constexpr unsigned kEttusGpioReceive = 0x200;
constexpr unsigned kEttusGpioTransmit = 0x100;

// One opened USRP, serving its receive and transmit channels 0 and 1: UHD's
// handle and the streamers with the locks a read or write holds while it
// uses them.
class EttusDevice final : public SdrioDevice {
public:
    explicit EttusDevice(uhd_usrp_handle usrp) : usrp_(usrp) {}
    ~EttusDevice() override;

    int close() override;
    int gpio_config(int channel) override;
    // The channel mode keys the radio through its front-panel GPIO lines.
    int set_channel_mode(int channel, int mode) override;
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
    // The radio for a channel index within range; null otherwise.
    uhd_usrp_handle usrp(int channel) const;
    int set_gpio_out(int channel, unsigned value, const char *line);
    template <typename Set, typename Get>
    int set_and_read_back(int channel, double value, double log_scale, const char *request_line,
                          const char *actual_line, Set set, Get get);
    int set_antenna(int channel, const char *antenna, uhd_error (*select)(uhd_usrp_handle, const char *, size_t),
                    const char *line);
    void free_rx();
    void free_tx();
    int stop_rx();

    // Read by the SDR thread's read and write, cleared by close.
    std::atomic<uhd_usrp_handle> usrp_;
    uhd_rx_streamer_handle rx_streamer_ = nullptr;
    uhd_rx_metadata_handle rx_metadata_ = nullptr;
    uhd_tx_streamer_handle tx_streamer_ = nullptr;
    uhd_tx_metadata_handle tx_metadata_ = nullptr;
    size_t rx_max_samples_ = 0;
    // A read or write holds its lock while it uses its streamer, so a stop
    // or a close waits for it before freeing the streamer.
    std::mutex rx_use_;
    std::mutex tx_use_;
    std::vector<sdrio_sample> tx_scratch_;
};
