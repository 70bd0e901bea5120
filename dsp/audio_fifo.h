// The queue between a sound output's writer and its callback: 100 buffers
// of one size, allocated once, with the counters of the statistics line.
// Not locked itself: the output holds its mutex around every call.
//
// The writer delivers in bursts (a receive block at a time) and is late now
// and then on a busy machine; the card takes a buffer at each tick of its own
// clock. So the queue does not play a buffer the moment it comes: after an
// empty queue it first plays `lead_in` buffers of silence, and the buffers
// queued meanwhile are the slack that absorbs the writer's lateness.
#pragma once

#include <vector>

constexpr int kAudioFifoBuffers = 100;

class AudioFifo {
public:
    // Allocates the buffers zero-filled and clears indexes and counters.
    void allocate(int buffer_size);
    void release();
    bool allocated() const { return !data_.empty(); }

    // Copies one buffer in (a shorter one is padded with silence); with the
    // queue full the buffer is dropped and counted, and false returned.
    bool push(const unsigned char *buffer, int bytes);
    // Copies the oldest buffer out (padded or cut to `bytes`), or silence
    // (false) while the queue is empty or in its lead-in. The queue running
    // empty while playing is an underrun, counted, unless the writer said
    // its stream ends.
    bool pop(unsigned char *output, int bytes);
    // Buffers of silence played before the first buffer after an empty queue.
    void set_lead_in(int buffers) { lead_in_ = buffers; }
    // The writer's stream ends: what is queued plays out, and the empty
    // queue after it is no underrun. The next buffer pushed starts a stream.
    void stream_ends() { ending_ = true; }
    bool playing() const { return playing_; }

    int count() const { return count_; }
    int max_seen() const { return max_; }
    int underruns() const { return underruns_; }
    int overflows() const { return overflows_; }
    void clear_underruns() { underruns_ = 0; }
    void clear_stats() { max_ = underruns_ = overflows_ = 0; }

private:
    std::vector<unsigned char> data_;
    int buffer_size_ = 0;
    int write_ = 0;
    int read_ = 0;
    int count_ = 0;
    int max_ = 0;
    int underruns_ = 0;
    int overflows_ = 0;
    int lead_in_ = 0;
    int lead_in_left_ = 0;
    bool playing_ = false;
    bool ending_ = false;
};
