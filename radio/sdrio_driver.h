// The driver contract behind sdrio: one table of operations per radio family.
// Each family's table lives beside its driver (radio/drivers/<family>_sdrio.cpp)
// and follows the device layer's answer table: an operation the family serves
// without its driver is a capture-less lambda returning the fixed status
// (0, or SDRIO_NOT_SUPPORTED), so every entry of a built family is set.
#pragma once

#include "radio/sdrio_types.h"

#include <cstdint>

struct SdrioDriver {
    const char *family;  // "hackrf", "hermes", ...
    int (*open_device)(int channel, const char *args);
    int (*close_device)(int channel);
    int (*gpio_config)(int channel);
    int (*gpio_write)(int channel, int value);
    int (*read)(int channel, sdrio_sample *buffer, int count);
    int (*write)(int channel, sdrio_sample *buffer, int count);
    int (*set_rx_sample_rate)(int channel, double rate);
    int (*set_rx_bandwidth)(int channel, double bandwidth);
    int (*set_rx_gain)(int channel, double gain);
    int (*set_rx_agc)(int channel, int agc);
    int (*set_rx_frequency)(int channel, double frequency);
    int (*set_rx_antenna)(int channel, const char *antenna);
    int (*set_tx_sample_rate)(int channel, double rate);
    int (*set_tx_bandwidth)(int channel, double bandwidth);
    int (*set_tx_gain)(int channel, double gain);
    int (*set_tx_frequency)(int channel, double frequency);
    int (*set_tx_antenna)(int channel, const char *antenna);
    int (*set_channel_mode)(int channel, int mode);
    int (*start_rx_stream)(int channel, int max_samples);
    int (*start_tx_stream)(int channel, int max_samples);
    int (*stop_rx_stream)(int channel);
    // Optional (null where the family lacks them).
    int (*get_temperature)(int channel, double *celsius) = nullptr;
    // True once the driver has given up a stream the radio stopped sending.
    bool (*radio_lost)(int channel) = nullptr;
    // Frames the radio sent that never arrived, counted since the stream
    // started.
    uint64_t (*frames_lost)(int channel) = nullptr;
};

// The tables of the families, defined beside their drivers.
extern const SdrioDriver hermes_sdrio_driver;
