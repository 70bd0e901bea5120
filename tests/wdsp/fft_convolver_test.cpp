// The band-pass convolver against the convolution sum, block after block:
// both precisions, blocks of odd and even sizes, taps of one up to a whole
// block, and new taps between blocks that go on from the input's history.
#include "wdsp/common/fft_convolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <random>
#include <vector>

namespace {

using wdsp::cfloat;

constexpr int kBlocks = 6;
constexpr int kNewTapsAt = 3;  // the block from which the second taps filter

struct ConvolverCase {
    const char *name;
    int block, taps;
};

void PrintTo(const ConvolverCase &c, std::ostream *os) { *os << c.name; }

std::vector<cfloat> random_taps(int count, std::mt19937 &random)
{
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<cfloat> taps(static_cast<size_t>(count));
    for (cfloat &t : taps)
        t = cfloat(normal(random), normal(random));
    return taps;
}

// The largest error of the convolver's output against the sum, as a share of
// the largest output.
template <typename Real> double worst_error(const ConvolverCase &c)
{
    using Sample = std::complex<Real>;
    std::mt19937 random(11);
    const std::vector<cfloat> first = random_taps(c.taps, random);
    const std::vector<cfloat> second = random_taps(std::max(1, c.taps / 2), random);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<std::complex<double>> input(static_cast<size_t>(kBlocks * c.block));
    for (auto &x : input)
        x = {normal(random), normal(random)};

    wdsp::FftConvolverOf<Real> convolver(c.block);
    convolver.set_taps(first);
    double error = 0.0, largest = 0.0;
    for (int b = 0; b < kBlocks; ++b) {
        if (b == kNewTapsAt)
            convolver.set_taps(second);
        const std::vector<cfloat> &taps = b < kNewTapsAt ? first : second;
        std::vector<Sample> block(static_cast<size_t>(c.block));
        for (int n = 0; n < c.block; ++n)
            block[static_cast<size_t>(n)] = Sample(input[static_cast<size_t>(b * c.block + n)]);
        convolver.process(block.data());
        for (int n = 0; n < c.block; ++n) {
            const int at = b * c.block + n;
            std::complex<double> sum;
            for (int k = 0; k < static_cast<int>(taps.size()) && k <= at; ++k)
                sum += std::complex<double>(taps[static_cast<size_t>(k)]) * input[static_cast<size_t>(at - k)];
            const std::complex<double> got(block[static_cast<size_t>(n)]);
            error = std::max(error, std::abs(got - sum));
            largest = std::max(largest, std::abs(sum));
        }
    }
    return error / largest;
}

class Convolver : public ::testing::TestWithParam<ConvolverCase> {};

TEST_P(Convolver, DoubleMatchesTheConvolutionSum) { EXPECT_LT(worst_error<double>(GetParam()), 1e-12); }

TEST_P(Convolver, FloatMatchesTheConvolutionSum) { EXPECT_LT(worst_error<float>(GetParam()), 1e-5); }

INSTANTIATE_TEST_SUITE_P(Sizes, Convolver,
                         ::testing::Values(ConvolverCase{"OneSampleOneTap", 1, 1}, ConvolverCase{"Three", 3, 2},
                                           ConvolverCase{"FiveWholeBlock", 5, 5},
                                           ConvolverCase{"SixtyFourShorterTaps", 64, 40},
                                           ConvolverCase{"SixtyFourWholeBlock", 64, 64}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
