#include "radio/sdrio_ranges.h"

#include "radio/sdrio.h"

#include <array>
#include <cmath>

namespace {

// Indexed by sdrio_device_type. Each is the widest its family's boards reach,
// so a frequency one of them can take is never refused.
constexpr std::array<SdrioFrequencyRange, 8> kFamilyRanges = {{
    // The demo device tunes nothing; it takes what a real radio could.
    {0, 7.25e9},
    // bladeRF 2.0 reaches 6 GHz; the XB-200 board takes the x40 down to 60 kHz.
    {60e3, 6e9},
    // Ettus daughterboards reach from DC (LFRX) to 7.2 GHz (X410).
    {0, 7.2e9},
    // HackRF's firmware tunes up to 7250 MHz.
    {0, 7.25e9},
    // Hermes boards sample the antenna directly at 122.88 MHz: above half
    // that clock a frequency is an alias of one below, not a tuning.
    {0, 61.44e6},
    // LimeSDR: 100 kHz to 3.8 GHz.
    {100e3, 3.8e9},
    // The mcHF is an HF transceiver; its local oscillator ends at 32 MHz.
    {0, 32e6},
    // SDRplay RSPs: 1 kHz to 2 GHz.
    {1e3, 2e9},
}};

}  // namespace

SdrioFrequencyRange sdrio_family_frequency_range(int type)
{
    // No family: a range that holds no frequency.
    if (type < 0 || type >= static_cast<int>(kFamilyRanges.size()))
        return {std::nan(""), std::nan("")};
    return kFamilyRanges[static_cast<size_t>(type)];
}

SdrioFrequencyRange sdrio_settings_frequency_range(const SdrSettings &settings)
{
    return sdrio_family_frequency_range(sdrio_family_of(settings.DeviceName, settings.SdrDevice));
}
