// The band-pass convolver against the convolution sum, block after block:
// both precisions, blocks of odd and even sizes, taps of one up to a whole
// block, new taps between blocks that go on from the input's history, and
// measured plans that arrive while it runs.
#include "wdsp/common/fft_convolver.h"
#include "wdsp/common/fftw_planner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <fftw3.h>
#include <functional>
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

template <typename Real> using BeforeBlock = std::function<void(int block, wdsp::FftConvolverOf<Real> &)>;

// The largest error of the convolver's output against the sum, as a share of
// the largest output.
template <typename Real> double worst_error(const ConvolverCase &c, const BeforeBlock<Real> &before_block = {})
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
        if (before_block)
            before_block(b, convolver);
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

// What the program's first start does: the channel opens on estimated plans,
// the background measuring then teaches the planner this size, and the next
// block runs on the measured plans with the filter's history intact.
TEST(ConvolverPlans, MeasuredPlansLearntWhileItRunsAreTakenUp)
{
    constexpr ConvolverCase c{"MeasuredMidStream", 48, 40};
    constexpr int kLearntAt = 2;
    fftw_forget_wisdom();
    bool measured_before = true, measured_after = false;
    const double error = worst_error<double>(c, [&](int b, wdsp::FftConvolverOf<double> &convolver) {
        if (b == kLearntAt) {
            measured_before = convolver.plans_measured();
            const int n = 2 * c.block;
            fftw_complex *in = fftw_alloc_complex(n), *out = fftw_alloc_complex(n);
            {
                std::lock_guard<std::mutex> lock(wdsp::fftw_planner_mutex());
                fftw_destroy_plan(fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE));
                fftw_destroy_plan(fftw_plan_dft_1d(n, out, out, FFTW_BACKWARD, FFTW_MEASURE));
            }
            fftw_free(in);
            fftw_free(out);
            wdsp::measured_plans_learnt();
        }
        if (b == kLearntAt + 1)
            measured_after = convolver.plans_measured();
    });
    EXPECT_FALSE(measured_before);
    EXPECT_TRUE(measured_after);
    EXPECT_LT(error, 1e-12);
}

}  // namespace
