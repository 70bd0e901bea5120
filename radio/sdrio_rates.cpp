#include "radio/sdrio_rates.h"

#include "radio/drivers/hermes_frames.h"
#include "radio/drivers/mchf.h"
#include "radio/sdrio.h"

namespace {

// The four rate codes the Hermes radio's receivers take.
constexpr uint8_t kHermesRateCodes = 4;

std::vector<double> hermes_receive_rates()
{
    std::vector<double> rates;
    for (uint8_t code = 0; code < kHermesRateCodes; ++code)
        rates.push_back(hermes_rate_of_code(code));
    return rates;
}

}  // namespace

std::vector<double> sdrio_family_rates(int type, KeyRates direction)
{
    const bool receive = direction == KeyRates::Receive;
    switch (type) {
    case SDRIO_HERMES:
        // The transmit stream runs at the radio's clock.
        return receive ? hermes_receive_rates() : std::vector<double>{kHermesClockRate};
    case SDRIO_MCHF:
        // The capture runs at one rate; the radio does not transmit here.
        return receive ? std::vector<double>{kMchfSampleRate} : std::vector<double>{};
    default: return {};
    }
}

std::vector<double> sdrio_settings_rates(const SdrSettings &settings, KeyRates direction)
{
    return sdrio_family_rates(sdrio_family_of(settings.DeviceName, settings.SdrDevice), direction);
}
