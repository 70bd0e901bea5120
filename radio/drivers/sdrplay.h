// SDRplay RSP receivers behind sdrio, through the "mir_sdr" interface
// (platform/sdrplay). Receive only: the stream callback fills a ring per
// channel from which reads take blocks of complex floats.
#pragma once

#include "radio/sdrio_device.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// Callbacks handed to the interface; the context is the channel's record.
void sdrplay_rx_callback(short *i_values, short *q_values, unsigned int first_sample, int gain_changed,
                         int rf_changed, int fs_changed, unsigned int sample_count, unsigned int reset,
                         unsigned int hw_removed, void *context);
void gain_change_callback(unsigned int gain_reduction, unsigned int lna_gain_reduction, void *context);

// The hardware rate and decimation for a requested rate.
struct SdrplayRatePlan {
    int decimation_enable;
    int decimation_factor;
    int wideband;
    double hardware_rate;
};
SdrplayRatePlan sdrplay_rate_plan(double rate);
// The IF bandwidth code in kHz for a bandwidth in Hz.
int sdrplay_bandwidth_code(double bandwidth);
// The band of a frequency in MHz; a change of band reinitialises the stream.
int sdrplay_band_index(double frequency_mhz);
// The gain reduction in dB for a gain in dB.
int sdrplay_gain_reduction(double gain);
// The names of the interface's status codes and of the hardware versions.
const char *sdrplay_error_name(int status);
const char *sdrplay_hardware_name(int hw_version);

constexpr int kSdrplayRingEntries = 65536;
constexpr int kSdrplayStallMs = 1000;
constexpr int kSdrplayChannels = 2;

struct SdrplayEntry {
    short i;
    short q;
};

// What the interface keeps for one receive channel: its settings and the
// ring the stream callback fills.
struct SdrplayChannel {
    int hw_version = 0;
    int duo_tuner = 0;
    int max_block = 0;
    // Written by the gain-change callback on the interface's thread.
    std::atomic<int> gain_reduction{0};
    std::atomic<int> lna_gain_reduction{0};
    int system_gain_reduction = 0;
    int samples_per_packet = 0;
    std::atomic<bool> gain_update_allowed{false};
    double fs_mhz = 0;
    double rf_mhz = 0;
    int decimation_enable = 0;
    int decimation_factor = 1;
    int wideband = 0;
    int bandwidth_khz = 200;
    int current_band = 0;
    std::atomic<bool> streaming{false};
    // Set by the stream callback when the interface reports the device gone.
    std::atomic<bool> hw_removed{false};
    float sample_scale = 16384.0f;
    std::mutex ring_lock;
    std::condition_variable ring_changed;
    SdrplayEntry ring[kSdrplayRingEntries] = {};
    int ring_count = 0;
    int ring_write = 0;
    int ring_read = 0;
};

// The opened SDRplay receiver, serving its channels 0 and 1. Receive only:
// transmitting and keying are not supported, a write sends nothing.
class SdrplayDevice final : public SdrioDevice {
public:
    ~SdrplayDevice() override;

    // Lists the interface's devices and selects the first for the channel;
    // a failed open names its reason in `why`.
    int open(int channel, std::string *why);
    int close() override;
    bool serves(int channel) const override;

    int read(int channel, sdrio_sample *buffer, int count) override;
    int write(int, sdrio_sample *, int) override { return SDRIO_OK; }
    int set_rx_sample_rate(int channel, double rate) override;
    int set_rx_bandwidth(int channel, double bandwidth) override;
    int set_rx_gain(int channel, double gain) override;
    int set_rx_agc(int channel, int agc) override;
    int set_rx_frequency(int channel, double frequency) override;
    int set_rx_antenna(int channel, const char *antenna) override;
    int set_tx_sample_rate(int, double) override { return SDRIO_NOT_SUPPORTED; }
    int set_tx_bandwidth(int, double) override { return SDRIO_NOT_SUPPORTED; }
    int set_tx_gain(int, double) override { return SDRIO_NOT_SUPPORTED; }
    int set_tx_frequency(int, double) override { return SDRIO_NOT_SUPPORTED; }
    int set_tx_antenna(int, const char *) override { return SDRIO_NOT_SUPPORTED; }
    int set_channel_mode(int, int) override { return SDRIO_NOT_SUPPORTED; }
    int start_rx_stream(int channel, int max_samples) override;
    int start_tx_stream(int, int) override { return SDRIO_NOT_SUPPORTED; }
    int stop_rx_stream(int channel) override;

private:
    // The channel's record once the device is selected; null otherwise.
    SdrplayChannel *record(int channel);

    int channel_ = 0;
    SdrplayChannel channels_[kSdrplayChannels];
    // Set once the device was selected and until the close releases it.
    std::atomic<bool> selected_{false};
};
