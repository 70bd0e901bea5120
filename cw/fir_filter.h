// Small FIR helpers of the CW decoder: a filter with a doubled circular delay
// line, its coefficient generators, and the classic analysis windows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

using FirWindowFunction = double (*)(int i, int n);

struct FirWindow {
    uint32_t taps = 0;
    std::vector<double> coefficients;  // empty when their allocation failed
    const char *name = nullptr;
    FirWindowFunction function = nullptr;
};

// Generator codes of a filter.
enum FirType { FIR_BANDPASS = 0, FIR_AVERAGE = 4 };
// Window codes of a filter: 0 none, 1 Hamming, 2 Hanning, 3 Blackman.
enum FirWindowCode { FIR_NO_WINDOW = 0, FIR_HAMMING = 1, FIR_HANNING = 2, FIR_BLACKMAN = 3 };

struct FirFilter {
    double fs = 0.0;
    double f_low = 0.0;
    double f_high = 0.0;
    int type = 0;
    int window_code = 0;
    std::vector<double> delay_line;  // 2 x taps: each sample is held twice
    int delay_index = 0;             // slot the next sample is written to
    std::vector<double> coefficients;
    uint32_t taps = 0;
    std::unique_ptr<FirWindow> window;  // none when window_code is 0
};

// Window kinds 0 Hamming, 1 Hanning, 2 Blackman; none for any other kind.
std::unique_ptr<FirWindow> fir_window_create(int kind, unsigned length);
// values[i] *= coefficient i for every i below the window's length.
void fir_window_apply(const FirWindow *window, double *values);

// None when taps is 0 or memory runs out.
std::unique_ptr<FirFilter> fir_create(double fs, double f_low, double f_high, int type,
                                      int window_code, unsigned taps);
// New band edges; the history carries over.
void fir_retune(FirFilter *filter, double f_low, double f_high);
// Filters n samples in place, continuing the filter's history.
void fir_filter(FirFilter *filter, double *samples, unsigned n);

void fir_make_bandpass(FirFilter *filter);
void fir_make_none(FirFilter *filter);
void fir_make_average(FirFilter *filter);
