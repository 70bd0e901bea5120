// PortAudio's process-wide life: the first sound object initialises the
// library, the last one to go away ends it, and device look-ups and the
// debug device lists.
#pragma once

#include <portaudio.h>

// Called by every sound object's constructor: initialises PortAudio when it
// is not yet up. False (after the "PA_Initialize" line) when that fails.
bool audio_system_acquire();

// Called by every sound object's destructor (after its stream is closed):
// ends PortAudio when no stream is open and no other sound object is alive,
// so the next construction initialises it afresh.
void audio_system_release();

// Book-keeping of the streams currently open.
void audio_system_stream_opened();
void audio_system_stream_closed();
int audio_system_open_streams();

// Index of the first device whose name is exactly `name` and which has at
// least one input (input = true) or output channel; -1 when none has.
int audio_find_device(const char *name, bool input);

// The device a sound object uses and its stream parameters.
struct AudioDevice {
    int index = -1;                         // -1: none, the object stays silent
    const PaDeviceInfo *info = nullptr;
    PaStreamParameters parameters{-1, 0, 0, 0.0, nullptr};
};

// Chooses the device of a sound object, printing the construction lines:
// by exact name when one is given, else index -1 is the default device and
// any other index is taken as it is.
AudioDevice audio_choose_device(const char *name, int index, int channels, PaSampleFormat format,
                                bool input);

// Names the calling thread the first time it calls: PortAudio starts its
// callback threads unnamed, and a thread's name tells its processor time and
// wake-ups from the rest of the process's.
void audio_name_callback_thread(const char *name);

// Debug lists (only with debug_trace) of the devices with input or output channels.
void list_input_devices();
void list_output_devices();
