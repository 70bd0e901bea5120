// Resampler over interleaved sample pairs (complex I/Q or stereo audio).
// A rational rate with small factors uses liquid's exact P/Q resampler, so
// 4:1 gives exactly a quarter of the input; any other rate liquid's
// multi-stage arbitrary resampler, whose output count varies per call.
#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numeric>
#include <vector>

#include <liquid/liquid.h>

#include "wdsp/wdsp.h"

namespace {

using cfloat = std::complex<float>;

constexpr unsigned kMaxFactor = 1024;  // largest P or Q served exactly
constexpr double kMaxRatio = 256.0;
constexpr unsigned kSemiLength = 16;
constexpr float kBandwidth = 0.45f;
constexpr float kStopbandDb = 80.0f;

class Resampler {
public:
    virtual ~Resampler() = default;
    // Works on n pairs; returns the pairs written to out.
    int run(const double *in, double *out, int n)
    {
        in_.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            in_[static_cast<size_t>(k)] = cfloat(static_cast<float>(in[2 * k]), static_cast<float>(in[2 * k + 1]));
        const int produced = convert(n);
        for (int k = 0; k < produced; ++k) {
            out[2 * k] = out_[static_cast<size_t>(k)].real();
            out[2 * k + 1] = out_[static_cast<size_t>(k)].imag();
        }
        return produced;
    }

protected:
    virtual int convert(int n) = 0;
    std::vector<cfloat> in_;
    std::vector<cfloat> out_;
};

// Exact P/Q: whole groups of Q inputs make P outputs, a remainder waits.
class RationalResampler final : public Resampler {
public:
    // The band is given relative to the input rate: narrowed when decimating.
    RationalResampler(unsigned p, unsigned q)
        : p_(p), q_(q), bandwidth_(kBandwidth * std::min(1.0f, static_cast<float>(p) / q)),
          filter_(rresamp_crcf_create_kaiser(p, q, kSemiLength, bandwidth_, kStopbandDb))
    {
        // liquid's default scale leaves a gain of sqrt(Q/P); this one is unity.
        rresamp_crcf_set_scale(filter_, 2.0f * bandwidth_);
    }
    ~RationalResampler() override { rresamp_crcf_destroy(filter_); }

private:
    int convert(int n) override
    {
        pending_.insert(pending_.end(), in_.begin(), in_.begin() + n);
        const size_t groups = pending_.size() / q_;
        out_.resize(groups * p_);
        if (groups > 0)
            rresamp_crcf_execute_block(filter_, pending_.data(), static_cast<unsigned>(groups), out_.data());
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(groups * q_));
        return static_cast<int>(groups * p_);
    }

    unsigned p_, q_;
    float bandwidth_;
    rresamp_crcf filter_;
    std::vector<cfloat> pending_;
};

class ArbitraryResampler final : public Resampler {
public:
    explicit ArbitraryResampler(double ratio) : ratio_(ratio), filter_(msresamp_crcf_create(static_cast<float>(ratio), kStopbandDb)) {}
    ~ArbitraryResampler() override { msresamp_crcf_destroy(filter_); }

private:
    int convert(int n) override
    {
        out_.resize(static_cast<size_t>(std::ceil(1.0 + 2.0 * ratio_ * n)) + 16);
        unsigned produced = 0;
        msresamp_crcf_execute(filter_, in_.data(), static_cast<unsigned>(n), out_.data(), &produced);
        return static_cast<int>(produced);
    }

    double ratio_;
    msresamp_crcf filter_;
};

}  // namespace

extern "C" {

void *create_resampleV(int in_rate, int out_rate)
{
    if (in_rate <= 0 || out_rate <= 0)
        return nullptr;
    const double ratio = static_cast<double>(out_rate) / in_rate;
    if (ratio > kMaxRatio || ratio < 1.0 / kMaxRatio)
        return nullptr;
    const int g = std::gcd(in_rate, out_rate);
    const unsigned p = static_cast<unsigned>(out_rate / g);
    const unsigned q = static_cast<unsigned>(in_rate / g);
    if (p <= kMaxFactor && q <= kMaxFactor)
        return new RationalResampler(p, q);
    return new ArbitraryResampler(ratio);
}

void xresampleV(double *in, double *out, int in_count, int *out_count, void *resampler)
{
    if (out_count == nullptr)
        return;
    *out_count = 0;
    if (resampler == nullptr || in == nullptr || out == nullptr || in_count <= 0)
        return;
    *out_count = static_cast<Resampler *>(resampler)->run(in, out, in_count);
}

void destroy_resampleV(void *resampler) { delete static_cast<Resampler *>(resampler); }

}  // extern "C"
