// Figures of a window run against the simulated radio: processor time,
// the speaker's recording and underrun lines, and the threads' wake-ups.
#pragma once

#include "tests/support/log_capture.h"

#include <QString>

#include <map>

// User and system time of this process so far, in seconds.
double process_cpu_seconds();
// Frames in the speaker's WAV recording (16-bit stereo after a 44-byte header).
long long recorded_frames(const QString &wav_path);
// The sum of the speaker's "audioOutput: underruns: N" lines; they add up to
// every underrun logged.
int logged_underruns(const LogCapture &log);
// Voluntary context switches (wake-ups) so far of each thread of this
// process, by thread name.
std::map<QString, long long> thread_wakeups();
