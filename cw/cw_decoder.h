// The CW decoder's signal path: receive audio in frames of 256 samples,
// band-pass filtered, windowed and transformed; the magnitude of the tone's
// bin (the pass-band bin with the most power over time) goes to the decoder
// thread once a frame. The spectrum display shows the pass band scaled by
// an automatic gain.
// Process runs on the SDR thread; everything else on the GUI thread.
#pragma once

#include "cw/agc_control.h"
#include "cw/fir_filter.h"

#include <fftw3.h>

#include <atomic>
#include <memory>

constexpr int kCwFrameSize = 256;
constexpr int kCwBins = kCwFrameSize / 2;  // 128 magnitudes, bins 0..127
constexpr int kCwStatsFrames = 80;

// The last frame's magnitudes, bin j at j x (rate / 256) Hz, for the
// decoder's spectrum display; written by the SDR thread, read whole.
extern std::atomic<double> cw_spectrum[kCwBins];
void cwspectrum_set_data(const double *values, int count);

class CwDecoder {
public:
    CwDecoder(double sample_rate, double tone_freq, double bandwidth, int agc_type, int wpm,
              int autospeed_range, int wpm_min, int wpm_max);
    ~CwDecoder();
    CwDecoder(const CwDecoder &) = delete;
    CwDecoder &operator=(const CwDecoder &) = delete;

    // count samples per channel; channels 1: consecutive samples, otherwise
    // the first of each group of `channels`. A frame left short at the end
    // of a block is completed by the next block.
    void Process(const double *samples, int channels, int count);

    void SetTone(double hz);
    void SetBandwidth(double hz);
    void SetSpeed(int wpm);
    void SetRange(int wpm);
    // Moves up to size - 1 decoded characters into buffer, terminated.
    void GetText(char *buffer, int size);

    double GetAgcGain() const { return agc_gain_seen.load(std::memory_order_relaxed); }
    double GetAverage() const { return stats_average.load(std::memory_order_relaxed); }
    double GetPeak() const { return last_peak.load(std::memory_order_relaxed); }
    double GetPeakFreq() const { return last_peak_freq.load(std::memory_order_relaxed); }
    double GetThreshold() const;
    int GetDit() const;
    int GetDah() const;
    int GetWpm() const;

    // The pass band as bins, for tests and the trace (GUI thread, or tests
    // between Process calls).
    int low_bin() const { return pass.low_bin; }
    int high_bin() const { return pass.high_bin; }
    int tone_bin() const { return pass.tone_bin; }

private:
    struct PassBand {
        double low_cut = 0.0;
        double high_cut = 0.0;
        double filter_low = 0.0;  // the edges as the filter takes them
        double filter_high = 0.0;
        int tone_bin = 0;
        int low_bin = 0;
        int high_bin = 0;
    };

    void SetToneBins(PassBand &band) const;
    double filter_edge(double hz) const;
    void set_speed();         // caller holds the shared mutex
    void set_speed_window();  // caller holds the shared mutex
    void publish_pass_band();  // caller holds the shared mutex
    void process_frame();
    int signal_bin();
    double peak_frequency(int bin) const;

    // Fixed at construction or changed on the GUI thread under the mutex.
    int wpm;
    int autospeed_range;
    int agc_type;
    int wpm_min;
    int wpm_max;
    double sample_rate;
    double tone_freq;
    double bandwidth;
    double freq_step;
    double frame_seconds;
    PassBand pass;  // the GUI thread's view

    // The SDR thread's: a pass band handed over between frames.
    PassBand pending;       // guarded by the shared mutex
    bool pending_new = false;  // guarded
    PassBand active;
    double agc_gain = 3.0;  // the gain of the next frame's pass band

    std::unique_ptr<FirFilter> decoder_filter;
    std::unique_ptr<FirWindow> frame_window;
    std::unique_ptr<AgcControl> decoder_agc;
    double *fft_in = nullptr;
    double *fft_out = nullptr;
    fftw_plan fft_plan = nullptr;
    double frame[kCwFrameSize] = {};
    int frame_fill = 0;
    double magnitudes[kCwBins] = {};
    double raw[kCwBins + 1] = {};  // unlimited, unscaled: what the decoder reads
    double bin_power[kCwBins] = {};  // each bin's power, averaged over time
    double stats_ring[kCwStatsFrames] = {};
    int stats_index = 0;
    int stats_count = 0;

    std::atomic<double> agc_gain_seen{1.0};
    std::atomic<double> stats_average{0.0};
    std::atomic<double> last_peak{0.0};
    std::atomic<double> last_peak_freq{0.0};
};
