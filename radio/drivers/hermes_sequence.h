// The radio's frame numbers as the receive thread checks them: which frames
// belong to the stream, and how many the radio sent that never arrived.
// A real radio numbers its frames one after the other; a real network loses
// a few and delivers a few late. A frame numbered far from the next one
// cannot be the radio's (another sender using the radio's address, a
// damaged frame): it is left out of the stream and counted, so it neither
// reaches the receivers nor passes for thousands of lost frames.
#pragma once

#include <cstdint>

struct HermesSequenceVerdict {
    bool fits = false;     // the frame belongs to the stream
    bool late = false;     // numbered at or before the newest frame
    bool recount = false;  // the stream counts from this frame anew
    uint32_t lost = 0;     // frames that are now known never to have come
    // The frames of the radio's time this one stands for: itself and the
    // gap before it.
    uint32_t stands_for = 0;
};

class HermesSequence {
public:
    // How far behind the newest frame a late one is still taken.
    static constexpr uint32_t kReorderFrames = 64;
    // The longest gap taken for lost frames, in the stream's time: a
    // network may drop this much at once, a radio never jumps further.
    static constexpr int64_t kLongestGapMs = 500;
    // With no frame fitting for this long while frames come, the radio has
    // started counting again.
    static constexpr int64_t kRecountMs = 200;

    // The stream starts: its next frame sets the count.
    void restart() { started_ = false; }
    // At the stream's rate of frames; sets how far ahead a frame may be.
    HermesSequenceVerdict take(uint32_t sequence, int64_t now_ns, int frames_per_second);
    uint32_t newest() const { return newest_; }

private:
    HermesSequenceVerdict start(uint32_t sequence, int64_t now_ns);

    bool started_ = false;
    uint32_t newest_ = 0;
    // Bit k: frame newest_ - k came. Frames before the start count as come.
    uint64_t seen_ = 0;
    int64_t last_fit_ns_ = 0;
};
