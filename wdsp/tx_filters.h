// Filter designs and liquid-dsp filter holders of the transmit chain.
#ifndef ORVEX_WDSP_TX_FILTERS_H
#define ORVEX_WDSP_TX_FILTERS_H

#include <complex>
#include <vector>

#include <liquid/liquid.h>

namespace wdsp {

using cfloat = std::complex<float>;

// Odd FIR length that keeps the transition band near 400 Hz at any rate.
unsigned tx_filter_length(int rate);

// Complex band-pass from low to high Hz (signed), unit gain in the pass band.
std::vector<cfloat> design_complex_bandpass(unsigned taps, double rate, double low, double high);

// Real FIR following an equaliser profile: gains in dB at the given points,
// linear in between, held beyond the last point.
std::vector<float> design_equaliser(unsigned taps, double rate, const double *freq,
                                    const double *gain_db, int points);

// liquid-dsp's FIR filter for real (float) or complex (cfloat) samples and
// taps; the taps can be replaced between samples.
template <typename T> struct FirApi;

template <> struct FirApi<float> {
    using handle = firfilt_rrrf;
    static constexpr auto create = firfilt_rrrf_create;
    static constexpr auto recreate = firfilt_rrrf_recreate;
    static constexpr auto execute_one = firfilt_rrrf_execute_one;
    static constexpr auto destroy = firfilt_rrrf_destroy;
};

template <> struct FirApi<cfloat> {
    using handle = firfilt_cccf;
    static constexpr auto create = firfilt_cccf_create;
    static constexpr auto recreate = firfilt_cccf_recreate;
    static constexpr auto execute_one = firfilt_cccf_execute_one;
    static constexpr auto destroy = firfilt_cccf_destroy;
};

template <typename T> class Fir {
public:
    explicit Fir(std::vector<T> taps) : taps_(std::move(taps)), filter_(Api::create(taps_.data(), taps_.size())) {}
    ~Fir() { Api::destroy(filter_); }
    Fir(const Fir &) = delete;
    Fir &operator=(const Fir &) = delete;

    void set_taps(std::vector<T> taps)
    {
        taps_ = std::move(taps);
        filter_ = Api::recreate(filter_, taps_.data(), taps_.size());
    }

    T step(T x)
    {
        T y;
        Api::execute_one(filter_, x, &y);
        return y;
    }

private:
    using Api = FirApi<T>;
    std::vector<T> taps_;
    typename Api::handle filter_;
};

using ComplexFir = Fir<cfloat>;
using RealFir = Fir<float>;

// First-order FM pre-emphasis (corners 300 Hz and 3 kHz), unity gain at 1 kHz
// so a 1 kHz tone deviates by exactly the set deviation.
class PreEmphasis {
public:
    explicit PreEmphasis(double rate);
    ~PreEmphasis();
    PreEmphasis(const PreEmphasis &) = delete;
    PreEmphasis &operator=(const PreEmphasis &) = delete;
    float step(float x);

private:
    iirfilt_rrrf filter_;
};

}  // namespace wdsp

#endif
