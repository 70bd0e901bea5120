// The demo device: a radio without samples, for running the program with
// none attached. Every setting is taken; reads and writes fail. Tests build
// their stand-in radios on it.
#pragma once

#include "radio/sdrio_device.h"
#include "radio/sdrio_log_limit.h"

#include <mutex>

class DemoDevice : public SdrioDevice {
public:
    int close() override { return SDRIO_OK; }
    int gpio_config(int) override { return SDRIO_ERROR; }
    int gpio_write(int, int) override { return SDRIO_ERROR; }
    int read(int channel, sdrio_sample *buffer, int count) override;
    int write(int, sdrio_sample *, int) override { return SDRIO_ERROR; }
    int set_rx_sample_rate(int, double) override { return SDRIO_OK; }
    int set_rx_bandwidth(int, double) override { return SDRIO_OK; }
    int set_rx_gain(int, double) override { return SDRIO_OK; }
    int set_rx_agc(int, int) override { return SDRIO_OK; }
    int set_rx_frequency(int, double) override { return SDRIO_OK; }
    int set_rx_antenna(int, const char *) override { return SDRIO_OK; }
    int set_tx_sample_rate(int, double) override { return SDRIO_OK; }
    int set_tx_bandwidth(int, double) override { return SDRIO_OK; }
    int set_tx_gain(int, double) override { return SDRIO_OK; }
    int set_tx_frequency(int, double) override { return SDRIO_OK; }
    int set_tx_antenna(int, const char *) override { return SDRIO_OK; }
    int start_rx_stream(int, int) override { return SDRIO_OK; }
    int start_tx_stream(int, int) override { return SDRIO_OK; }
    int stop_rx_stream(int) override { return SDRIO_OK; }
    // Any channel reaches the one demo device.
    bool serves(int) const override { return true; }
    // It has no samples: it runs until it is stopped.
    bool streams() const override { return false; }

private:
    std::mutex limit_mutex_;
    SdrioLogLimit limit_;
};
