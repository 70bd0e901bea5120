/*
 * Turns start and stop requests into one gain per output sample, with a state machine that next()
 * steps once a call. configure() sets the phase lengths in samples, start() and stop() choose the
 * phase to enter, and next() carries it on to running or stopped. position_ counts samples within
 * a phase and gain_ keeps the latest slew level, so a reversal part-way can go on from there.
 */
#include "wdsp/channel_ramp.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

namespace {

int samples(double seconds, int rate)
{
    // Rounds to the nearest sample, so 0.01 s at 48000 gives 480; a negative time counts as 0,
    // which makes next() pass over that phase.
    return std::max(0, static_cast<int>(std::lround(seconds * rate)));
}

}  // namespace

void ChannelRamp::configure(int rate, double delay_up, double slew_up, double delay_down, double slew_down)
{
    delay_up_ = samples(delay_up, rate);
    slew_up_ = samples(slew_up, rate);
    delay_down_ = samples(delay_down, rate);
    slew_down_ = samples(slew_down, rate);
}

void ChannelRamp::start()
{
    if (phase_ == kStopped) {
        phase_ = kDelayUp;
        position_ = 0;
        gain_ = 0.0;
    } else if (phase_ == kDelayDown) {
        phase_ = kRunning;
    } else if (phase_ == kSlewDown) {
        // Climb back from where the slew down has got to.
        phase_ = kSlewUp;
        // Inverts the slew-up formula so the gain does not jump: at gain_ 0.5 with slew_up_ 480,
        // acos(0) / pi is 0.5 and position_ becomes 240.
        position_ = slew_up_ > 0 ? static_cast<int>(std::acos(1.0 - 2.0 * gain_) / M_PI * slew_up_) : 0;
    }
}

void ChannelRamp::restart()
{
    phase_ = kStopped;
    gain_ = 0.0;
    start();
}

void ChannelRamp::stop()
{
    if (phase_ == kDelayUp) {
        phase_ = kStopped;
        gain_ = 0.0;
    } else if (phase_ == kRunning) {
        phase_ = kDelayDown;
        position_ = 0;
    } else if (phase_ == kSlewUp) {
        phase_ = kSlewDown;
        // The same inversion for the way down: a gain_ of 0 gives position_ = slew_down_, so the
        // next sample is already stopped.
        position_ = slew_down_ > 0 ? static_cast<int>(std::acos(2.0 * gain_ - 1.0) / M_PI * slew_down_) : 0;
    }
}

double ChannelRamp::next()
{
    switch (phase_) {
    case kStopped:
        return 0.0;
    case kDelayUp:
        if (position_++ < delay_up_)
            return 0.0;
        // The call that finds the delay used up goes straight on to the slew, so no extra sample
        // is spent between the phases.
        phase_ = kSlewUp;
        position_ = 0;
        [[fallthrough]];
    case kSlewUp:
        if (position_ < slew_up_) {
            gain_ = 0.5 - 0.5 * std::cos(M_PI * position_++ / slew_up_);
            return gain_;
        }
        phase_ = kRunning;
        [[fallthrough]];
    case kRunning:
        gain_ = 1.0;
        return 1.0;
    case kDelayDown:
        if (position_++ < delay_down_)
            return 1.0;
        phase_ = kSlewDown;
        position_ = 0;
        [[fallthrough]];
    case kSlewDown:
        if (position_ < slew_down_) {
            gain_ = 0.5 + 0.5 * std::cos(M_PI * position_++ / slew_down_);
            return gain_;
        }
        phase_ = kStopped;
        gain_ = 0.0;
        return 0.0;
    }
    return 0.0;
}

}  // namespace wdsp
