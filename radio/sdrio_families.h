// The families behind the device types and the radios open now, one per
// channel: the state of the procedural front sdrio, and the only state of
// the device layer that belongs to the process rather than to one device.
#pragma once

#include "radio/sdrio_device.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

constexpr int kSdrioFamilyCount = 8;
// Channels 0 to 7 may each hold an open radio.
constexpr int kSdrioChannels = 8;

// Indexed by sdrio_device_type.
extern const char *const sdrio_family_names[kSdrioFamilyCount];
// The factory of each family, or nullptr for one whose driver is not built.
extern const SdrioFactory sdrio_built_families[kSdrioFamilyCount];

// A device is shared with the calls in progress on it, so a close on one
// thread never destroys it under a read on another: the last call to
// return releases it.
class SdrioRegistry {
public:
    SdrioRegistry();

    SdrioFactory factory(int type) const;
    // Puts another factory behind a device type (a test's stand-in radio).
    void set_factory(int type, SdrioFactory factory);

    // The device opened on the channel, else an open one that serves it
    // too, else nullptr.
    std::shared_ptr<SdrioDevice> device(int channel) const;
    // Puts the device in the channel's place and answers the one it held.
    std::shared_ptr<SdrioDevice> exchange(int channel, std::shared_ptr<SdrioDevice> device);
    // Takes out the device that device(channel) answers.
    std::shared_ptr<SdrioDevice> take(int channel);

    // Why the last open failed, in words for the operator; empty after one
    // that succeeded.
    std::string open_error() const;
    void set_open_error(std::string why);

private:
    int place_of(int channel) const;

    mutable std::mutex mutex_;
    std::array<SdrioFactory, kSdrioFamilyCount> factories_{};
    std::array<std::shared_ptr<SdrioDevice>, kSdrioChannels> devices_{};
    std::string open_error_;
};

// The program's one registry, behind every sdrio_* call: the procedural
// front has no device handle to carry it.
SdrioRegistry &sdrio_registry();
