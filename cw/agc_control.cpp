/*
 * Steers a gain in a feedback loop. agc_create sets up the rule, limits and steps, and each
 * agc_update moves the stored gain and returns it for the next magnitude. The caller passes a
 * magnitude already scaled by the current gain, which closes the loop.
 */
#include "cw/agc_control.h"

#include <new>

std::unique_ptr<AgcControl> agc_create(double max_gain, double min_gain, double low_threshold,
                                       double high_threshold, int agc_type, double attack_step,
                                       double decay_step)
{
    auto agc = std::unique_ptr<AgcControl>(new (std::nothrow) AgcControl);
    if (!agc)
        return nullptr;
    agc->max_gain = max_gain;
    agc->min_gain = min_gain;
    agc->high_threshold = high_threshold;
    agc->low_threshold = low_threshold;
    agc->gain = 1.0;
    agc->agc_type = agc_type >= AGC_ADDITIVE && agc_type <= AGC_PROPORTIONAL ? agc_type : AGC_ADDITIVE;
    agc->attack_step = attack_step;
    agc->decay_step = decay_step;
    return agc;
}

double agc_update(AgcControl *c, double x)
{
    if (!c)
        return 1.0;
    double &g = c->gain;
    switch (c->agc_type) {
    case AGC_WINDOWED:
        // At or below the low threshold the gain is held, so the silence between marks does not
        // drive it up.
        if (x <= c->low_threshold)
            break;
        if (x < c->high_threshold) {
            if (g < c->max_gain)
                g *= 1.0 + c->attack_step;
        } else if (g > c->min_gain) {
            g *= 1.0 - c->decay_step;
        }
        break;
    case AGC_MULTIPLICATIVE:
        if (x > c->high_threshold)
            g *= 1.0 - c->decay_step;
        else if (g < c->max_gain)
            g *= 1.0 + c->attack_step;
        break;
    case AGC_PROPORTIONAL:
        // x / g undoes the scaling: with gain 2, x 20 and threshold 10 the raw magnitude is 10, so
        // the gain becomes 1 in one step. The g > 0 test prevents a division by zero.
        if (x > c->high_threshold && g > 0.0)
            g = c->high_threshold / (x / g);
        else if (g < c->max_gain)
            g += c->attack_step;
        break;
    default:
        if (x > c->high_threshold)
            g -= c->decay_step;
        else if (g < c->max_gain)
            g += c->attack_step;
        break;
    }
    return g;
}
