/*
 * Designs FIR filters and runs samples through them, with optional window shaping of the
 * coefficients. Creating a filter sizes its buffers, runs the generator picked by its type and
 * then multiplies the result by the window; retuning repeats those last two steps on the same
 * object. Filtering uses the finished coefficients and moves the delay line on, so a signal can be
 * passed in blocks of any size. The state sits in the filter without a lock, so calls on one
 * filter must not overlap.
 */
#include "cw/fir_filter.h"

#include <cmath>
#include <new>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double hamming(int i, int n) { return 0.54 - 0.46 * std::cos(2.0 * kPi * i / n); }
double hanning(int i, int n) { return 0.5 - 0.5 * std::cos(2.0 * kPi * i / n); }
double blackman(int i, int n)
{
    return 0.42 - 0.5 * std::cos(2.0 * kPi * i / n) + 0.08 * std::cos(4.0 * kPi * i / n);
}

struct WindowRow {
    const char *name;
    FirWindowFunction function;
};

// The row number is the window kind, which is the filter's window code less one: code 3 reaches
// row 2, Blackman.
constexpr WindowRow kWindows[] = {
    {"Hamming", hamming},
    {"Hanning", hanning},
    {"Blackman", blackman},
};

using Generator = void (*)(FirFilter *);
// Indexed by the filter's type, so the average has to stay in slot 4 to match FIR_AVERAGE.
constexpr Generator kGenerators[] = {
    fir_make_bandpass, fir_make_none, fir_make_none, fir_make_none, fir_make_average,
};

void run_generator(FirFilter *filter)
{
    if (filter->type >= 0 && filter->type < int(std::size(kGenerators)))
        kGenerators[filter->type](filter);
}

void shape(FirFilter *filter)
{
    if (filter->window)
        fir_window_apply(filter->window.get(), filter->coefficients.data());
}

}  // namespace

std::unique_ptr<FirWindow> fir_window_create(int kind, unsigned length)
{
    if (kind < 0 || kind >= int(std::size(kWindows)))
        return nullptr;
    auto window = std::unique_ptr<FirWindow>(new (std::nothrow) FirWindow);
    if (!window)
        return nullptr;
    // Set ahead of the resize: if that fails, the size 0 no longer matches taps, and
    // fir_window_apply then leaves the values alone.
    window->taps = length;
    window->name = kWindows[kind].name;
    window->function = kWindows[kind].function;
    try {
        window->coefficients.resize(length);
    } catch (const std::bad_alloc &) {
        return window;  // applies as nothing
    }
    // With one tap the loop below would pass n = 0 and divide 0 by 0, giving NaN.
    if (length == 1) {
        window->coefficients[0] = 1.0;
        return window;
    }
    // The symmetric form: both ends take the function's value at 0.
    for (unsigned i = 0; i < length; ++i)
        window->coefficients[i] = window->function(int(i), int(length) - 1);
    return window;
}

void fir_window_apply(const FirWindow *window, double *values)
{
    if (!window || !values || window->coefficients.size() != window->taps)
        return;
    for (uint32_t i = 0; i < window->taps; ++i)
        values[i] *= window->coefficients[i];
}

std::unique_ptr<FirFilter> fir_create(double fs, double f_low, double f_high, int type,
                                      int window_code, unsigned taps)
{
    if (taps == 0)
        return nullptr;
    auto filter = std::unique_ptr<FirFilter>(new (std::nothrow) FirFilter);
    if (!filter)
        return nullptr;
    filter->fs = fs;
    filter->f_low = f_low;
    filter->f_high = f_high;
    filter->type = type;
    filter->window_code = window_code;
    filter->taps = taps;
    try {
        filter->coefficients.assign(taps, 0.0);
        filter->delay_line.assign(2 * size_t(taps), 0.0);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    run_generator(filter.get());
    if (window_code >= FIR_HAMMING && window_code <= FIR_BLACKMAN) {
        filter->window = fir_window_create(window_code - 1, taps);
        if (!filter->window)
            return nullptr;
        shape(filter.get());
    }
    return filter;
}

void fir_retune(FirFilter *filter, double f_low, double f_high)
{
    if (!filter)
        return;
    filter->f_low = f_low;
    filter->f_high = f_high;
    // The generator overwrites the coefficients, so the window has to be multiplied in again after
    // it.
    run_generator(filter);
    shape(filter);
}

void fir_filter(FirFilter *filter, double *samples, unsigned n)
{
    if (!filter || !samples)
        return;
    const int taps = int(filter->taps);
    const double *h = filter->coefficients.data();
    double *line = filter->delay_line.data();
    for (unsigned s = 0; s < n; ++s) {
        const int at = filter->delay_index;
        line[at] = samples[s];
        // The second copy spares the sum a wrap. With 4 taps, a sample goes to slots 0 and 4 and
        // the next to 3 and 7; the sum then reads slots 3 to 6, meeting the older sample in slot
        // 4.
        line[at + taps] = samples[s];
        // Newest sample first, oldest last, in one contiguous run.
        const double *x = line + at;
        double y = 0.0;
        for (int k = 0; k < taps; ++k)
            y += h[k] * x[k];
        filter->delay_index = at == 0 ? taps - 1 : at - 1;
        samples[s] = y;
    }
}

void fir_make_bandpass(FirFilter *filter)
{
    const int n = int(filter->taps);
    const double w_high = 2.0 * kPi * filter->f_high / filter->fs;
    const double w_low = 2.0 * kPi * filter->f_low / filter->fs;
    for (int i = 0; i < n; ++i) {
        // Distance from the middle tap: 5 taps give -2 to 2, 4 taps give -1.5 to 1.5. Only an odd
        // count reaches 0, where the quotient would be 0 / 0 and its limit is used instead: a band
        // 300 Hz wide at 48000 Hz gives 0.0125.
        const double m = i - (n - 1) / 2.0;
        filter->coefficients[i] = m * kPi != 0.0
                                      ? (std::sin(m * w_high) - std::sin(m * w_low)) / (m * kPi)
                                      : (w_high - w_low) / kPi;
    }
}

void fir_make_none(FirFilter *) {}

void fir_make_average(FirFilter *filter)
{
    // The weights add up to 1, so before any window a steady input keeps its level once the delay
    // line is full.
    for (double &c : filter->coefficients)
        c = 1.0 / filter->taps;
}
