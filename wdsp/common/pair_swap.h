// The channels take (Q, I) pairs and work on (I, Q) complex samples: the
// swap of every pair of a block, two pairs a vector where the processor has
// AVX2.
#ifndef ORVEX_WDSP_COMMON_PAIR_SWAP_H
#define ORVEX_WDSP_COMMON_PAIR_SWAP_H

#include <complex>

namespace wdsp {

// out[k] = (in[2k + 1], in[2k]) for `pairs` pairs; out may not overlap in.
void swap_pairs(const double *in, std::complex<double> *out, int pairs);

}  // namespace wdsp

#endif
