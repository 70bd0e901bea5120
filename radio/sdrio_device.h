// The driver contract behind sdrio: one object per opened radio. Every
// operation names the channel, the radio's receiver or transmitter it is
// for; a family with one of each ignores it. A family's
// factory opens the radio into a device object that owns everything the open
// made (library handles, sockets, threads, rings, buffers); sdrio_close asks
// it to close, and its destructor releases whatever is still held, so a
// close can never leave half a device behind.
#pragma once

#include "radio/sdrio_types.h"

#include <cstdint>
#include <memory>
#include <string>

class SdrioDevice {
public:
    SdrioDevice() = default;
    SdrioDevice(const SdrioDevice &) = delete;
    SdrioDevice &operator=(const SdrioDevice &) = delete;
    virtual ~SdrioDevice() = default;

    // Ends the streams and releases the radio; the answer is the family's
    // close status. The destructor does the same for a device never closed.
    virtual int close() = 0;

    virtual int read(int channel, sdrio_sample *buffer, int count) = 0;
    virtual int write(int channel, sdrio_sample *buffer, int count) = 0;
    virtual int set_rx_sample_rate(int channel, double rate) = 0;
    virtual int set_rx_bandwidth(int channel, double bandwidth) = 0;
    virtual int set_rx_gain(int channel, double gain) = 0;
    virtual int set_rx_agc(int channel, int agc) = 0;
    virtual int set_rx_frequency(int channel, double frequency) = 0;
    virtual int set_rx_antenna(int channel, const char *antenna) = 0;
    virtual int set_tx_sample_rate(int channel, double rate) = 0;
    virtual int set_tx_bandwidth(int channel, double bandwidth) = 0;
    virtual int set_tx_gain(int channel, double gain) = 0;
    virtual int set_tx_frequency(int channel, double frequency) = 0;
    virtual int set_tx_antenna(int channel, const char *antenna) = 0;
    virtual int start_rx_stream(int channel, int max_samples) = 0;
    virtual int start_tx_stream(int channel, int max_samples) = 0;
    virtual int stop_rx_stream(int channel) = 0;

    // What a family without GPIO lines or keying of its own answers.
    virtual int gpio_config(int) { return SDRIO_OK; }
    virtual int gpio_write(int, int) { return SDRIO_OK; }
    virtual int set_channel_mode(int, int) { return SDRIO_OK; }
    // The radio's temperature in degrees Celsius.
    virtual int get_temperature(int, double *) { return SDRIO_NOT_SUPPORTED; }
    // True once the device has given up a stream the radio stopped sending.
    virtual bool radio_lost(int) const { return false; }
    // False for a device without a sample stream: its reads fail by design,
    // so nothing may take that for a lost radio.
    virtual bool streams() const { return true; }
    // The stream's lost and left-out frames, since it started.
    virtual sdrio_damage stream_damage(int) const { return {0, 0}; }
    // The stream's stops and the starts sent again, since it started.
    virtual sdrio_stops stream_stops(int) const { return {0, 0}; }
    // A radio with several receivers opened through one channel serves the
    // others too; by default a device serves only the channel it was opened
    // on.
    virtual bool serves(int) const { return false; }
};

// What a family's factory answers: the open's status and, when it is 0, the
// open device; a failed open may name its reason, in words for the operator.
struct SdrioOpened {
    int status = SDRIO_ERROR;
    std::unique_ptr<SdrioDevice> device;
    std::string error;
};

// Opens the family's radio for a channel with the device arguments.
using SdrioFactory = SdrioOpened (*)(int channel, const char *args);

// The factories of the families, defined beside their drivers.
SdrioOpened open_demo_device(int channel, const char *args);
SdrioOpened open_bladerf_device(int channel, const char *args);
SdrioOpened open_ettus_device(int channel, const char *args);
SdrioOpened open_hackrf_device(int channel, const char *args);
SdrioOpened open_hermes_device(int channel, const char *args);
SdrioOpened open_lime_device(int channel, const char *args);
SdrioOpened open_mchf_device(int channel, const char *args);
SdrioOpened open_sdrplay_device(int channel, const char *args);

// The factory's answer for an open that gave the status: the device only
// when the open succeeded, so a failed open is destroyed at once, and the
// reason only when it failed.
inline SdrioOpened sdrio_opened(int status, std::unique_ptr<SdrioDevice> device, std::string error = {})
{
    if (status != SDRIO_OK)
        device.reset();
    else
        error.clear();
    return {status, std::move(device), std::move(error)};
}
