#include "radio/sdrio_families.h"

#include "core/settings.h"
#include "radio/sdrio_log_limit.h"

#include <QDebug>
#include <QMutex>
#include <QThread>

#include <algorithm>

// One line per family, in device-type order.
const SdrioDriver *sdrio_families[kSdrioFamilyCount] = {
    &sdrio_demo_driver,    // SDRIO_DEMO
    &bladerf_sdrio_driver, // SDRIO_BLADERF
    &ettus_sdrio_driver,   // SDRIO_ETTUS
    &hackrf_sdrio_driver,  // SDRIO_HACKRF
    &hermes_sdrio_driver,  // SDRIO_HERMES
    &lime_sdrio_driver,    // SDRIO_LIME
    &mchf_sdrio_driver,    // SDRIO_MCHF
    &sdrplay_sdrio_driver, // SDRIO_SDRPLAY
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
    .family = "demo",
    .open_device = [](int, const char *) { return 0; },
    .close_device = [](int) { return 0; },
    .gpio_config = [](int) { return -1; },
    .gpio_write = [](int, int) { return -1; },
    .read = demo_read,
    .write = [](int, sdrio_sample *, int) { return -1; },
    .set_rx_sample_rate = [](int, double) { return 0; },
    .set_rx_bandwidth = [](int, double) { return 0; },
    .set_rx_gain = [](int, double) { return 0; },
    .set_rx_agc = [](int, int) { return 0; },
    .set_rx_frequency = [](int, double) { return 0; },
    .set_rx_antenna = [](int, const char *) { return 0; },
    .set_tx_sample_rate = [](int, double) { return 0; },
    .set_tx_bandwidth = [](int, double) { return 0; },
    .set_tx_gain = [](int, double) { return 0; },
    .set_tx_frequency = [](int, double) { return 0; },
    .set_tx_antenna = [](int, const char *) { return 0; },
    .set_channel_mode = [](int, int) { return 0; },
    .start_rx_stream = [](int, int) { return 0; },
    .start_tx_stream = [](int, int) { return 0; },
    .stop_rx_stream = [](int) { return 0; },
};
