/*
 * Shares one PortAudio initialisation among the audio objects and picks their devices. The first
 * acquire starts the library, and the release that finds no objects and no open streams ends it.
 * Objects and streams are counted separately under one mutex. Device lookups do not take that
 * mutex, so a caller must hold a successful acquire while it uses them.
 */
#include "dsp/audio_system.h"

#include "core/settings.h"

#include <QDebug>
#include <cstring>
#include <mutex>
#include <pthread.h>

namespace {

// Guards the three variables below, as audio objects may be made and closed on different threads.
std::mutex pa_mutex;
bool pa_needs_init = true;
int pa_open_streams = 0;
int pa_objects = 0;

void list_devices(bool input)
{
    if (!debug_trace)
        return;
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; i++) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
        if (!info || (input ? info->maxInputChannels : info->maxOutputChannels) < 1)
            continue;
        qDebug("Device (%d): name=%s api=%d inp_chan:%d out_chan:%d def_rate:%6.2f ll:%g hl:%g", i,
               info->name, info->hostApi, info->maxInputChannels, info->maxOutputChannels,
               info->defaultSampleRate, info->defaultLowOutputLatency,
               info->defaultHighOutputLatency);
    }
}

}  // namespace

bool audio_system_acquire()
{
    std::lock_guard<std::mutex> lock(pa_mutex);
    // A failed start leaves the flag set, so the next acquire tries again. The failed caller is
    // not counted and must not release, or it would take away another object's share.
    if (pa_needs_init) {
        const PaError status = Pa_Initialize();
        if (status != paNoError) {
            qDebug("PA_Initialize status=%d %s", status, Pa_GetErrorText(status));
            return false;
        }
        pa_needs_init = false;
        pa_open_streams = 0;
    }
    pa_objects++;
    return true;
}

void audio_system_release()
{
    std::lock_guard<std::mutex> lock(pa_mutex);
    if (pa_objects > 0)
        pa_objects--;
    // An object that stays alive may still open a stream, so the library is
    // only ended with the last object.
    if (!pa_needs_init && pa_open_streams == 0 && pa_objects == 0) {
        Pa_Terminate();
        pa_needs_init = true;
    }
}

void audio_system_stream_opened()
{
    std::lock_guard<std::mutex> lock(pa_mutex);
    pa_open_streams++;
}

void audio_system_stream_closed()
{
    std::lock_guard<std::mutex> lock(pa_mutex);
    if (pa_open_streams > 0)
        pa_open_streams--;
}

int audio_system_open_streams()
{
    std::lock_guard<std::mutex> lock(pa_mutex);
    return pa_open_streams;
}

// Finds the first device with exactly this name and at least one channel in the wanted direction,
// or -1. The channel test matters because a name can appear more than once, for example as
// separate capture and playback entries; an unsuitable match is passed over and the search goes
// on.
int audio_find_device(const char *name, bool input)
{
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; i++) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
        if (!info || std::strcmp(info->name, name) != 0)
            continue;
        if ((input ? info->maxInputChannels : info->maxOutputChannels) < 1)
            continue;
        if (debug_trace) {
            if (input)
                qDebug("Device (%d): name=%s api=%d inp_chan:%d def_rate:%6.2f ll:%g hl:%g", i,
                       info->name, info->hostApi, info->maxInputChannels,
                       info->defaultSampleRate, info->defaultLowInputLatency,
                       info->defaultHighInputLatency);
            else
                qDebug("Device (%d): name=%s api=%d out_chan:%d def_rate:%6.2f ll:%g hl:%g", i,
                       info->name, info->hostApi, info->maxOutputChannels,
                       info->defaultSampleRate, info->defaultLowOutputLatency,
                       info->defaultHighOutputLatency);
        }
        return i;
    }
    return -1;
}

// A name takes precedence over the index, and a name not found is not replaced by the default
// device. An early return hands back the AudioDevice as constructed, with no parameters filled in.
AudioDevice audio_choose_device(const char *name, int index, int channels, PaSampleFormat format,
                                bool input)
{
    AudioDevice device;
    const char *direction = input ? "input" : "output";
    if (name)
        index = audio_find_device(name, input);
    else if (index == -1)
        index = input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
    if (index < 0) {
        qDebug("Device not specified, disabling audio %s", direction);
        return device;
    }
    const PaDeviceInfo *info = Pa_GetDeviceInfo(index);
    if (!info) {
        qDebug("Could not get %s device information", direction);
        return device;
    }
    if (input)
        qDebug("Input Device (%d): name=%s api=%d inp_chan:%d out_chan:%d def_rate:%6.2f ll:%g hl:%g",
               index, info->name, info->hostApi, info->maxInputChannels, info->maxOutputChannels,
               info->defaultSampleRate, info->defaultLowInputLatency, info->defaultHighInputLatency);
    else if (debug_trace)
        qDebug("Output Device (%d): name=%s api=%d out_chan:%d def_rate:%6.2f ll:%g hl:%g", index,
               info->name, info->hostApi, info->maxOutputChannels, info->defaultSampleRate,
               info->defaultLowOutputLatency, info->defaultHighOutputLatency);
    device.index = index;
    // PortAudio owns this record and frees it in Pa_Terminate, so the pointer is good only while
    // the library stays up.
    device.info = info;
    device.parameters.device = index;
    // The requested channels and format are not compared with what the device offers; a mismatch
    // shows up when the stream is opened.
    device.parameters.channelCount = channels;
    device.parameters.sampleFormat = format;
    device.parameters.suggestedLatency =
        input ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
    device.parameters.hostApiSpecificStreamInfo = nullptr;
    return device;
}

void audio_name_callback_thread(const char *name)
{
    // The callback calls this for every buffer, so the flag, one per thread, limits the system
    // call to the first. A new stream's new thread is named again.
    thread_local bool named = false;
    if (!named) {
        pthread_setname_np(pthread_self(), name);
        named = true;
    }
}

void list_input_devices()
{
    list_devices(true);
}

void list_output_devices()
{
    list_devices(false);
}
