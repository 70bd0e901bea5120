// Spectrum analyzer of one display: a ring of complex input, a windowed FFT
// per frame, bins clipped and gathered into pixels by the detector, then
// averaged over frames. Pixels run from the lowest to the highest frequency
// and a full-scale complex tone reads 0 dB.
#ifndef ORVEX_WDSP_ANALYZER_H
#define ORVEX_WDSP_ANALYZER_H

#include <mutex>
#include <vector>

#include <fftw3.h>

namespace wdsp {

enum AnalyzerWindow { kWinRectangular, kWinHarris4, kWinHann, kWinFlatTop, kWinHamming, kWinKaiser, kWinHarris7 };
enum AnalyzerDetector { kDetPeak, kDetRosenfell, kDetAverage, kDetSample };
// Averaging over frames: a weighted (recursive) or a window average of the
// linear power or of its decibels, or a peak hold that decays.
enum AnalyzerAveraging {
    kAvPeakHold = -1,
    kAvNone = 0,
    kAvLinearWeighted = 1,
    kAvLinearWindow = 2,
    kAvLogWeighted = 3,
    kAvLogWindow = 4
};

struct AnalyzerSetup {
    int fft_size = 4096;
    int samples = 4096;  // pairs per feed
    int window = kWinHarris4;
    double kaiser_beta = 14.0;
    // Pairs successive frames may share: a frame comes no sooner than
    // fft_size - overlap pairs after the last. A negative overlap leaves at
    // least that many pairs between them, which are not even stored.
    int overlap = 0;
    int clip_low = 0, clip_high = 0;  // bins dropped at each end
    int pixels = 4096;
    int ring_size = 0;  // pairs the input ring holds; at least one FFT
};

class Analyzer {
public:
    explicit Analyzer(int max_fft_size);
    ~Analyzer();
    Analyzer(const Analyzer &) = delete;
    Analyzer &operator=(const Analyzer &) = delete;

    // Returns false (and keeps the old set-up) for values it cannot serve.
    bool configure(const AnalyzerSetup &setup);
    void set_detector(int mode);
    void set_averaging(int mode);
    void set_average_count(int count);
    void set_back_multiplier(double mult);

    // setup.samples (Q, I) pairs; makes a frame of the newest pairs when one
    // is wanted (see pixels) and the overlap's spacing has passed.
    void feed(const double *qi);
    // Writes setup.pixels values; returns whether a new frame came since the
    // last call, and asks for the next, which the next feed makes. So the
    // averaging steps once per frame the reader takes, whatever the rate.
    bool pixels(float *out);

private:
    void make_plan();  // for setup_.fft_size over fft_in_ and fft_out_
    void frame();
    // Stores the pairs of a feed that a later frame may read.
    void keep(const double *qi, size_t step, size_t fft, size_t samples);
    void window_pairs(const double *qi, size_t count, size_t first);
    void gather(const std::vector<double> &power);
    void average();
    double back_multiplier() const;

    std::mutex mutex_;
    int max_fft_;
    AnalyzerSetup setup_;
    int detector_ = kDetAverage;
    int averaging_ = kAvNone;
    int average_count_ = 2;
    double back_mult_ = 1.0;

    std::vector<double> window_;
    double window_gain_ = 1.0;  // (sum of the window)^2: a full-scale tone's bin power
    std::vector<double> ring_;  // (Q, I) pairs as fed: a frame swaps the ones it reads
    size_t ring_pos_ = 0;
    size_t ring_filled_ = 0;
    size_t since_frame_ = 0;
    fftw_complex *fft_in_ = nullptr;
    fftw_complex *fft_out_ = nullptr;
    fftw_plan plan_ = nullptr;
    unsigned planned_at_ = 0;  // the measured plans' generation plan_ was made at
    std::vector<double> power_;      // per bin, low to high frequency
    std::vector<double> frame_px_;   // per pixel, this frame (linear power)
    std::vector<double> history_;    // window averaging: the last frames, per pixel
    int history_frames_ = 0;
    int history_next_ = 0;
    std::vector<double> average_px_;  // linear power, or dB for the log averages
    std::vector<float> out_db_;       // what GetPixels hands out
    bool have_average_ = false;
    bool ready_ = false;
    bool wanted_ = true;  // the reader took the last frame
};

}  // namespace wdsp

#endif
