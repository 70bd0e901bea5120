// Generated Morse audio for the decoder's tests and its timed tool: standard
// (PARIS) timing, raised-cosine edges, seeded white noise; and the decoder
// run over it block by block as the SDR thread hands audio over.
#pragma once

#include "core/worker.h"

#include <limits>
#include <string>
#include <vector>

struct MorseSignal {
    double rate = 48000.0;
    double wpm = 18.0;
    double tone_hz = 800.0;
    double amplitude = 0.1;
    double snr_db = std::numeric_limits<double>::infinity();  // in 500 Hz
    double edge_ms = 5.0;
    unsigned seed = 1;
    double lead_in_ms = 300.0;
};

// A text of plain letters, figures and the marks the decoder knows, over
// 300 characters long.
extern const char kMorseTestText[];

// Morse code of one character as '.' and '-'; empty when it has none.
std::string morse_code_of(char c);

// A stretch of keyed text at one speed, followed by `pause_ms` of band noise.
struct MorseSpan {
    std::string text;
    double wpm = 18.0;
    double pause_ms = 0.0;
};

// Mono audio of the text, keyed at the signal's speed; words are separated
// by single spaces.
std::vector<double> morse_audio(const std::string &text, const MorseSignal &signal);
// The same text keyed at one speed up to character `switch_at`, at another after.
std::vector<double> morse_audio_two_speeds(const std::string &text, const MorseSignal &signal,
                                           size_t switch_at, double second_wpm);
// The spans one after the other (the signal's own speed is not used).
std::vector<double> morse_audio_spans(const std::vector<MorseSpan> &spans,
                                      const MorseSignal &signal);

// Feeds mono audio to the current decoder in stereo blocks of `block`
// samples per channel and reads the frames as the decoder thread does;
// returns the decoded text.
struct DecodeSetup {
    double rate = 48000.0;
    double tone_hz = 800.0;
    double bandwidth_hz = 1000.0;
    int agc_type = 3;
    int wpm = 18;
    int range = 10;
    int wpm_min = 5;
    int wpm_max = 40;
    int block = 1024;
};
std::string decode_audio(const std::vector<double> &audio, const DecodeSetup &setup);

// Edit distance, leaving out errors within the reference's first `settle`
// characters; runs of spaces count as one, ends trimmed, and the decoder's
// "[BT]" counts as the "=" it was sent as.
size_t character_errors(const std::string &reference, const std::string &decoded, size_t settle);
// The same over the reference's length after the settling part.
double character_error_rate(const std::string &reference, const std::string &decoded,
                            size_t settle);

// The decoder thread in a worker of its own, as the radio's start runs it;
// stopped (acknowledged, its thread ended) by stop() or at the latest when
// it goes.
class RunningDecoderThread {
public:
    RunningDecoderThread();
    ~RunningDecoderThread();
    RunningDecoderThread(const RunningDecoderThread &) = delete;
    RunningDecoderThread &operator=(const RunningDecoderThread &) = delete;
    bool stop();

private:
    Worker worker{WORKER_DECODER};
    bool stopped = false;
};
