// The frequencies each family tunes, as CAT, the VFO and the band memories
// check a frequency against them.
#include "radio/sdrio_ranges.h"

#include "radio/sdrio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Both edges are in hertz and belong to the range.
struct FamilyRange {
    int type;
    const char *name;
    double lowest, highest;
};
void PrintTo(const FamilyRange &f, std::ostream *os) { *os << f.name; }

class RangeOfAFamily : public ::testing::TestWithParam<FamilyRange> {};

TEST_P(RangeOfAFamily, TakesItsEdgesAndNothingBeyond)
{
    const FamilyRange f = GetParam();
    const SdrioFrequencyRange range = sdrio_family_frequency_range(f.type);
    EXPECT_EQ(range.lowest, f.lowest);
    EXPECT_EQ(range.highest, f.highest);
    EXPECT_TRUE(range.contains(f.lowest));
    EXPECT_TRUE(range.contains(f.highest));
    // nextafter gives the neighbouring double, the tightest miss there is: near 7.25e9 it lies
    // about a millionth of a hertz away.
    EXPECT_FALSE(range.contains(std::nextafter(f.highest, INFINITY)));
    EXPECT_FALSE(range.contains(std::nextafter(f.lowest, -INFINITY)));
    // A NaN compares false with everything, so a check that only looked for too low or too high
    // would let it in.
    EXPECT_FALSE(range.contains(NAN));
    EXPECT_FALSE(range.contains(99999999999.0));
    // The device name chooses the family, as the first open does.
    SdrSettings s{};
    // The type is another family's, so for lime the 3.8e9 can come only from the name, not from
    // the demo's 7.25e9.
    s.SdrDevice = f.type == SDRIO_DEMO ? SDRIO_HERMES : SDRIO_DEMO;
    std::strcpy(s.DeviceName, f.name);
    EXPECT_EQ(sdrio_settings_frequency_range(s).highest, f.highest);
    std::strcpy(s.DeviceName, "no such radio");
    s.SdrDevice = f.type;
    EXPECT_EQ(sdrio_settings_frequency_range(s).highest, f.highest);
}

INSTANTIATE_TEST_SUITE_P(Table, RangeOfAFamily, ::testing::Values(
    FamilyRange{SDRIO_DEMO, "demo", 0, 7.25e9}, FamilyRange{SDRIO_BLADERF, "bladerf", 60e3, 6e9},
    FamilyRange{SDRIO_ETTUS, "ettus", 0, 7.2e9}, FamilyRange{SDRIO_HACKRF, "hackrf", 0, 7.25e9},
    FamilyRange{SDRIO_HERMES, "hermes", 0, 61.44e6}, FamilyRange{SDRIO_LIME, "lime", 100e3, 3.8e9},
    FamilyRange{SDRIO_MCHF, "mchf", 0, 32e6}, FamilyRange{SDRIO_SDRPLAY, "sdrplay", 1e3, 2e9}));

TEST(RangeOfAFamily, AnUnknownTypeTakesNoFrequency)
{
    // 0 is the lowest edge of several families, and a zeroed range with inclusive edges would
    // still take it; an unknown type has to refuse even that.
    EXPECT_FALSE(sdrio_family_frequency_range(-1).contains(0));
    EXPECT_FALSE(sdrio_family_frequency_range(8).contains(0));
}

}  // namespace
