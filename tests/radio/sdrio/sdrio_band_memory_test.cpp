// The band memories at load against each family's range, as the window loads
// them: a frequency at the radio's edge is kept, one just beyond it gives
// the band its default frequencies and is named.
#include "core/settings_file.h"
#include "radio/sdrio.h"
#include "radio/sdrio_ranges.h"
#include "radio/sdrio_rates.h"
#include "tests/support/test_home.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <string>

namespace {

class BandMemoryOfAFamily : public ::testing::TestWithParam<const char *> {
protected:
    // [BAND1] RxFrequency after a load of `hz`, and the load's note.
    double loaded(double hz, QString &note)
    {
        {
            QSettings file(home.settingsFolder() + "orvex.ini", QSettings::IniFormat);
            file.setValue("SDR/DeviceName", GetParam());
            // A receive rate every family streams at: the note is the band's alone.
            file.setValue("RX1/RxSampleRate", 48000);
            file.setValue("RX2/RxSampleRate", 48000);
            file.setValue("BAND1/RxFrequency", hz);
        }
        SdrSettings s{};
        EXPECT_EQ(settings_load("orvex.ini", s, &note, sdrio_settings_rates, sdrio_settings_frequency_range), 0);
        return s.Band[0].RxFrequency;
    }
    ScopedHome home;
};

TEST_P(BandMemoryOfAFamily, KeepsItsEdgesAndRefusesWhatLiesBeyond)
{
    const FrequencyRange radio = sdrio_family_frequency_range(sdrio_family_of(GetParam(), -1));
    ASSERT_TRUE(radio.contains(radio.lowest)) << "no family of that name";
    const struct {
        double hz;
        bool kept;
    } cases[] = {{radio.lowest, true}, {radio.highest, true}, {radio.highest + 1, false}, {radio.lowest - 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::fixed << c.hz << " Hz");
        QString note;
        EXPECT_EQ(loaded(c.hz, note), c.kept ? c.hz : 1.9e6);
        if (c.kept) {
            EXPECT_EQ(note.toStdString(), "");
        } else {
            EXPECT_TRUE(note.startsWith(QStringLiteral("orvex.ini: [BAND1] RxFrequency=%1 is outside what this radio "
                                                       "tunes (%2 to %3 Hz); the band takes its default frequencies.")
                                            .arg(settings_number_text(c.hz), settings_number_text(radio.lowest),
                                                 settings_number_text(radio.highest))))
                << note.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, BandMemoryOfAFamily,
                         ::testing::Values("demo", "bladerf", "ettus", "hackrf", "hermes", "lime", "mchf", "sdrplay"));

}  // namespace
