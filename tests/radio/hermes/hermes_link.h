// The Hermes driver reached through sdrio (its open device from sdrio's
// registry), bound to 127.0.0.1 through an
// injected adapter list, with the simulated radio on 127.0.0.2.
#pragma once

#include "core/settings.h"
#include "platform/adapters/adapter_list.h"
#include "radio/drivers/hermes.h"
#include "radio/sdrio.h"
#include "radio/sdrio_families.h"
#include "tests/peers/hermes_sim/hermes_sim.h"
#include "tests/support/hermes_discovery.h"

#include <QElapsedTimer>
#include <QThread>

#include <cmath>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>

namespace hermes_link {

constexpr const char *kRadioAddress = "127.0.0.2";

inline void use_loopback()
{
    adapter_set_provider([](std::vector<AdapterInfo> &out) {
        out = {{"Ethernet", {{AF_INET, "127.0.0.1"}}}};
        return true;
    });
    hermes_discovery::ask_at<hermes_discovery::kRadio>();
    sdr_settings.DeviceChosen = 0;
    sdr_settings.SdrDevice = SDRIO_HERMES;
}

inline void restore()
{
    adapter_set_provider({});
    hermes_discovery::ask_by_broadcast();
}

// The Hermes device open on channel 0, or nullptr.
inline std::shared_ptr<HermesDevice> device()
{
    return std::dynamic_pointer_cast<HermesDevice>(sdrio_registry().device(0));
}

// What the open device counted (all zero without one).
inline void get_statistics(hermes_statistics *out)
{
    const std::shared_ptr<HermesDevice> open = device();
    *out = open ? open->statistics() : hermes_statistics{};
}

inline bool wait_until(const std::function<bool()> &condition, int ms = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QThread::msleep(1);
    return condition();
}

// The counting pattern's sample number, or -1 when the sample is not one.
inline int64_t count_of(const sdrio_sample &s, int receiver)
{
    const auto i = int32_t(std::lround(double(s.i) * 8388607.0));
    const auto q = int32_t(std::lround(double(s.q) * 8388607.0));
    const int64_t n = (int64_t(i) - int64_t(receiver) * 0x30000 + (int64_t(1) << 40)) % (1 << 20);
    if (hermes_sim::count_value(uint64_t(n), receiver, false) != i || hermes_sim::count_value(uint64_t(n), receiver, true) != q)
        return -1;
    return n;
}

// Checks that `count` samples continue the pattern from `next`; returns the
// number of samples out of place (lost, repeated, reordered or foreign).
// Before the pattern's first sample (`next` < 0) the radio's zeros, sent
// until it got its ADC assignment, are passed over.
inline int64_t pattern_breaks(const sdrio_sample *samples, int count, int receiver, int64_t &next)
{
    int64_t breaks = 0;
    for (int k = 0; k < count; ++k) {
        const int64_t n = count_of(samples[k], receiver);
        if (next < 0 && n < 0)
            continue;
        if (next >= 0 && n != next % (1 << 20))
            ++breaks;
        next = (n < 0 ? next : n) + 1;
    }
    return breaks;
}

}  // namespace hermes_link
