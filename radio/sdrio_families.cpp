#include "radio/sdrio_families.h"

#include <QDebug>
#include <QMutex>
#include <QThread>

#include "core/settings.h"
#include "radio/sdrio_log_limit.h"

#include <algorithm>

// One line per family, in device-type order.
const SdrioDriver *sdrio_families[kSdrioFamilyCount] = {
    &sdrio_demo_driver,     // SDRIO_DEMO
    &bladerf_sdrio_driver,  // SDRIO_BLADERF
    &ettus_sdrio_driver,    // SDRIO_ETTUS
    &hackrf_sdrio_driver,   // SDRIO_HACKRF
    &hermes_sdrio_driver,   // SDRIO_HERMES
    &lime_sdrio_driver,     // SDRIO_LIME
    &mchf_sdrio_driver,     // SDRIO_MCHF
    &sdrplay_sdrio_driver,  // SDRIO_SDRPLAY
};

const char *const sdrio_family_names[kSdrioFamilyCount] = {
    "demo", "bladerf", "ettus", "hackrf", "hermes", "lime", "mchf", "sdrplay",
};

namespace {

constexpr double kDemoFallbackRate = 48000.0;

// The demo device has no samples. Its read fails only after one block time,
// so the SDR thread that calls it in a loop keeps its pace instead of
// spinning, and it says so at most once a second.
int demo_read(int channel, sdrio_sample *, int count)
{
    const bool known = channel >= 0 && channel < kNumReceivers;
    const double rate = known && sdr_settings.Rx[channel].RxSampleRate > 0.0
                            ? sdr_settings.Rx[channel].RxSampleRate
                            : kDemoFallbackRate;
    const double seconds = count > 0 ? count / rate : 0.0;
    QThread::usleep(static_cast<unsigned long>(std::min(seconds, 1.0) * 1e6));

    static SdrioLogLimit limit;
    static QBasicMutex limit_mutex;
    QMutexLocker lock(&limit_mutex);
    if (limit.allow())
        qDebug("sdrio demo device has no samples to read (channel=%d)", channel);
    return SDRIO_ERROR;
}

}  // namespace

const SdrioDriver sdrio_demo_driver = {
    "demo",
    [](int, const char *) { return 0; },
    [](int) { return 0; },
    [](int) { return -1; },
    [](int, int) { return -1; },
    demo_read,
    [](int, sdrio_sample *, int) { return -1; },
    [](int, double) { return 0; },
    [](int, double) { return 0; },
    [](int, double) { return 0; },
    [](int, int) { return 0; },
    [](int, double) { return 0; },
    [](int, const char *) { return 0; },
    [](int, double) { return 0; },
    [](int, double) { return 0; },
    [](int, double) { return 0; },
    [](int, double) { return 0; },
    [](int, const char *) { return 0; },
    [](int, int) { return 0; },
    [](int, int) { return 0; },
    [](int, int) { return 0; },
    [](int) { return 0; },
};
