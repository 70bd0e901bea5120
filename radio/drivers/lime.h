// Lime SDR behind sdrio, through LimeSuite. Receive rates below 1.536 MHz run
// the board at 1.536 MHz and keep every n-th sample; frequencies below 10 MHz
// put the LO at 10 MHz and let the NCO make up the difference.
#pragma once

#include "radio/sdrio_device.h"

#include <lime/LimeSuite.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// The oversampling chosen for a requested rate (0: the library's choice).
size_t lime_oversampling(double rate);
// The board rate and decimation for a requested receive rate.
struct LimeRxRate {
    double board_rate;
    int decimation;
};
LimeRxRate lime_rx_rate(double rate);
// Antenna ports by name; any other name is port 0.
size_t lime_rx_antenna_port(const char *name);
size_t lime_tx_antenna_port(const char *name);

constexpr int kLimeReadTimeoutMs = 100;
constexpr int kLimeWriteTimeoutMs = 1000;

constexpr int kLimeNcoEntries = 16;

// One opened Lime board channel: the library's handle, the streams with the
// locks a read or write holds while it uses them, the decimation buffer and
// each side's NCO state.
class LimeDevice final : public SdrioDevice {
public:
    LimeDevice(int channel, lms_device_t *board);
    ~LimeDevice() override;

    // Initialises the board for the channel; the first failure's status.
    int init();
    int close() override;
    int gpio_config(int) override;
    int gpio_write(int, int value) override;
    int get_temperature(int, double *celsius) override;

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

    // One side's NCO state and the texts of its log lines.
    struct NcoSide {
        bool tx;
        double table[kLimeNcoEntries];
        double phase;
        int index;
        const char *lo_line;
        const char *lo_10mhz_line;
        const char *nco_set_line;
        const char *nco_get_line;
        const char *index_line;
        const char *result_line;
    };

private:
    lms_device_t *board() const { return board_.load(); }
    int set_frequency(NcoSide &side, double frequency);
    int read_nco(NcoSide &side, const char *table_line, const char *index_line);
    int stop_rx();
    int start_stream(int max_samples, bool tx);
    int set_lpf(bool tx, double bandwidth);
    int set_gain(bool tx, double gain);
    int set_antenna(bool tx, const char *antenna);

    const int channel_;
    // Read by the SDR thread's read and write, cleared by close.
    std::atomic<lms_device_t *> board_;
    std::unique_ptr<lms_stream_t> rx_stream_;
    std::unique_ptr<lms_stream_t> tx_stream_;
    int decimation_ = 0;
    std::vector<sdrio_sample> decimation_buffer_;
    // Held by a read or write for as long as it uses its stream, so a stop
    // or close waits for it before the stream goes.
    std::mutex rx_use_;
    std::mutex tx_use_;
    std::vector<sdrio_sample> tx_scratch_;
    NcoSide rx_nco_;
    NcoSide tx_nco_;
};
