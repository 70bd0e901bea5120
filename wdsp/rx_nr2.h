// Spectral noise reduction (NR2): short-time FFT frames with 50 % overlap, a
// noise power estimate per bin and a gain per bin from the a priori SNR
// (decision-directed). Works on complex samples; real audio passes with a
// zero imaginary part.
//   gain method 0 Wiener, 1 MMSE amplitude, 2 MMSE log amplitude, 3 Wiener
//   with bins whose a priori SNR is below 10^T1 scaled by T2;
//   noise estimate 0 minimum statistics, 1 speech-presence MMSE,
//   2 continuous minimum tracking;
//   artefact filter: gains smoothed over neighbouring bins.
#ifndef ORVEX_WDSP_RX_NR2_H
#define ORVEX_WDSP_RX_NR2_H

#include "wdsp/stage_guard.h"

#include <complex>
#include <fftw3.h>
#include <vector>

namespace wdsp {

using cfloat = std::complex<float>;
using cdouble = std::complex<double>;

struct Nr2Settings {
    int gain_method = 3;
    int npe_method = 0;
    int ae_run = 0;
    double zeta_thresh = -0.5;
    double t2 = 0.2;
};

class SpectralNr {
public:
    explicit SpectralNr(int rate);
    ~SpectralNr();
    SpectralNr(const SpectralNr &) = delete;
    SpectralNr &operator=(const SpectralNr &) = delete;

    void configure(const Nr2Settings &settings) { settings_ = settings; }
    // The band the signal can occupy, in signed Hz; only its bins are worked
    // out (the rest stay at the floor gain). Real input (audio with a zero
    // imaginary part) takes 0 .. max(|low|, |high|) and mirrors the gains.
    // Allocates nothing.
    void set_band(double low_hz, double high_hz, bool real_input);
    // Delays by one frame (delay() samples).
    void process(cdouble *samples, int count);
    int delay() const { return size_; }
    void reset();

private:
    void process_frame();
    void estimate_noise();
    void compute_gains();
    void fill_outside_band();

    Nr2Settings settings_;
    int rate_;
    int size_;  // FFT length
    int hop_;
    int frames_seen_ = 0;
    int fill_ = 0;
    cfloat *fft_;
    fftwf_plan forward_, backward_;
    std::vector<float> window_;
    // Two hops each: the input's older hop and the one being filled
    // (filling_), the output's hop being served (served_) and the last
    // frame's second half.
    std::vector<cfloat> input_, output_;
    int filling_ = 1, served_ = 0;
    std::vector<float> power_, smoothed_, noise_, prev_clean_, gain_, scratch_;
    // minimum statistics: minimum of the current sub-window and of the past ones
    std::vector<float> sub_min_, past_min_;
    std::vector<float> spp_, presence_;
    int sub_frames_ = 0, sub_len_ = 1, sub_index_ = 0;
    static constexpr int kSubWindows = 8;
    std::vector<float> history_min_;  // kSubWindows x size_
    std::vector<int> bins_;           // the band's bins
    bool real_input_ = false;
    InputSpan input_span_;
    StageGuard guard_{"NR2"};
};

}  // namespace wdsp

#endif
