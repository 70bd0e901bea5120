// One steady-audio run: the front panel receives from the simulated Hermes
// radio on loopback and plays on a speaker paced like a sound card, for a
// length of the radio's signal; what reached the speaker, what was lost or
// dropped on the way and what each thread used.
#pragma once

#include "tests/mainwindow/loopback_radio.h"
#include "tests/mainwindow/window_run_figures.h"
#include "tests/support/paced_speaker.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

struct SteadyRunFigures {
    bool started = false;      // the radio streamed and the first second came
    double wall_seconds = 0.0;
    double cpu_seconds = 0.0;  // the whole process, stand-ins included
    double sent_samples = 0.0;     // what the radio sent, per receiver
    long long played_frames = 0;   // what the speaker was given (its recording)
    int underruns = 0;             // callbacks that found the speaker's queue empty
    int full_queue_lines = 0;      // "FIFO is full" lines: buffers dropped
    long long dry_steps = 0;       // steps the paced card found short
    uint64_t given_up_frames = 0;  // the radio's own thread fell behind its clock
    int radio_starts = 0;          // STARTs the radio took: a host that sent START again
    int watchdog_stops = 0;        // the radio stopped: no host frame for its watchdog's time
    int lost_frame_lines = 0;      // the driver saw gaps in the radio's sequence numbers
    bool radio_lost = false;       // the driver gave the silent radio up
    bool ring_full = false;        // the driver's receive ring was full
    std::map<QString, ThreadUse> threads_before, threads_after;
};

// The radio's options for a steady run: a weak tone, nothing recorded (a
// long run would fill the memory), and `speed` times its real pace.
hermes_sim::Options steady_radio_options(double speed);

// Writes the settings of a receive-only run at `rate` into the home's
// orvex.ini (the window reads them when it opens).
void steady_run_settings(int rate);

// Opens the window, powers on, lets `settle` seconds of the radio's signal
// fill the filters and the speaker's queue, measures `seconds` of it and
// powers off. `wav` is the speaker's recording in the settings folder;
// `speed` the radio's pace (as in steady_radio_options).
struct SteadyRunLength {
    double settle = 1.0;
    double seconds = 20.0;
    double speed = 1.0;
};
SteadyRunFigures steady_audio_run(LoopbackRadio &radio, const PacedSpeaker &speaker, const QString &wav,
                                  int rate, const SteadyRunLength &length);

// The audio the radio's samples make at the speaker's rate, less what may be
// on its way at either end of the run (the driver's ring, a receive block
// and the engine's own delay): what the speaker must at least have been given.
double steady_least_played_frames(const SteadyRunFigures &figures, int rate, int audio_rate);
