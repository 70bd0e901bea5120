// The band memories' frequencies at load: a frequency the radio cannot tune,
// an edge that is no frequency, or a start not below its end makes the
// memory take its band's default frequencies, named in the load's note, and
// the close writes the defaults back, not what the file held.
#include "core/band_memory_check.h"
#include "core/settings_file.h"
#include "tests/core/settings_file_fixture.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A radio that tunes 60 kHz to 32 MHz.
constexpr FrequencyRange kShortwave{60e3, 32e6};

BandFrequencies forty()
{
    return {7.0e6, 7.4e6, 7.2e6, 7.0e6, 7.4e6, 7.2e6};
}

struct MemoryCase {
    const char *name;
    BandFrequencies f;
    std::string flaw;  // empty: the memory is used as it is
};
void PrintTo(const MemoryCase &c, std::ostream *os) { *os << c.name; }

BandFrequencies with(double BandFrequencies::*field, double value)
{
    BandFrequencies f = forty();
    f.*field = value;
    return f;
}

class BandMemoryFlaw : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(BandMemoryFlaw, IsNamedWithTheKeyAndItsValue)
{
    EXPECT_EQ(band_frequencies_flaw(GetParam().f, kShortwave).toStdString(), GetParam().flaw);
}

const char kOutside[] = " is outside what this radio tunes (60000 to 32000000 Hz)";

INSTANTIATE_TEST_SUITE_P(Table, BandMemoryFlaw, ::testing::Values(
    MemoryCase{"Defaults", forty(), ""},
    MemoryCase{"RxAtTheLowestEdge", with(&BandFrequencies::rx, 60e3), ""},
    MemoryCase{"RxAtTheHighestEdge", with(&BandFrequencies::rx, 32e6), ""},
    MemoryCase{"RxJustBelow", with(&BandFrequencies::rx, 59999.999),
               std::string("RxFrequency=59999.999") + kOutside},
    MemoryCase{"RxJustAbove", with(&BandFrequencies::rx, 32000000.001),
               std::string("RxFrequency=32000000.001") + kOutside},
    MemoryCase{"RxNegative", with(&BandFrequencies::rx, -3.8e6), std::string("RxFrequency=-3800000") + kOutside},
    MemoryCase{"RxNotANumber", with(&BandFrequencies::rx, NAN), std::string("RxFrequency=nan") + kOutside},
    MemoryCase{"TxAbove", with(&BandFrequencies::tx, 99999999999.0), std::string("TxFrequency=99999999999") + kOutside},
    // Leaving a band stores where VFO A was: outside the edges is kept.
    MemoryCase{"RxOutsideItsEdges", with(&BandFrequencies::rx, 10e6), ""},
    // The edges are never sent to the radio: beyond its reach they are kept.
    MemoryCase{"EdgeBeyondTheRadio", with(&BandFrequencies::rx_end, 60e6), ""},
    MemoryCase{"NegativeStart", with(&BandFrequencies::rx_start, -1),
               "RxStartFrequency=-1 is no frequency (it takes 0 Hz or more)"},
    MemoryCase{"EndNotANumber", with(&BandFrequencies::tx_end, NAN),
               "TxEndFrequency=nan is no frequency (it takes 0 Hz or more)"},
    MemoryCase{"StartAtTheEnd", with(&BandFrequencies::rx_start, 7.4e6),
               "RxStartFrequency=7400000 is not below RxEndFrequency=7400000"},
    MemoryCase{"EndBelowTheStart", with(&BandFrequencies::tx_end, 0),
               "TxStartFrequency=7000000 is not below TxEndFrequency=0"}),
    [](const ::testing::TestParamInfo<MemoryCase> &info) { return info.param.name; });

class BandMemoryLoad : public SettingsFile {
protected:
    QVariant saved(const QString &name) const { return QSettings(path(), QSettings::IniFormat).value(name); }
    // Loads with the radio's range, then closes as the program does.
    QString load_and_save(const FrequencyRange &range)
    {
        QString note;
        EXPECT_EQ(settings_load("orvex.ini", sdr_settings, &note, {}, [&](const SdrSettings &s) {
                      EXPECT_STREQ(s.DeviceName, "hermes");  // the settings it read
                      return range;
                  }),
                  0);
        EXPECT_EQ(settings_save("orvex.ini", sdr_settings), 0);
        return note;
    }
};

// "[BAND2] RxFrequency=-3800000" showed VFO A at "-3.80000" and made every
// power-on fail.
TEST_F(BandMemoryLoad, AFrequencyTheRadioCannotTuneGivesTheBandItsDefaultsAndIsNotWrittenBack)
{
    write("DEFAULT", "BandSelect", "1");
    write("BAND2", "RxFrequency", "-3800000");
    write("BAND2", "TxFrequency", "3700000");
    write("BAND2", "RxMode", "5");
    write("BAND4", "TxFrequency", "99999999999");
    const QString note = load_and_save(kAnyFrequency);
    EXPECT_EQ(note.toStdString(),
              "orvex.ini: [BAND2] RxFrequency=-3800000 is outside what this radio tunes (0 Hz or more); the band takes "
              "its default frequencies.");
    // The whole memory's frequencies: its transmit one was fine alone.
    EXPECT_EQ(saved("BAND2/RxFrequency").toDouble(), 3.8e6);
    EXPECT_EQ(saved("BAND2/TxFrequency").toDouble(), 3.8e6);
    EXPECT_EQ(saved("BAND2/RxMode").toInt(), 5) << "more than the frequencies was replaced";
    // The current band tunes the receivers from the defaults.
    EXPECT_EQ(sdr_settings.Rx[0].RxFrequency, 3.8e6);
    EXPECT_EQ(sdr_settings.Tx[0].TxFrequency, 3.8e6);
    // Without a radio's range any frequency from 0 Hz up is taken.
    EXPECT_EQ(saved("BAND4/TxFrequency").toDouble(), 99999999999.0);
    EXPECT_FALSE(QFile::exists(copy_path())) << "a value the program cannot use is no damage";
}

TEST_F(BandMemoryLoad, EachFailingMemoryIsNamedOnceAndTheRadiosRangeDecides)
{
    write("BAND4", "TxFrequency", "99999999999");
    write("BAND4", "RxFrequency", "-1");  // the first flaw of a memory is its name
    write("BAND11", "RxEndFrequency", "40000000");
    write("BAND6", "RxFrequency", "32000000");
    const QString note = load_and_save(kShortwave);
    EXPECT_EQ(note.toStdString(),
              std::string("orvex.ini: [BAND4] RxFrequency=-1") + kOutside +
                  "; the band takes its default frequencies. [BAND11] RxStartFrequency=50000000 is not below "
                  "RxEndFrequency=40000000; the band takes its default frequencies, which this radio cannot tune "
                  "either.");
    EXPECT_EQ(saved("BAND4/TxFrequency").toDouble(), 7.2e6);
    EXPECT_EQ(saved("BAND11/RxEndFrequency").toDouble(), 54e6);
    EXPECT_EQ(saved("BAND6/RxFrequency").toDouble(), 32e6) << "the radio's highest frequency was refused";
}

// A radio that tunes only short waves cannot tune the bands from 6 m up at
// all: their memories keep their defaults without a word at every start.
TEST_F(BandMemoryLoad, BandsBeyondTheRadiosReachKeepTheirDefaultsWithoutANote)
{
    EXPECT_EQ(load_and_save(kShortwave).toStdString(), "");
    EXPECT_EQ(load_and_save(kShortwave).toStdString(), "");
    EXPECT_EQ(saved("BAND12/RxFrequency").toDouble(), 146e6);
    write("BAND12", "RxFrequency", "145000000");
    EXPECT_TRUE(load_and_save(kShortwave).startsWith("orvex.ini: [BAND12] RxFrequency=145000000"));
    EXPECT_EQ(saved("BAND12/RxFrequency").toDouble(), 146e6);
}

TEST(BandMemoryDefaults, AreTheSettingsTablesDefaults)
{
    EXPECT_EQ(band_default_frequencies(0), (BandFrequencies{1.8e6, 2e6, 1.9e6, 1.8e6, 2e6, 1.9e6}));
    EXPECT_EQ(band_default_frequencies(kNumBands - 1).rx, 22.5e6);
}

}  // namespace
