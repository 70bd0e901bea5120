// Gain control of the transmit chain: the leveler (slow, raises quiet speech
// up to its top) and the ALC (fast, holds the peak envelope at full scale).
#ifndef ORVEX_WDSP_TX_LEVEL_H
#define ORVEX_WDSP_TX_LEVEL_H

#include "wdsp/stage_guard.h"

#include <complex>
#include <cstddef>

namespace wdsp {

class TxLevel {
public:
    // stage: the name the guard's log line gives.
    explicit TxLevel(const char *stage) : guard_(stage) {}
    // max_gain_db is the most gain ever applied; target the envelope aimed at.
    void configure(double rate, int attack_ms, int decay_ms, double max_gain_db, double target);
    // Returns the gain for a sample of the given magnitude.
    double gain(double magnitude);
    // Checks the block its gains went into; a fault silences it and
    // starts the envelope afresh.
    void check(std::complex<float> *block, size_t count);
    void reset() { envelope_ = 0.0; }

private:
    double attack_ = 1.0;
    double decay_ = 1.0;
    double max_gain_ = 1.0;
    double target_ = 1.0;
    double envelope_ = 0.0;
    StageGuard guard_;
};

}  // namespace wdsp

#endif
