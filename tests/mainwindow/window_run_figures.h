// Figures of a window run against the simulated radio: processor time,
// the speaker's recording and underrun lines, and the threads' wake-ups.
#pragma once

#include "tests/support/log_capture.h"

#include <QString>

#include <map>

// User and system time of this process so far, in seconds.
double process_cpu_seconds();
// The resident memory of this process (VmRSS), in MB.
double resident_mb();
// Runs the application's own event loop for `ms`, as the program does, so
// every timer fires at its interval (a test wait sleeps between its rounds).
void run_event_loop(int ms);
// Frames in the speaker's WAV recording (16-bit stereo after a 44-byte header).
long long recorded_frames(const QString &wav_path);
// The sum of the speaker's "audioOutput: underruns: N" lines; they add up to
// every underrun logged.
int logged_underruns(const LogCapture &log);
// What each thread of this process has used so far, by thread name (threads
// of one name add up; the main thread is "GUI").
struct ThreadUse {
    long long wakeups = 0;     // voluntary context switches
    double cpu_seconds = 0.0;  // user and system time
};
std::map<QString, ThreadUse> thread_use();
// Prints each thread's wake-ups a second and share of a core between two
// readings taken `seconds` apart.
void print_thread_use(const std::map<QString, ThreadUse> &before,
                      const std::map<QString, ThreadUse> &after, double seconds);
