// Test-signal generator that replaces the receive input while it runs:
// mode 0 a complex tone, 1 white noise, 2 a sweep between two frequencies.
#ifndef ORVEX_WDSP_RX_GENERATOR_H
#define ORVEX_WDSP_RX_GENERATOR_H

#include <complex>
#include <random>

namespace wdsp {

using cdouble = std::complex<double>;

struct GeneratorSettings {
    int mode = 0;
    double magnitude = 0.0;
    double tone_freq = 0.0;
    double sweep_low = 0.0, sweep_high = 0.0, sweep_rate = 0.0;
};

class TestGenerator {
public:
    explicit TestGenerator(int rate) : rate_(rate > 0 ? rate : 1) {}
    void configure(const GeneratorSettings &settings) { settings_ = settings; }
    void generate(cdouble *samples, int count);

private:
    int rate_;
    GeneratorSettings settings_;
    double phase_ = 0.0;
    double sweep_freq_ = 0.0;
    std::minstd_rand random_{1};
    std::normal_distribution<double> normal_{0.0, 0.70710678};
};

}  // namespace wdsp

#endif
