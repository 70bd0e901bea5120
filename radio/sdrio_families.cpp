/*
 * Maps device types to the functions that open them and keeps the open devices, one place per
 * channel. A registry starts from the built-in factory table, and its public methods share one
 * mutex. Lookup and removal go through the same search, so both settle on the same device for a
 * channel. Devices leave as shared pointers, so a caller goes on using one after the lock is
 * released.
 */
#include "radio/sdrio_families.h"

#include "core/settings.h"

#include <algorithm>
#include <utility>

static_assert(kSdrioFamilyCount == kNumSdrDevices, "the settings take every device type and no other");

const char *const sdrio_family_names[kSdrioFamilyCount] = {
    "demo", "bladerf", "ettus", "hackrf", "hermes", "lime", "mchf", "sdrplay",
};

// One line per family, in device-type order.
const SdrioFactory sdrio_built_families[kSdrioFamilyCount] = {
    open_demo_device,    // SDRIO_DEMO
    open_bladerf_device, // SDRIO_BLADERF
    open_ettus_device,   // SDRIO_ETTUS
    open_hackrf_device,  // SDRIO_HACKRF
    open_hermes_device,  // SDRIO_HERMES
    open_lime_device,    // SDRIO_LIME
    open_mchf_device,    // SDRIO_MCHF
    open_sdrplay_device, // SDRIO_SDRPLAY
};

namespace {

bool known_type(int type)
{
    return type >= 0 && type < kSdrioFamilyCount;
}

bool known_channel(int channel)
{
    return channel >= 0 && channel < kSdrioChannels;
}

}  // namespace

SdrioRegistry::SdrioRegistry()
{
    // Works on a copy, so set_factory changes this registry and leaves the constant table as it
    // was.
    std::copy(std::begin(sdrio_built_families), std::end(sdrio_built_families), factories_.begin());
}

SdrioFactory SdrioRegistry::factory(int type) const
{
    std::lock_guard hold(mutex_);
    return known_type(type) ? factories_[type] : nullptr;
}

void SdrioRegistry::set_factory(int type, SdrioFactory factory)
{
    std::lock_guard hold(mutex_);
    if (known_type(type))
        factories_[type] = factory;
}

// Callers must already hold mutex_, which is not recursive, so locking here would deadlock. The
// channel's own device wins over a shared one, then the lowest place: with devices at 0 and 2 that
// both serve 5, channel 5 gives 0 and channel 2 gives 2.
int SdrioRegistry::place_of(int channel) const
{
    if (!known_channel(channel))
        return -1;
    if (devices_[channel])
        return channel;
    for (int place = 0; place < kSdrioChannels; ++place) {
        if (devices_[place] && devices_[place]->serves(channel))
            return place;
    }
    return -1;
}

std::shared_ptr<SdrioDevice> SdrioRegistry::device(int channel) const
{
    std::lock_guard hold(mutex_);
    const int place = place_of(channel);
    return place < 0 ? nullptr : devices_[place];
}

std::shared_ptr<SdrioDevice> SdrioRegistry::take(int channel)
{
    std::lock_guard hold(mutex_);
    const int place = place_of(channel);
    // The move empties the place that was found, which may be another channel's when its device
    // serves this one.
    return place < 0 ? nullptr : std::move(devices_[place]);
}

std::shared_ptr<SdrioDevice> SdrioRegistry::exchange(int channel, std::shared_ptr<SdrioDevice> device)
{
    std::lock_guard hold(mutex_);
    // An unknown channel stores nothing and hands the caller's own device back.
    if (!known_channel(channel))
        return device;
    devices_[channel].swap(device);
    return device;
}

std::string SdrioRegistry::open_error() const
{
    std::lock_guard hold(mutex_);
    return open_error_;
}

void SdrioRegistry::set_open_error(std::string why)
{
    std::lock_guard hold(mutex_);
    open_error_ = std::move(why);
}

SdrioRegistry &sdrio_registry()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race to it.
    static SdrioRegistry registry;
    return registry;
}
