/*
 * Swaps each pair through a routine chosen on the first call; both routines write the same values,
 * so the choice changes only the speed.
 */
#include "wdsp/common/pair_swap.h"

#include "wdsp/common/cpu_features.h"

#include <immintrin.h>

namespace wdsp {

namespace {

void swap_portable(const double *in, std::complex<double> *out, int pairs)
{
    for (int k = 0; k < pairs; ++k)
        out[k] = std::complex<double>(in[2 * k + 1], in[2 * k]);
}

[[gnu::target("avx2")]] void swap_avx2(const double *in, std::complex<double> *out, int pairs)
{
    double *to = reinterpret_cast<double *>(out);
    int k = 0;
    for (; k + 4 <= pairs; k += 4) {
        const __m256d a = _mm256_loadu_pd(in + 2 * k), b = _mm256_loadu_pd(in + 2 * k + 4);
        _mm256_storeu_pd(to + 2 * k, _mm256_permute_pd(a, 0x5));  // within each pair
        _mm256_storeu_pd(to + 2 * k + 4, _mm256_permute_pd(b, 0x5));
    }
    // The up to three pairs left go one at a time: of 10 pairs the vectors take 8, and this call
    // reads the last 2 from in + 16.
    swap_portable(in + 2 * k, out + k, pairs - k);
}

}  // namespace

void swap_pairs(const double *in, std::complex<double> *out, int pairs)
{
    static const auto chosen = cpu_has_avx2() ? swap_avx2 : swap_portable;
    chosen(in, out, pairs);
}

}  // namespace wdsp
