// Gain control of the transmit chain: the leveler (slow, raises quiet speech
// up to its top) and the ALC (fast, holds the peak envelope at full scale).
#ifndef ORVEX_WDSP_TX_LEVEL_H
#define ORVEX_WDSP_TX_LEVEL_H

namespace wdsp {

class TxLevel {
public:
    // max_gain_db is the most gain ever applied; target the envelope aimed at.
    void configure(double rate, int attack_ms, int decay_ms, double max_gain_db, double target);
    // Returns the gain for a sample of the given magnitude.
    double gain(double magnitude);

private:
    double attack_ = 1.0;
    double decay_ = 1.0;
    double max_gain_ = 1.0;
    double target_ = 1.0;
    double envelope_ = 0.0;
};

}  // namespace wdsp

#endif
