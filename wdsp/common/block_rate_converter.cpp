#include "wdsp/common/block_rate_converter.h"

#include <algorithm>
#include <cmath>
#include <liquid/liquid.h>

namespace wdsp {

namespace {

constexpr float kStopBandDb = 100.0f;
constexpr double kMarginDb = 10.0;
// The polyphase converter's pass-band, as a fraction of the lower rate.
constexpr double kPassEdge = 0.35;
constexpr int kMostStages = 12;

// log2(in / out) when in is out times a power of two (at least 2), else 0.
int halvings(int in_count, int out_count)
{
    if (out_count <= 0 || in_count <= out_count || in_count % out_count != 0)
        return 0;
    const int ratio = in_count / out_count;
    if ((ratio & (ratio - 1)) != 0)
        return 0;
    int stages = 0;
    for (int r = ratio; r > 1; r /= 2)
        ++stages;
    return stages <= kMostStages ? stages : 0;
}

}  // namespace

HalfBandStage::HalfBandStage(int in_count, double pass_edge) : in_count_(in_count)
{
    // Kaiser's length for the transition from pass_edge to 1/2 - pass_edge,
    // rounded up to the half-band form 4M - 1. The estimate falls short for
    // the shortest filters, so it and the window are made for a margin more.
    const double transition = 0.5 - 2.0 * pass_edge;
    const int estimate = static_cast<int>(std::ceil((kStopBandDb + kMarginDb - 7.95) / (14.36 * transition))) + 1;
    const int half_taps = std::max(1, (estimate + 1 + 3) / 4);
    const int length = 4 * half_taps - 1;
    std::vector<float> proto(static_cast<size_t>(length));
    // A windowed sinc cut at a quarter of the rate is zero at every even
    // distance from its centre.
    liquid_firdes_kaiser(static_cast<unsigned>(length), 0.25f, static_cast<float>(kStopBandDb + kMarginDb), 0.0f,
                         proto.data());
    const int centre = 2 * half_taps - 1;
    taps_.resize(static_cast<size_t>(half_taps));
    double sum = 0.0;
    for (int k = 0; k < half_taps; ++k) {
        taps_[static_cast<size_t>(k)] = proto[static_cast<size_t>(centre + 2 * k + 1)];
        sum += taps_[static_cast<size_t>(k)];
    }
    // Unity gain at DC: the centre tap is one half, the odd taps on both
    // sides the other.
    for (double &h : taps_)
        h *= 0.25 / sum;
    even_.assign(2 * static_cast<size_t>(2 * half_taps - 1 + std::min(in_count, kTile) / 2), 0.0);
    odd_.assign(even_.size(), 0.0);
}

namespace {

using Vec [[gnu::vector_size(32), gnu::aligned(alignof(double))]] = double;

// Vectors move through memory and references only: as values they would
// take a different calling convention with and without AVX.
[[gnu::always_inline]] inline void load(Vec &v, const double *p) { __builtin_memcpy(&v, p, sizeof(Vec)); }
[[gnu::always_inline]] inline void store(double *p, const Vec &v) { __builtin_memcpy(p, &v, sizeof(Vec)); }

// x: n complex inputs (n even) as doubles; e and o: their even and odd
// samples. Two complex samples a vector, regrouped by pairs of vectors.
[[gnu::always_inline]] inline void split_lanes(const double *x, int n, double *e, double *o)
{
    int j = 0;
    for (; 2 * j + 4 <= n; j += 2) {
        Vec a, b;
        load(a, x + 4 * j);
        load(b, x + 4 * j + 4);
        const Vec evens = __builtin_shufflevector(a, b, 0, 1, 4, 5);
        const Vec odds = __builtin_shufflevector(a, b, 2, 3, 6, 7);
        store(e + 2 * j, evens);
        store(o + 2 * j, odds);
    }
    for (; 2 * j < n; ++j) {
        e[2 * j] = x[4 * j];
        e[2 * j + 1] = x[4 * j + 1];
        o[2 * j] = x[4 * j + 2];
        o[2 * j + 1] = x[4 * j + 3];
    }
}

// y[i] = centre[i] / 2 + sum over k of h_k (before_k[i] + after_k[i]) for
// `count` doubles, where before_k = even + 2 (m - 1 - k) and after_k = even +
// 2 (m + k): the sums of two outputs stay in a register over all the taps.
// Four such registers at a time, so each tap's multiply-add need not wait
// for the one before it; every lane adds up in the same order either way.
[[gnu::always_inline]] inline void filter_lanes(const double *taps, int m, const double *even, const double *centre,
                                                double *y, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        Vec acc0, acc1, acc2, acc3;
        load(acc0, centre + i);
        load(acc1, centre + i + 4);
        load(acc2, centre + i + 8);
        load(acc3, centre + i + 12);
        acc0 *= 0.5;
        acc1 *= 0.5;
        acc2 *= 0.5;
        acc3 *= 0.5;
        for (int k = 0; k < m; ++k) {
            const double *before = even + 2 * (m - 1 - k) + i, *after = even + 2 * (m + k) + i;
            Vec b0, b1, b2, b3, a0, a1, a2, a3;
            load(b0, before);
            load(b1, before + 4);
            load(b2, before + 8);
            load(b3, before + 12);
            load(a0, after);
            load(a1, after + 4);
            load(a2, after + 8);
            load(a3, after + 12);
            acc0 += taps[k] * (b0 + a0);
            acc1 += taps[k] * (b1 + a1);
            acc2 += taps[k] * (b2 + a2);
            acc3 += taps[k] * (b3 + a3);
        }
        store(y + i, acc0);
        store(y + i + 4, acc1);
        store(y + i + 8, acc2);
        store(y + i + 12, acc3);
    }
    for (; i + 4 <= count; i += 4) {
        Vec acc, before, after;
        load(acc, centre + i);
        acc *= 0.5;
        for (int k = 0; k < m; ++k) {
            load(before, even + 2 * (m - 1 - k) + i);
            load(after, even + 2 * (m + k) + i);
            acc += taps[k] * (before + after);
        }
        store(y + i, acc);
    }
    for (; i < count; ++i) {
        double acc = 0.5 * centre[i];
        for (int k = 0; k < m; ++k)
            acc += taps[k] * (even[2 * (m - 1 - k) + i] + even[2 * (m + k) + i]);
        y[i] = acc;
    }
}

struct Kernels {
    void (*split)(const double *, int, double *, double *);
    void (*filter)(const double *, int, const double *, const double *, double *, int);
};

[[gnu::target("avx2,fma")]] void split_avx2(const double *x, int n, double *e, double *o) { split_lanes(x, n, e, o); }
[[gnu::target("avx2,fma")]] void filter_avx2(const double *t, int m, const double *e, const double *c, double *y, int n)
{
    filter_lanes(t, m, e, c, y, n);
}
void split_portable(const double *x, int n, double *e, double *o) { split_lanes(x, n, e, o); }
void filter_portable(const double *t, int m, const double *e, const double *c, double *y, int n)
{
    filter_lanes(t, m, e, c, y, n);
}

// The AVX2 builds where the processor has them, chosen at the first use.
const Kernels &kernels()
{
    static const Kernels chosen = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
                   ? Kernels{split_avx2, filter_avx2}
                   : Kernels{split_portable, filter_portable};
    }();
    return chosen;
}

}  // namespace

// With the history and a tile of the block split into even samples e and
// odd samples o, output m is o[m + M - 1] / 2 + sum over k of h_k (e[m + M -
// 1 - k] + e[m + M + k]). A tile at a time, so the split samples are still in
// the cache when the filter reads them.
void HalfBandStage::process(const cdouble *in, cdouble *out)
{
    const Kernels &run = kernels();
    const int m_taps = half_taps();
    const int history = 2 * m_taps - 1;
    for (int start = 0; start < in_count_; start += kTile) {
        const int count = std::min(kTile, in_count_ - start);  // even, as in_count_
        run.split(reinterpret_cast<const double *>(in + start), count, even_.data() + 2 * history,
                  odd_.data() + 2 * history);
        run.filter(taps_.data(), m_taps, even_.data(), odd_.data() + 2 * (m_taps - 1),
                   reinterpret_cast<double *>(out + start / 2), count);
        // The tile's last samples become the history.
        const ptrdiff_t filled = 2 * (history + count / 2);
        std::copy(even_.begin() + filled - 2 * history, even_.begin() + filled, even_.begin());
        std::copy(odd_.begin() + filled - 2 * history, odd_.begin() + filled, odd_.begin());
    }
}

void HalfBandStage::reset()
{
    std::fill(even_.begin(), even_.end(), 0.0);
    std::fill(odd_.begin(), odd_.end(), 0.0);
}

BlockRateConverter::BlockRateConverter(int in_count, int out_count) : identity_(in_count == out_count)
{
    const int stages = halvings(in_count, out_count);
    if (stages == 0) {
        polyphase_ = std::make_unique<RateConverterDouble>(in_count, out_count);
        return;
    }
    // Each stage keeps the final pass-band and stops what would fold into it;
    // only the last one's transition is as narrow as the polyphase filter's.
    int count = in_count;
    for (int s = 0; s < stages; ++s) {
        const double edge = kPassEdge * out_count / count;
        stages_.emplace_back(count, edge);
        count /= 2;
    }
    between_[0].resize(static_cast<size_t>(in_count / 2));
    between_[1].resize(static_cast<size_t>(in_count / 2));
}

void BlockRateConverter::process(const cdouble *in, cdouble *out)
{
    if (polyphase_) {
        polyphase_->process(in, out);
        return;
    }
    const cdouble *from = in;
    const size_t last = stages_.size() - 1;
    for (size_t s = 0; s < stages_.size(); ++s) {
        cdouble *to = s == last ? out : between_[s % 2].data();
        stages_[s].process(from, to);
        from = to;
    }
}

void BlockRateConverter::reset()
{
    if (polyphase_)
        polyphase_->reset();
    for (HalfBandStage &stage : stages_)
        stage.reset();
}

}  // namespace wdsp
