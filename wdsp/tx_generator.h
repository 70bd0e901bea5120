// Test-signal generator of the transmit chain (pre- and post-generator):
// a tone, two tones or a repeating linear sweep, as complex samples. The
// phases are kept in double precision: liquid's table oscillator leaves
// spurs near -54 dBc, too much for a test tone.
#ifndef ORVEX_WDSP_TX_GENERATOR_H
#define ORVEX_WDSP_TX_GENERATOR_H

#include <complex>

namespace wdsp {

struct GeneratorSetup {
    int mode = 9;  // TxGenMode
    double f1 = 0.0, f2 = 0.0;
    double m1 = 0.0, m2 = 0.0;
    double sweep_rate = 0.0;  // Hz per second
};

class TxGenerator {
public:
    explicit TxGenerator(double rate) : rate_(rate) {}

    // Keeps the phases, so a change of frequency makes no click.
    void configure(const GeneratorSetup &setup);
    std::complex<double> next();

private:
    double rate_;
    GeneratorSetup setup_;
    double sweep_freq_ = 0.0;
    double phase1_ = 0.0;
    double phase2_ = 0.0;
};

}  // namespace wdsp

#endif
