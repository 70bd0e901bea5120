// The SDR thread: moves every block between the radio and the DSP layer,
// receiving or transmitting one block per pass.
#pragma once

#include "radio/sdrio_types.h"

#include <functional>

class KeyerClass;
class Worker;

// Every block the thread handles fits its buffers of this many samples.
constexpr int kSdrThreadMaxBlock = 32768;
constexpr int kToneBlockSamples = 8192;

// A block of this many samples fits the thread's buffers.
bool sdr_thread_block_fits(int samples);
// The block sizes of the settings fit the thread's buffers; the second
// receiver's counts also when only diversity reception reads it.
bool sdr_thread_sizes_fit();

// Float device samples to double pairs, into a and, when given, b; with swap
// each pair is (Q, I), the order the DSP engine takes.
void sdr_convert_block(const sdrio_sample *in, int count, bool swap, double *a, double *b);

// The keyed CW tone: one keyer element at a time, tone for dits and dahs,
// silence for gaps, carried on across blocks. The tone's ramp down is
// shaped so it ends with the element's last sample.
class CwToneKeyer {
public:
    void reset();
    void fill(double *iq, int count, KeyerClass &keyer, double tone_hz, double rate);

private:
    void next_tone_block(int ramp_up);

    double tone_buf[2 * kToneBlockSamples] = {};
    int code = -1;
    int samples_left = 0;
    int tone_index = 0;
    int tone_length = 0;
    bool under_way = false;
};

// The CW decoder window's feed: interleaved audio, channels per frame,
// frames. Setting an empty feed waits until a call in progress has returned,
// so the window may be deleted right afterwards.
using DecoderFeed = std::function<void(const double *audio, int channels, int frames)>;
void sdr_thread_set_decoder_feed(DecoderFeed feed);
// Called by the thread with the receive audio (stereo) in the CW modes.
void sdr_thread_feed_decoder(const double *audio, int frames);

// True once the first receiver's reads have failed, without a good one, for
// longer than a radio that still sends would allow.
bool sdr_thread_stream_lost();
// Forgets the reads of an earlier run; called before the thread starts.
void sdr_thread_stream_watch_reset();

// The body of the WORKER_SDR worker; entered into the worker table once.
void SdrThread(Worker *self);
void sdr_thread_register();
