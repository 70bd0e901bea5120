// The CW decoder's gain control: one gain adapted from one magnitude per
// call by one of four rules.
#pragma once

#include <memory>

enum AgcRule { AGC_ADDITIVE = 0, AGC_WINDOWED = 1, AGC_MULTIPLICATIVE = 2, AGC_PROPORTIONAL = 3 };

struct AgcControl {
    double max_gain = 0.0;
    double min_gain = 0.0;
    double high_threshold = 0.0;
    double low_threshold = 0.0;
    double gain = 1.0;
    int agc_type = AGC_ADDITIVE;
    double attack_step = 0.0;
    double decay_step = 0.0;
};

// The low threshold comes before the high one; a rule outside 0..3 acts as 0.
std::unique_ptr<AgcControl> agc_create(double max_gain, double min_gain, double low_threshold,
                                       double high_threshold, int agc_type, double attack_step,
                                       double decay_step);
// Applies the rule to magnitude x, stores the new gain and returns it.
double agc_update(AgcControl *control, double x);
