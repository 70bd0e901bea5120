/*
 * Checks two frequency lookups against tables of cases: the band plan row for a frequency in MHz,
 * and the number of the band-pass filter for one in Hz. A separate test walks the whole band plan
 * for the order of its rows.
 */
#include "mainwindow/band_plan.h"
#include "mainwindow/bpf_table.h"

#include <gtest/gtest.h>

namespace {

struct PlanCase {
    double mhz;
    const char *name;  // null: general coverage
    bool tx_allowed;
};
void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.mhz; }

class BandPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(BandPlan, LabelsTheSegment)
{
    const PlanCase c = GetParam();
    const BandPlanEntry *row = band_plan_lookup(c.mhz);
    if (!c.name) {
        EXPECT_EQ(row, nullptr);
        return;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, c.name);
    EXPECT_EQ(row->tx_allowed, c.tx_allowed);
}

// The 160 m cases probe a narrow segment inside a wider one: 1.836 is QRP, while 1.835999 just
// below and 1.8365 above are plain CW. Names are compared exactly, including the trailing space in
// the 13 cm one.
INSTANTIATE_TEST_SUITE_P(Table, BandPlan, ::testing::Values(
    PlanCase{7.035, "40M Narrow Band Modes", true},
    PlanCase{5.3, "60M RX Only", false},
    PlanCase{2.1, nullptr, false},
    PlanCase{60.0, nullptr, false},
    PlanCase{1.836, "160M CW QRP", true},
    PlanCase{1.8365, "160M CW", true},
    PlanCase{1.835999, "160M CW", true},
    PlanCase{3.33, "CHU", false},
    PlanCase{14.1, "20M NCDXF Beacons", true},
    PlanCase{0.5, "Maritime Band", false},
    PlanCase{98.1, "Broadcast FM", false},
    PlanCase{2304.5, "13cm CW EME ", true},
    PlanCase{47200, "6mm All Mode", true},
    PlanCase{99999.999999, "END OF LIST", false}));

TEST(BandPlanTable, RowsAscend)
{
    for (size_t i = 0; i < band_plan.size(); ++i) {
        EXPECT_LE(band_plan[i].low_mhz, band_plan[i].high_mhz) << i;
        if (i > 0) {
            // Neighbouring rows may share an edge but not overlap.
            EXPECT_LE(band_plan[i - 1].high_mhz, band_plan[i].low_mhz) << band_plan[i].name;
        }
    }
}

struct BpfCase {
    double mhz;
    int filter;
};
void PrintTo(const BpfCase &c, std::ostream *os) { *os << c.mhz; }

class Bpf : public ::testing::TestWithParam<BpfCase> {};

TEST_P(Bpf, FirstThresholdAboveTheFrequency)
{
    EXPECT_EQ(bpf_filter_for(GetParam().mhz * 1e6), GetParam().filter);
}

// A threshold belongs to the filter above it: 2.649 gives 1, 2.65 already gives 2. From 39.5 on,
// the cases expect 0.
INSTANTIATE_TEST_SUITE_P(Table, Bpf, ::testing::Values(
    BpfCase{0.5, 1}, BpfCase{2.649, 1}, BpfCase{2.65, 2}, BpfCase{7.1, 3}, BpfCase{10.1, 4},
    BpfCase{14.2, 5}, BpfCase{18.1, 6}, BpfCase{21.2, 7}, BpfCase{24.9, 8}, BpfCase{28.5, 9},
    BpfCase{39.5, 0}, BpfCase{144, 0}));

}  // namespace
