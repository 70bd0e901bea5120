// The queue between a sound output's writer and its callback: 100 buffers
// of one size, allocated once, with the counters of the statistics line.
// Not locked itself: the output holds its mutex around every call.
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
    // Copies the oldest buffer out (padded or cut to `bytes`); with the
    // queue empty the output is silence and counted, and false returned.
    bool pop(unsigned char *output, int bytes);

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
};
