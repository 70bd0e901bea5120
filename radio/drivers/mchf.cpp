#include "radio/drivers/mchf.h"

#include "core/settings.h"
#include "radio/rigfile/omnirig.h"
#include "radio/rigfile/omnirig_check.h"
#include "radio/rigfile/omnirig_report.h"
#include "radio/rigfile/omnirig_worker.h"
#include "radio/sdrio_ranges.h"

#include <QDebug>
#include <QThread>
#include <algorithm>
#include <memory>
#include <portaudio.h>

namespace {

// No stream: a block of silence at about the pace of one.
void read_silence(sdrio_sample *buffer, int count)
{
    std::fill(buffer, buffer + count, sdrio_sample{0.0f, 0.0f});
    QThread::msleep(11);
}

// A rig file that cannot tune every frequency the mcHF reaches drives no
// rig: the rest of it would only hide why the rig never follows the VFO.
bool rig_file_usable()
{
    if (!omnirig_report().file_problem.isEmpty())
        return false;  // the load told why
    const double highest_hz = sdrio_family_frequency_range(SDRIO_MCHF).highest;
    const QString problem = omnirig_tuning_problem(mchf_frequency_units(highest_hz));
    if (!problem.isEmpty())
        omnirig_report_refused(problem);
    return problem.isEmpty();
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

void MchfDevice::StreamCloser::operator()(PaStream *stream) const
{
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
}

// Reads in captures that fit the buffer. On a failing capture the rest of
// the caller's buffer is left as it was.
void MchfDevice::read_stream(sdrio_sample *buffer, int count)
{
    for (int done = 0; done < count;) {
        const int frames = std::min(count - done, kMchfCaptureFrames);
        const PaError status = Pa_ReadStream(stream_.get(), capture_buffer_, frames);
        if (status != paNoError) {
            qDebug("Pa_ReadStream failed, status=%d", status);
            return;
        }
        mchf_convert_samples(capture_buffer_, buffer + done, frames);
        done += frames;
    }
}

void MchfDevice::open_capture()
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
    stream_parameters_.device = kMchfDeviceIndex;
    stream_parameters_.channelCount = kMchfChannels;
    stream_parameters_.sampleFormat = paInt16;
    stream_parameters_.suggestedLatency = info->defaultLowInputLatency;
    stream_parameters_.hostApiSpecificStreamInfo = nullptr;

    PaStream *stream = nullptr;
    PaError status = Pa_OpenStream(&stream, &stream_parameters_, nullptr, kMchfSampleRate,
                                   paFramesPerBufferUnspecified, paClipOff, nullptr, nullptr);
    if (status != paNoError) {
        qDebug("PA_OpenStream failed, status=%d", status);
        return;
    }
    // A stream that opened stays, even when it does not start: its reads fail and are logged.
    stream_.reset(stream);
    status = Pa_StartStream(stream);
    if (status != paNoError)
        qDebug("PA_StartStream failed, status=%d", status);
    else if (debug_enabled)
        qDebug("mchf_audio_input_open successful");
}

SdrioOpened open_mchf_device(int, const char *)
{
    // The port, INIT and STATUS are worked on the rig-control thread: a rig
    // that does not answer holds neither the open nor the tuning.
    if (LoadOmniRigFile(QString::fromUtf8(cat_options.OmniRigFilename), cat_options.OmniRigDebug) == 0
        && rig_file_usable())
        omnirig_engine_start();
    const int status = mchf_list_usb_devices();
    if (debug_enabled)
        qDebug("mcHF Open status=%d", status);
    if (status != 0)
        omnirig_engine_stop();
    return sdrio_opened(status, std::make_unique<MchfDevice>());
}

MchfDevice::~MchfDevice()
{
    if (open_)
        close();
}

int MchfDevice::close()
{
    stream_.reset();
    open_ = false;
    omnirig_engine_stop();
    if (debug_enabled)
        qDebug("mcHF Close status=%d", 0);
    return 0;
}

int MchfDevice::read(int, sdrio_sample *buffer, int count)
{
    if (count > 0) {
        if (stream_)
            read_stream(buffer, count);
        else
            read_silence(buffer, count);
    }
    if (debug_trace)
        qDebug("mcHF read, status=%d actual=%d", 0, count);
    return 0;
}

int MchfDevice::write(int, sdrio_sample *, int)
{
    if (debug_trace)
        qDebug("mcHF write, status=%d actual=%d", 0, 0);
    return 0;
}

int MchfDevice::set_rx_frequency(int, double frequency)
{
    omnirig_engine_tune(mchf_frequency_units(frequency));
    if (debug_enabled)
        qDebug("Setting Rx frequency to %6.4f MHz, status=%d", frequency / 1e6, 0);
    return 0;
}

int MchfDevice::start_rx_stream(int, int)
{
    stream_.reset();
    stream_parameters_ = PaStreamParameters{};
    stream_parameters_.device = kMchfDeviceIndex;
    open_capture();
    if (debug_enabled)
        qDebug("Starting Rx stream, status=%d", 0);
    return 0;
}

int MchfDevice::stop_rx_stream(int)
{
    stream_.reset();
    if (debug_enabled)
        qDebug("Rx stream stopped, status=%d", 0);
    return 0;
}

int MchfDevice::start_tx_stream(int, int)
{
    if (debug_enabled)
        qDebug("Starting Tx stream, status=%d", 0);
    return 0;
}
