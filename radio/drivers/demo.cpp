#include "radio/drivers/demo.h"

#include "core/settings.h"

#include <QDebug>
#include <QThread>

#include <algorithm>

namespace {

constexpr double kDemoFallbackRate = 48000.0;

}  // namespace

// A read fails only after one block time, so the SDR thread that calls it in
// a loop keeps its pace instead of spinning, and it says so at most once a
// second.
int DemoDevice::read(int channel, sdrio_sample *, int count)
{
    const bool known = channel >= 0 && channel < kNumReceivers;
    const double rate = known && sdr_settings.Rx[channel].RxSampleRate > 0.0
                            ? sdr_settings.Rx[channel].RxSampleRate
                            : kDemoFallbackRate;
    const double seconds = count > 0 ? count / rate : 0.0;
    QThread::usleep(static_cast<unsigned long>(std::min(seconds, 1.0) * 1e6));

    std::lock_guard hold(limit_mutex_);
    if (limit_.allow())
        qDebug("sdrio demo device has no samples to read (channel=%d)", channel);
    return SDRIO_ERROR;
}

SdrioOpened open_demo_device(int, const char *)
{
    return sdrio_opened(SDRIO_OK, std::make_unique<DemoDevice>());
}
