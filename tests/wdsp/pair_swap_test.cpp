// The (Q, I) to (I, Q) swap of a block: every pair in its place, whatever
// the count's remainder after the vector steps, and nothing written past it.
#include "wdsp/common/pair_swap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PairSwap, EveryPairOfAnyCountAndNoMore)
{
    for (const int pairs : {0, 1, 2, 3, 4, 5, 7, 8, 9, 4099}) {
        std::vector<double> in(2 * static_cast<size_t>(pairs));
        for (size_t j = 0; j < in.size(); ++j)
            in[j] = static_cast<double>(j) + 0.5;
        const std::complex<double> untouched(-1.0, -2.0);
        std::vector<std::complex<double>> out(static_cast<size_t>(pairs) + 1, untouched);
        wdsp::swap_pairs(in.data(), out.data(), pairs);
        for (int k = 0; k < pairs; ++k)
            ASSERT_EQ(out[static_cast<size_t>(k)], std::complex<double>(2 * k + 1.5, 2 * k + 0.5))
                << pairs << " pairs, pair " << k;
        EXPECT_EQ(out.back(), untouched) << pairs << " pairs";
    }
}

}  // namespace
