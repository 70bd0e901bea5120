// Fills a blanked stretch of a complex stream with its linear prediction:
// an all-pole model fitted (Burg's method, always stable) to the samples
// just before the stretch, run forward across it. A steady carrier or a
// slowly changing signal carries on through the gap instead of dropping to
// zero, so the blanking gate itself adds little to what is heard; a
// prediction that runs past the expected gap fades to zero.
#ifndef ORVEX_WDSP_GAP_PREDICTOR_H
#define ORVEX_WDSP_GAP_PREDICTOR_H

#include <complex>
#include <vector>

namespace wdsp {

class GapPredictor {
public:
    // expected_gap: samples a blanked stretch usually lasts (the fade starts after it).
    explicit GapPredictor(int expected_gap);
    // Every sample that leaves the blanker, real or predicted.
    void push(std::complex<double> x);
    // Fits the model to the history; the next() values continue it.
    void start();
    std::complex<double> next();
    // Forgets the history and the model.
    void reset();

    static constexpr int kOrder = 16;
    static constexpr int kHistory = 256;

private:
    std::vector<std::complex<double>> history_;  // ring of the last kHistory samples
    size_t pos_ = 0;
    std::vector<std::complex<double>> f_, b_, a_, a_prev_, state_;  // Burg buffers, model, recent values
    int order_ = 0;
    int expected_gap_;
    int predicted_ = 0;
    double fade_ = 1.0;
};

}  // namespace wdsp

#endif
