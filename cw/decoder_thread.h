// The CW decoder thread: frame peaks from the decoder, judged on or off,
// timed as marks and gaps, classified against the dit length and read into
// Morse text, while the sender's speed is tracked.
#pragma once

class Worker;

// Reads frames one at a time; kept apart from the thread so it can be fed
// directly. Times are the frames' true lengths in ms.
class MorseReader {
public:
    // One frame's tone magnitude: averaged over half a dit of frames, so a
    // single noisy frame decides nothing, and judged against a threshold
    // halfway between the levels of the marks and of the gaps, kept above
    // the noise of the gaps.
    void value(double magnitude, double frame_ms);
    // One frame judged on or off.
    void frame(bool on, double frame_ms);
    // The worker stops: a character waiting in a gap is written as after a
    // word gap.
    void finish();
    int position() const { return p; }

private:
    enum class State { Idle, Mark, Gap };
    void commit_mark();
    void end_letter();
    void end_word();

    State state = State::Idle;
    double mark_ms = 0.0;
    double gap_ms = 0.0;
    bool mark_after_gap = false;  // this mark interrupted a gap
    double interrupted_gap_ms = 0.0;
    bool mark_committed = false;  // the last mark counts as an element
    bool letter_done = false;
    bool word_done = false;
    int p = 1;  // position in the Morse tree

    static constexpr int kMaxSmoothing = 48;  // half a dit at 5 WPM and 96000 Hz
    static constexpr double kSmoothingDits = 0.5;
    // The levels follow in these times (ms of marks, of gaps).
    static constexpr double kMarkRiseMs = 20.0;
    static constexpr double kMarkMs = 150.0;
    static constexpr double kNewMarkRatio = 1.5;
    static constexpr double kSpaceMs = 300.0;
    static constexpr double kMarkForgetMs = 5000.0;
    static constexpr double kHysteresis = 0.05;
    // Smoothed noise stays below its level plus this many of its mean
    // deviations below the level.
    static constexpr double kNoiseSpreads = 5.0;
    static constexpr double kLeastMark = 0.05;  // a frame magnitude of digital silence
    double recent[kMaxSmoothing] = {};
    int recent_next = 0;
    bool judged_on = false;
    int off_frames = 0;
    int on_frames = 0;
    bool levels_started = false;
    double mark_level = 0.0;
    double space_level = 0.0;
    double space_spread = 0.0;  // mean deviation of the gaps' values below their level
};

// The character at tree position p (0: none); prosigns are texts of four.
const char *cw_morse_text(int p);

// Speed tracking from one measured dit in ms; returns the dit length in force.
int cw_update_dit(int measured_ms);

// Waits for the next frame (a bounded wait that a queued frame or a stop
// ends at once) and takes its peak magnitude. False when the worker stops
// or is suspended with nothing queued.
bool cw_get_element(Worker *self, double *magnitude, double *frame_ms);

// Ends a wait in cw_get_element at once, for a stop.
void decoder_thread_wake();

// The body of the WORKER_DECODER worker; entered into the worker table.
void DecoderThread(Worker *self);
void decoder_thread_register();
