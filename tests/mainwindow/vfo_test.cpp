// VFO arithmetic: spans, re-centring, digit steps and band-memory stores.
#include "core/settings.h"
#include "mainwindow/band_switch.h"
#include "mainwindow/tuning_limits.h"
#include "mainwindow/vfo.h"
#include "radio/sdrio_ranges.h"
#include "radio/sdrio_types.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

constexpr double kRate = 192000.0;

struct TuneCase {
    const char *name;
    double hz;
    bool resync;
    bool recentred;
    double centre;
    double offset;
};

void PrintTo(const TuneCase &c, std::ostream *os) { *os << c.name; }

class VfoATune : public ::testing::TestWithParam<TuneCase> {};

TEST_P(VfoATune, MovesTheOffsetInsideTheSpanAndReCentresOutside)
{
    const TuneCase &c = GetParam();
    VfoState vfo;
    vfo_recentre(vfo, 7.1e6, kRate);
    EXPECT_EQ(vfo_a_tune(vfo, c.hz, c.resync, kRate), c.recentred);
    EXPECT_DOUBLE_EQ(vfo.centre_hz, c.centre);
    EXPECT_DOUBLE_EQ(vfo.offset_hz, c.offset);
    EXPECT_DOUBLE_EQ(vfo.demod_hz, vfo.centre_hz + vfo.offset_hz);
    EXPECT_DOUBLE_EQ(vfo.max_hz - vfo.min_hz, kRate);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VfoATune,
    ::testing::Values(TuneCase{"InsideSpan", 7.101e6, false, false, 7.1e6, 1000.0},
                      TuneCase{"UpperEdgeStaysInside", 7.196e6, false, false, 7.1e6, 96000.0},
                      TuneCase{"LowerEdgeStaysInside", 7.004e6, false, false, 7.1e6, -96000.0},
                      TuneCase{"OneHertzPastTheEdge", 7.196001e6, false, true, 7.196001e6, 0.0},
                      TuneCase{"Resync", 7.101e6, true, true, 7.101e6, 0.0},
                      TuneCase{"RoundsToFourDecimals", 7100000.00004, false, false, 7.1e6, 0.0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VfoDigits, StepsAndDirections)
{
    EXPECT_EQ(vfo_digit_step_hz(0), 1e9);
    EXPECT_EQ(vfo_digit_step_hz(8), 10.0);
    EXPECT_EQ(vfo_digit_step_hz(9), 0.0);
    EXPECT_EQ(vfo_digit_step_hz(-1), 0.0);
    EXPECT_EQ(rit_digit_step_hz(3), 1.0);
    EXPECT_EQ(rit_digit_step_hz(4), 0.0);
    EXPECT_EQ(digit_direction(0, 0), 1);
    EXPECT_EQ(digit_direction(0, 1), -1);
    EXPECT_EQ(digit_direction(-1, 0), -1);
    EXPECT_EQ(digit_direction(5, 1), 1);
}

// Whatever the radio takes, the display's own range holds.
TEST(VfoDigits, NeverBelowZeroNorPastTheDisplay)
{
    const FrequencyRange any{-1e12, 1e12};
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(7.1e6, 3, -1, any), 6.1e6);
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(7.1e6, 2, -1, any), 7.1e6);  // 10 MHz down would go negative
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(0.0, 8, -1, any), 0.0);
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(9.5e9, 0, 1, any), 9.5e9);
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(8.9e9, 0, 1, any), 9.9e9);
    EXPECT_DOUBLE_EQ(rit_digit_stepped(9500.0, 0, 1), 9999.0);
    EXPECT_DOUBLE_EQ(rit_digit_stepped(-9500.0, 0, -1), -9999.0);
}

// Many steps at once (a merged wheel burst) go as far as one step after the
// other would: up to the edge, never past it.
TEST(VfoDigits, ManyStepsAtOnceStopWhereSingleStepsWould)
{
    const FrequencyRange any{-1e12, 1e12};
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(7.1e6, 8, 1000, any), 7.11e6);
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(7.1e6, 3, -10, any), 0.1e6);
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(8.9e9, 0, 3, any), 9.9e9);
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(9999999950.0, 8, 1000, any), kVfoMaxHz);
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(7.1e6, 9, 5, any), 7.1e6);  // no such digit
    // The radio's edges hold for a burst as for single steps.
    const FrequencyRange hermes = sdrio_family_frequency_range(SDRIO_HERMES);
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(50e6, 3, 1000, hermes), 61e6);
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(61e6, 3, 1000, hermes), 61e6);
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(3.5e6, 3, -1000, {1e6, 2e9}), 1.5e6);
    EXPECT_DOUBLE_EQ(vfo_digit_stepped(0.5e6, 3, -1000, {1e6, 2e9}), 0.5e6);
    EXPECT_DOUBLE_EQ(rit_digit_stepped(0.0, 1, 120), 9999.0);
    EXPECT_DOUBLE_EQ(rit_digit_stepped(10.0, 3, -25), -15.0);
}

// Each family's edges, from the device layer's table: a step reaches an
// edge, none goes past it, and from beyond it a step back toward the radio
// is taken (the panel can hold such a frequency until the next power-on).
class VfoDigitsAtTheEdges : public ::testing::TestWithParam<int> {};

TEST_P(VfoDigitsAtTheEdges, StopAtTheRadiosEdges)
{
    const FrequencyRange radio = sdrio_family_frequency_range(GetParam());
    for (int digit = 0; digit < kVfoDigits; ++digit) {
        const double step = vfo_digit_step_hz(digit);
        SCOPED_TRACE(testing::Message() << "digit " << digit << " (" << step << " Hz)");
        if (radio.highest - step >= radio.lowest) {
            EXPECT_EQ(vfo_digit_stepped(radio.highest - step, digit, 1, radio), radio.highest);
            const double below_top = radio.highest - step + 10;
            EXPECT_EQ(vfo_digit_stepped(below_top, digit, 1, radio), below_top);
            if (below_top - step >= radio.lowest) {
                EXPECT_EQ(vfo_digit_stepped(below_top, digit, -1, radio), below_top - step);
            }
        }
        if (radio.lowest + step <= radio.highest) {
            EXPECT_EQ(vfo_digit_stepped(radio.lowest + step, digit, -1, radio), radio.lowest);
            const double above_bottom = radio.lowest + step - 10;
            EXPECT_EQ(vfo_digit_stepped(above_bottom, digit, -1, radio), above_bottom);
        }
        const double beyond = radio.highest + 2 * step;
        if (beyond <= kVfoMaxHz) {
            EXPECT_EQ(vfo_digit_stepped(beyond, digit, 1, radio), beyond);
            EXPECT_EQ(vfo_digit_stepped(beyond, digit, -1, radio), beyond - step);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, VfoDigitsAtTheEdges,
                         ::testing::Values(SDRIO_DEMO, SDRIO_BLADERF, SDRIO_ETTUS, SDRIO_HACKRF, SDRIO_HERMES,
                                           SDRIO_LIME, SDRIO_MCHF, SDRIO_SDRPLAY));

// The wheel over VFO A's highest digit took a Hermes radio from 410.2 MHz to
// 4410.2 MHz, shown and reported as set but never sent. A Hermes radio tunes
// up to 61.44 MHz: the 10 MHz digit stops below that, and the gigahertz digit
// takes no step at all.
TEST(VfoDigitsOnHermes, TheTopDigitsStopBelowTheTop)
{
    const FrequencyRange hermes = sdrio_family_frequency_range(SDRIO_HERMES);
    double hz = 1.2e6;
    for (int turn = 0; turn < 7; ++turn)
        hz = vfo_digit_stepped(hz, 2, 1, hermes);
    EXPECT_EQ(hz, 61.2e6);
    EXPECT_EQ(vfo_digit_stepped(41.2e6, 0, 1, hermes), 41.2e6);
}

// A band the radio cannot tune at all gives way to the first one it can.
TEST(BandsWithinTheRadio, TheFirstBandWhoseDefaultsTheRadioTunes)
{
    for (int type = SDRIO_DEMO; type <= SDRIO_SDRPLAY; ++type)
        EXPECT_EQ(first_band_within_radio(sdrio_family_frequency_range(type)), 0) << type;
    EXPECT_EQ(first_band_within_radio({100e6, 500e6}), 11);  // the 144 band
    EXPECT_EQ(first_band_within_radio({3e9, 4e9}), -1);
    EXPECT_EQ(first_band_within_radio(sdrio_family_frequency_range(-1)), -1);
}

TEST(BandMemory, StoresOnlyInsideTheBandsEdges)
{
    BandSettings band{};
    band.RxStartFrequency = 7.0e6;
    band.RxEndFrequency = 7.2e6;
    band.RxFrequency = 7.05e6;
    band.TxStartFrequency = 7.0e6;
    band.TxEndFrequency = 7.2e6;
    EXPECT_TRUE(band_store_rx(band, 7.2e6));
    EXPECT_EQ(band.RxFrequency, 7.2e6);
    EXPECT_FALSE(band_store_rx(band, 7.3e6));
    EXPECT_EQ(band.RxFrequency, 7.2e6);
    EXPECT_FALSE(band_store_tx(band, 6.9e6));
}

TEST(BandSwitch, SavesTheCentreAndLoadsTheNewMemory)
{
    settings_clear(sdr_settings);
    sdr_settings.BandSelect = 3;
    sdr_settings.ModeSelect = 1;
    sdr_settings.FilterSelect = 4;
    sdr_settings.Rx[0].RxGain = 20;
    BandSettings &five = sdr_settings.Band[5];
    five.RxFrequency = 14.2e6;
    five.RxMode = 3;
    five.TxMode = 3;
    five.RxFilter = 7;
    five.RxGain = 30;
    BandPanel panel{7.1e6, 7.15e6, 1, 2};
    ASSERT_TRUE(band_switch(sdr_settings, 0, 5, panel));
    const BandSettings &three = sdr_settings.Band[3];
    EXPECT_EQ(three.RxFrequency, 7.1e6);
    EXPECT_EQ(three.TxFrequency, 7.15e6);
    EXPECT_EQ(three.RxMode, 1);
    EXPECT_EQ(three.RxFilter, 4);
    EXPECT_EQ(three.RxGain, 20);
    EXPECT_EQ(three.RxAntenna, 1);
    EXPECT_EQ(three.TxAntenna, 2);
    EXPECT_EQ(sdr_settings.BandSelect, 5);
    EXPECT_EQ(sdr_settings.ModeSelect, 3);
    EXPECT_EQ(sdr_settings.FilterSelect, 7);
    EXPECT_EQ(sdr_settings.Rx[0].RxFrequency, 14.2e6);
    EXPECT_EQ(sdr_settings.Rx[0].RxGain, 30);
}

// An empty antenna list left the box showing none, and its -1 was stored
// and written, to be refused at the next start; so was a ninth name typed in.
TEST(BandSwitch, AnAntennaBoxShowingNoneOfTheFilesIndexesKeepsTheMemorysOwn)
{
    const struct {
        int shown, kept;
    } kCases[] = {{-1, 3}, {0, 0}, {7, 7}, {8, 3}, {INT_MAX, 3}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.shown);
        settings_clear(sdr_settings);
        sdr_settings.BandSelect = 3;
        sdr_settings.Band[3].RxAntenna = 3;
        sdr_settings.Band[3].TxAntenna = 3;
        BandPanel panel{7.1e6, 7.1e6, c.shown, c.shown};
        ASSERT_TRUE(band_switch(sdr_settings, 0, 5, panel));
        EXPECT_EQ(sdr_settings.Band[3].RxAntenna, c.kept);
        EXPECT_EQ(sdr_settings.Band[3].TxAntenna, c.kept);
    }
}

TEST(BandSwitch, IndexesOutsideTheTablesChangeNothing)
{
    settings_clear(sdr_settings);
    sdr_settings.BandSelect = 2;
    EXPECT_FALSE(band_switch(sdr_settings, 0, 24, {}));
    EXPECT_FALSE(band_switch(sdr_settings, 0, -1, {}));
    EXPECT_FALSE(band_switch(sdr_settings, 2, 1, {}));
    EXPECT_EQ(sdr_settings.BandSelect, 2);
    // A stored selection outside the memories saves nothing but still loads.
    sdr_settings.BandSelect = 99;
    EXPECT_TRUE(band_switch(sdr_settings, 0, 1, {}));
    EXPECT_EQ(sdr_settings.BandSelect, 1);
}

TEST(BandSwitch, LimeBelowThirtyMegahertzTakesThirtyMegahertzBandwidth)
{
    settings_clear(sdr_settings);
    sdr_settings.SdrDevice = SDRIO_LIME;
    sdr_settings.Rx[0].RxBandwidth = 1.5e6;
    sdr_settings.Band[0].RxFrequency = 7e6;
    sdr_settings.Band[1].RxFrequency = 50e6;
    ASSERT_TRUE(band_switch(sdr_settings, 0, 1, {}));
    EXPECT_EQ(sdr_settings.Rx[0].RxBandwidth, 1.5e6);
    ASSERT_TRUE(band_switch(sdr_settings, 0, 0, {}));
    EXPECT_EQ(sdr_settings.Rx[0].RxBandwidth, 30e6);
    EXPECT_EQ(band_bank_of(7), 0);
    EXPECT_EQ(band_bank_of(8), 1);
    EXPECT_EQ(band_bank_of(15), 1);
    EXPECT_EQ(band_bank_of(16), 2);
}

}  // namespace
