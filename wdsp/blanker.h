// Impulse noise blankers of the receive input (units 0 and 1 of each kind).
// A sample whose magnitude exceeds threshold x the running average magnitude
// is blanked together with an advance before it and a hang after it; the
// gain slews down and up over tau with a raised cosine. The output is
// delayed by advance + tau so the slew can start before the impulse. The
// blanked stretch is filled with the signal's prediction from before it
// (or, when holding, with the last good sample).
#ifndef ORVEX_WDSP_BLANKER_H
#define ORVEX_WDSP_BLANKER_H

#include <cstddef>
#include <limits>
#include <vector>

#include "wdsp/gap_predictor.h"
#include "wdsp/stage_guard.h"

namespace wdsp {

struct BlankerSetup {
    int size = 0;  // pairs per call
    double rate = 48000.0;
    double tau = 1e-4;  // slew time, s
    double hang = 1e-4;
    double advance = 1e-4;
    double backtau = 0.05;  // time constant of the running average, s
    double threshold = 20.0;
    bool hold = false;  // fill the blanked stretch with the last good sample instead of the prediction
    const char *stage = "noise blanker";  // its name in the log
};

class Blanker {
public:
    explicit Blanker(const BlankerSetup &setup);
    // Works on setup.size (Q, I) pairs; in and out may be the same buffer.
    void process(const double *in, double *out);
    int delay() const { return delay_; }
    int size() const { return setup_.size; }

private:
    enum State { kPass, kDown, kBlank, kUp };
    struct Pair {
        double q = 0.0, i = 0.0;
    };
    double ramp(int step) const;
    void reset();

    BlankerSetup setup_;
    int tau_n_, adv_n_, hang_n_, delay_;
    double back_;
    double threshold_;
    double average_ = 0.0;
    std::vector<Pair> line_;
    std::vector<double> mags_;  // this block's magnitudes
    size_t pos_ = 0;
    long long in_count_ = 0;
    long long blank_until_ = std::numeric_limits<long long>::min();  // last input index to blank, hang included
    State state_ = kPass;
    int step_ = 0;
    Pair held_;
    GapPredictor predictor_;
    StageGuard guard_;
};

}  // namespace wdsp

#endif
