// The SDR thread: moves every block between the radio and the DSP layer,
// receiving or transmitting one block per pass.
#pragma once

#include "mainwindow/stream_watch.h"
#include "radio/sdrio_types.h"

#include <functional>
#include <mutex>
#include <vector>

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

// What the SDR thread owns: its block buffers (sized once, as no
// allocation may happen inside the loop), the watch over the receive
// stream, the CW tone keyer and the decoder window's feed.
class SdrThreadState {
public:
    // The loop of the WORKER_SDR worker until it is told to stop.
    void run(Worker *self);
    bool stream_lost() const;
    void stream_watch_reset();
    void set_decoder_feed(DecoderFeed feed);
    void feed_decoder(const double *audio, int frames);

private:
    void receive_block(Worker *self);
    void transmit_block(Worker *self);

    std::vector<sdrio_sample> iq_raw_ = std::vector<sdrio_sample>(kSdrThreadMaxBlock);
    std::vector<double> div_in1_ = std::vector<double>(2 * kSdrThreadMaxBlock);
    std::vector<double> div_in2_ = std::vector<double>(2 * kSdrThreadMaxBlock);
    std::vector<double> rx_dsp_in_ = std::vector<double>(2 * kSdrThreadMaxBlock);
    std::vector<double> rx_audio_out_ = std::vector<double>(2 * kSdrThreadMaxBlock);
    std::vector<double> tx_dsp_in_ = std::vector<double>(2 * kSdrThreadMaxBlock);
    std::vector<sdrio_sample> tx_iq_out_ = std::vector<sdrio_sample>(kSdrThreadMaxBlock);
    CwToneKeyer cw_tone_;
    StreamWatch stream_watch_;
    std::mutex decoder_mutex_;
    DecoderFeed decoder_feed_;
};

// The program's one SDR thread's state.
SdrThreadState &sdr_thread_state();

// The body of the WORKER_SDR worker; entered into the worker table once.
void SdrThread(Worker *self);
void sdr_thread_register();
