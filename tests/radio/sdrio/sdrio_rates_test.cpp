// The rates each family's radio streams at, as the settings load checks the
// sample-rate keys against them.
#include "radio/sdrio_rates.h"

#include "radio/drivers/hermes_frames.h"
#include "radio/sdrio.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct FamilyRates {
    int type;
    std::vector<double> receive, transmit;
};
void PrintTo(const FamilyRates &f, std::ostream *os) { *os << f.type; }

class RatesOfAFamily : public ::testing::TestWithParam<FamilyRates> {};

TEST_P(RatesOfAFamily, AreTheFamilysOwnAndFollowTheDeviceName)
{
    const FamilyRates f = GetParam();
    EXPECT_EQ(sdrio_family_rates(f.type, KeyRates::Receive), f.receive);
    EXPECT_EQ(sdrio_family_rates(f.type, KeyRates::Transmit), f.transmit);
    // The device name chooses the family, as the first open does.
    SdrSettings s{};
    s.SdrDevice = f.type == SDRIO_DEMO ? SDRIO_HERMES : SDRIO_DEMO;
    static const char *const kNames[] = {"demo", "bladerf", "ettus", "hackrf", "hermes", "lime", "mchf", "sdrplay"};
    std::strcpy(s.DeviceName, kNames[f.type]);
    EXPECT_EQ(sdrio_settings_rates(s, KeyRates::Receive), f.receive);
    // A name no family has leaves the device type chosen.
    std::strcpy(s.DeviceName, "no such radio");
    s.SdrDevice = f.type;
    EXPECT_EQ(sdrio_settings_rates(s, KeyRates::Receive), f.receive);
}

INSTANTIATE_TEST_SUITE_P(Table, RatesOfAFamily, ::testing::Values(
    FamilyRates{SDRIO_HERMES, {48000, 96000, 192000, 384000}, {48000}},
    FamilyRates{SDRIO_MCHF, {48000}, {}},
    // These take the rate they are given, or their vendor library says.
    FamilyRates{SDRIO_DEMO, {}, {}}, FamilyRates{SDRIO_BLADERF, {}, {}}, FamilyRates{SDRIO_ETTUS, {}, {}},
    FamilyRates{SDRIO_HACKRF, {}, {}}, FamilyRates{SDRIO_LIME, {}, {}}, FamilyRates{SDRIO_SDRPLAY, {}, {}}));

// Each listed rate is one the radio is set to and then streams at; any
// other would be sent as 48 kHz.
TEST(HermesRates, EachIsOneTheRadioStreamsAt)
{
    for (double rate : sdrio_family_rates(SDRIO_HERMES, KeyRates::Receive))
        EXPECT_EQ(hermes_rate_of_code(hermes_rate_code(rate)), rate);
    EXPECT_EQ(hermes_rate_of_code(hermes_rate_code(12345)), 48000);
}

}  // namespace
