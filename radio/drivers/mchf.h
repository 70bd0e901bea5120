// The mcHF transceiver: receive I/Q from a stereo sound input (device 14,
// 16-bit, 48 kHz, left I and right Q), tuned over CAT through the rig-file
// engine. It does not transmit; its transmit operations only log.
#pragma once

#include "radio/sdrio_device.h"

#include <portaudio.h>

#include <cstdint>
#include <memory>

constexpr int kMchfDeviceIndex = 14;
constexpr double kMchfSampleRate = 48000.0;
constexpr int kMchfChannels = 2;            // I then Q
constexpr int kMchfCaptureFrames = 16384;   // frames per capture of the buffer
constexpr float kMchfSampleScale = 1.0f / 2048.0f;

// Captured 16-bit frames (I, Q) to samples, each value times 2^-11.
void mchf_convert_samples(const int16_t *frames, sdrio_sample *samples, int count);
// The rig's frequency unit: whole 10 Hz steps of the truncated frequency.
int mchf_frequency_units(double hz);

// Lists the computer's USB devices into the debug log; 0 or a libusb error.
int mchf_list_usb_devices();

// The mcHF behind sdrio, serving every channel: the capture stream and its
// buffer. The rig itself is reached through the rig-file engine's thread,
// which the factory starts and the close ends; tuning hands it the frequency.
class MchfDevice final : public SdrioDevice {
public:
    ~MchfDevice() override;

    int close() override;
    bool serves(int) const override { return true; }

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
    // The receive-stream start: opens and starts the capture stream.
    int start_rx_stream(int channel, int max_samples) override;
    int start_tx_stream(int channel, int max_samples) override;
    int stop_rx_stream(int channel) override;

private:
    struct StreamCloser {
        void operator()(PaStream *stream) const;
    };

    void read_stream(sdrio_sample *buffer, int count);
    void open_capture();

    std::unique_ptr<PaStream, StreamCloser> stream_;
    PaStreamParameters stream_parameters_{};
    int16_t capture_buffer_[kMchfCaptureFrames * kMchfChannels] = {};
    bool open_ = true;
};
