// The mcHF transceiver: receive I/Q from a stereo sound input (device 14,
// 16-bit, 48 kHz, left I and right Q), tuned over CAT through the rig-file
// engine. It does not transmit; its transmit operations only log.
#pragma once

#include "radio/sdrio_types.h"

#include <cstdint>

constexpr int kMchfDeviceIndex = 14;
constexpr double kMchfSampleRate = 48000.0;
constexpr int kMchfChannels = 2;            // I then Q
constexpr int kMchfCaptureFrames = 16384;   // frames per capture of the buffer
constexpr float kMchfSampleScale = 1.0f / 2048.0f;

// Captured 16-bit frames (I, Q) to samples, each value times 2^-11.
void mchf_convert_samples(const int16_t *frames, sdrio_sample *samples, int count);
// The rig's frequency unit: whole 10 Hz steps of the truncated frequency.
int mchf_frequency_units(double hz);

int mchf_open_device(int channel, const char *args);
int mchf_close_device(int channel);
int mchf_gpio_config(int channel);
int mchf_read(int channel, sdrio_sample *buffer, int count);
int mchf_write(int channel, sdrio_sample *buffer, int count);
int mchf_set_rx_sample_rate(int channel, double rate);
int mchf_set_rx_bandwidth(int channel, double bandwidth);
int mchf_set_rx_gain(int channel, double gain);
int mchf_set_rx_agc(int channel, int agc);
int mchf_set_rx_frequency(int channel, double frequency);
int mchf_set_rx_antenna(int channel, const char *antenna);
int mchf_set_tx_sample_rate(int channel, double rate);
int mchf_set_tx_bandwidth(int channel, double bandwidth);
int mchf_set_tx_gain(int channel, double gain);
int mchf_set_tx_frequency(int channel, double frequency);
int mchf_set_tx_antenna(int channel, const char *antenna);
// The receive-stream start: opens and starts the capture stream.
int mchf_audio_input_open(int channel, int max_samples);
int mchf_stop_rx_stream(int channel);
int mchf_start_tx_stream(int channel, int max_samples);

// Lists the computer's USB devices into the debug log; 0 or a libusb error.
int mchf_list_usb_devices();
