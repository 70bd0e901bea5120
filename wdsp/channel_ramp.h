// Channel start and stop: silence for the up delay, a raised-cosine slew up,
// and on a stop a raised-cosine slew down (after the down delay) to silence.
#ifndef ORVEX_WDSP_CHANNEL_RAMP_H
#define ORVEX_WDSP_CHANNEL_RAMP_H

namespace wdsp {

class ChannelRamp {
public:
    enum Phase { kStopped, kDelayUp, kSlewUp, kRunning, kDelayDown, kSlewDown };

    void configure(int rate, double delay_up, double slew_up, double delay_down, double slew_down);
    void start();   // from silence or from part-way down
    void stop();    // from running or part-way up
    void restart(); // from silence at once, whatever the phase
    Phase phase() const { return phase_; }
    bool silent() const { return phase_ == kStopped; }
    // Gain of the next output sample; advances the ramp.
    double next();

private:
    int delay_up_ = 0, slew_up_ = 0, delay_down_ = 0, slew_down_ = 0;
    Phase phase_ = kStopped;
    int position_ = 0;
    double gain_ = 0.0;
};

}  // namespace wdsp

#endif
