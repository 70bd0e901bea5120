// Hermes devices that sdrio opens look for their radio where a test says:
// their discovery asks the given loopback addresses instead of the
// broadcast targets, so no datagram leaves the computer, and a test may
// hand them sockets of its own.
#pragma once

#include "radio/drivers/hermes.h"
#include "radio/sdrio_families.h"

namespace hermes_discovery {

inline const HermesNetwork kRadio{"127.0.0.2"};
inline const HermesNetwork kTwoRadios{"127.0.0.2,127.0.0.3"};

template <const HermesNetwork &Network>
SdrioOpened open_device(int channel, const char *args)
{
    return open_hermes_device(channel, args, Network);
}

// Hermes devices opened from now on use `Network`.
template <const HermesNetwork &Network>
void ask_at()
{
    sdrio_registry().set_factory(SDRIO_HERMES, open_device<Network>);
}

// The family's own factory again: discovery by broadcast, or at the radio
// the device arguments name, over the system's sockets.
inline void ask_by_broadcast()
{
    sdrio_registry().set_factory(SDRIO_HERMES, sdrio_built_families[SDRIO_HERMES]);
}

}  // namespace hermes_discovery
