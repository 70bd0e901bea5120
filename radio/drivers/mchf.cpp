#include "radio/drivers/mchf.h"

#include "core/settings.h"
#include "radio/rigfile/omnirig.h"

#include <QDebug>
#include <QThread>
#include <algorithm>
#include <memory>
#include <portaudio.h>

namespace {

struct StreamCloser {
    void operator()(PaStream *stream) const
    {
        Pa_AbortStream(stream);
        Pa_CloseStream(stream);
    }
};

std::unique_ptr<PaStream, StreamCloser> mchf_stream;
PaStreamParameters mchf_stream_parameters;
int16_t mchf_capture_buffer[kMchfCaptureFrames * kMchfChannels];

// No stream: a block of silence at about the pace of one.
void read_silence(sdrio_sample *buffer, int count)
{
    std::fill(buffer, buffer + count, sdrio_sample{0.0f, 0.0f});
    QThread::msleep(11);
}

// Reads in captures that fit the buffer. On a failing capture the rest of
// the caller's buffer is left as it was.
void read_stream(sdrio_sample *buffer, int count)
{
    for (int done = 0; done < count;) {
        const int frames = std::min(count - done, kMchfCaptureFrames);
        const PaError status = Pa_ReadStream(mchf_stream.get(), mchf_capture_buffer, frames);
        if (status != paNoError) {
            qDebug("Pa_ReadStream failed, status=%d", status);
            return;
        }
        mchf_convert_samples(mchf_capture_buffer, buffer + done, frames);
        done += frames;
    }
}

void open_capture()
{
    const PaDeviceInfo *info = Pa_GetDeviceInfo(kMchfDeviceIndex);
    if (!info)
        return;
    if (debug_enabled)
        qDebug("Device (%d): name=%s api=%d inp_chan:%d out_chan:%d def_rate:%6.2f", kMchfDeviceIndex, info->name,
               info->hostApi, info->maxInputChannels, info->maxOutputChannels, info->defaultSampleRate);
    // The samples are I and Q interleaved: the stream carries exactly two.
    if (info->maxInputChannels < kMchfChannels) {
        qDebug("mcHF capture device (%d) has %d input channels, needs %d", kMchfDeviceIndex,
               info->maxInputChannels, kMchfChannels);
        return;
    }
    mchf_stream_parameters.device = kMchfDeviceIndex;
    mchf_stream_parameters.channelCount = kMchfChannels;
    mchf_stream_parameters.sampleFormat = paInt16;
    mchf_stream_parameters.suggestedLatency = info->defaultLowInputLatency;
    mchf_stream_parameters.hostApiSpecificStreamInfo = nullptr;

    PaStream *stream = nullptr;
    PaError status = Pa_OpenStream(&stream, &mchf_stream_parameters, nullptr, kMchfSampleRate,
                                   paFramesPerBufferUnspecified, paClipOff, nullptr, nullptr);
    if (status != paNoError) {
        qDebug("PA_OpenStream failed, status=%d", status);
        return;
    }
    // A stream that opened stays, even when it does not start: its reads fail and are logged.
    mchf_stream.reset(stream);
    status = Pa_StartStream(stream);
    if (status != paNoError)
        qDebug("PA_StartStream failed, status=%d", status);
    else if (debug_enabled)
        qDebug("mchf_audio_input_open successful");
}

} // namespace

void mchf_convert_samples(const int16_t *frames, sdrio_sample *samples, int count)
{
    for (int k = 0; k < count; ++k)
        samples[k] = {frames[2 * k] * kMchfSampleScale, frames[2 * k + 1] * kMchfSampleScale};
}

int mchf_frequency_units(double hz)
{
    return int(double(static_cast<long long>(hz)) / 10.0);
}

int mchf_open_device(int, const char *)
{
    if (LoadOmniRigFile(QString::fromUtf8(cat_options.OmniRigFilename), cat_options.OmniRigDebug) == 0) {
        OpenOmniRigPort();
        RunOmniRigInit();
        RunOmniRigStatus();
    }
    const int status = mchf_list_usb_devices();
    if (debug_enabled)
        qDebug("mcHF Open status=%d", status);
    return status;
}

int mchf_close_device(int)
{
    CloseOmniRigPort();
    if (debug_enabled)
        qDebug("mcHF Close status=%d", 0);
    return 0;
}

int mchf_gpio_config(int)
{
    return 0;
}

int mchf_read(int, sdrio_sample *buffer, int count)
{
    if (count > 0) {
        if (mchf_stream)
            read_stream(buffer, count);
        else
            read_silence(buffer, count);
    }
    if (debug_trace)
        qDebug("mcHF read, status=%d actual=%d", 0, count);
    return 0;
}

int mchf_write(int, sdrio_sample *, int)
{
    if (debug_trace)
        qDebug("mcHF write, status=%d actual=%d", 0, 0);
    return 0;
}

int mchf_set_rx_frequency(int, double frequency)
{
    SetOmniRigFrequency(mchf_frequency_units(frequency));
    if (debug_enabled)
        qDebug("Setting Rx frequency to %6.4f MHz, status=%d", frequency / 1e6, 0);
    return 0;
}

int mchf_audio_input_open(int, int)
{
    mchf_stream.reset();
    mchf_stream_parameters = PaStreamParameters{};
    mchf_stream_parameters.device = kMchfDeviceIndex;
    open_capture();
    if (debug_enabled)
        qDebug("Starting Rx stream, status=%d", 0);
    return 0;
}

int mchf_stop_rx_stream(int)
{
    mchf_stream.reset();
    if (debug_enabled)
        qDebug("Rx stream stopped, status=%d", 0);
    return 0;
}

int mchf_start_tx_stream(int, int)
{
    if (debug_enabled)
        qDebug("Starting Tx stream, status=%d", 0);
    return 0;
}
