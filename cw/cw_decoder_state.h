// What the CW decoder on the SDR thread shares with the decoder thread and
// the window: the frame ring, the decoded text and the speed. One decoder is
// in use at a time, so there is one of these for the program; every field
// that more than one thread touches is guarded by `mutex` or atomic.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

constexpr int kElementRingSize = 256;
constexpr int kTextRingSize = 80;
constexpr int kSpeedHistory = 5;
constexpr int kMarkHistory = 16;
// The least magnitude a frame needs to count as a mark at all.
constexpr double kCwThreshold = 5.1;

// The last few lengths in ms, newest replacing oldest.
template <int N>
struct LengthRing {
    int values[N] = {};
    int next = 0;
    int count = 0;

    void add(int value)
    {
        values[next] = value;
        next = (next + 1) % N;
        if (count < N)
            ++count;
    }
    // Integer mean of the count entries; 0 when empty.
    int mean() const
    {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += values[i];
        return count ? sum / count : 0;
    }
};
using LengthHistory = LengthRing<kSpeedHistory>;

// The speed window: the speeds the tracking may move to from the speed in
// force, `half` WPM either side of it within the decoder's speed bounds.
struct SpeedWindow {
    int half = 0;
    int wpm_min = 1;
    int wpm_max = 1;
};

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

struct CwDecoderShared {
    std::mutex mutex;
    std::condition_variable frame_queued;

    // One peak magnitude per frame, oldest first (guarded).
    double elements[kElementRingSize] = {};
    int element_count = 0;
    int element_write = 0;
    int element_read = 0;
    int elements_dropped = 0;
    double frame_ms = 0.0;  // true length of one frame of the queued values

    // Decoded text waiting for the window (guarded).
    char text[kTextRingSize] = {};
    int text_count = 0;
    int text_write = 0;
    int text_read = 0;

    // Speed: set by the operator under the mutex, tracked by the decoder
    // thread under the mutex, read whole by the window without it.
    std::atomic<int> dit_ms{0};
    std::atomic<int> dah_ms{0};
    std::atomic<int> min_dit_ms{0};
    std::atomic<int> max_dit_ms{0};
    std::atomic<int> estimated_wpm{0};  // kept across decoders
    LengthHistory dit_history;          // guarded
    LengthHistory dah_history;          // guarded
    LengthRing<kMarkHistory> mark_history;  // every mark, dit or dah (guarded)
    SpeedWindow window;                 // guarded
    // The on/off threshold the decoder thread judges frames by, for the window.
    std::atomic<double> threshold{kCwThreshold};

    // "CwDecoder.log", open only when the trace switch was on as the
    // decoder was built (guarded).
    std::unique_ptr<std::FILE, FileCloser> trace_file;
};

extern CwDecoderShared cw_decoder_shared;

// A speed in WPM as a dit length in ms; speeds below 1 count as 1.
int cw_dit_ms_of(int wpm);

// How far the speed window reaches either side of the speed in force, in
// WPM, for a window `range` WPM wide; the window's label shows the same.
int cw_window_half(int range);

// The nearest whole speed of a dit length.
int cw_wpm_of_dit(int dit_ms);

// Centres the speed window on `wpm` (caller holds the mutex).
void cw_centre_window(CwDecoderShared &s, int wpm);

// Appends text to the ring, each character only while there is room
// (caller holds the mutex).
void cw_text_append(CwDecoderShared &s, const char *text);
