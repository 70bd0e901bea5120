// Values the program cannot use: each key with a range or set of values takes
// its default for a value outside it, and the load's note names the key and
// the value it had; a value inside loads as it is, without a word. A sample
// rate the chosen radio does not stream at is replaced the same way.
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "tests/core/settings_file_fixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

struct KeyValues {
    const char *group, *key;
    const char *outside;  // a value the key does not take
    const char *inside;   // one it takes, unlike its default
};
void PrintTo(const KeyValues &v, std::ostream *os) { *os << v.group << "/" << v.key; }

const KeyValues kKeyValues[] = {
    {"SDR", "SdrDevice", "8", "7"},
    {"SDR", "UdpSourcePort", "65536", "0"},
    {"SDR", "UdpSinkPort", "-1", "65535"},
    {"DIGIO", "AudioBitsPerSample", "20", "24"},
    {"DIGIO", "AudioNumChannels", "3", "1"},
    {"DIGIO", "AudioInGain", "101", "100"},
    {"DIGIO", "AudioOutGain", "-1", "7"},
    // A port that is no serial port's index; COM100 is one (it may not open).
    {"DIGIO", "Port", "256", "99"},
    {"DIGIO", "BaudRate", "115200", "1200"},
    {"DIGIO", "DataBits", "9", "7"},
    {"DIGIO", "StopBits", "3", "2"},
    {"DIGIO", "Parity", "odd", "Space"},
    {"DIGIO", "FlowControl", "XON", "Hardware"},
    {"CAT", "Port", "-2", "-1"},
    {"CAT", "BaudRate", "300", "57600"},
    {"CAT", "StopBits", "x", "1.5"},
    {"RX1", "RxAgcMode", "5", "0"},
    {"RX1", "RxChannel", "2", "1"},
    {"RX1", "RxSampleRate", "0", "96000"},
    {"RX1", "RxBandwidth", "0", "200000"},
    {"RX2", "RxAverageMode", "5", "4"},
    {"RX1", "RxAverageNum", "65", "64"},
    {"RX1", "RxDetectorMode", "4", "3"},
    {"RX2", "RxWindowType", "7", "6"},
    {"TX1", "TxWindowType", "-1", "0"},
    {"TX1", "TxAverageNum", "0", "1"},
    {"TX1", "TxBandwidth", "-5", "1"},
    {"TX1", "TxSampleRate", "0", "96000"},
    {"BAND3", "RxAntenna", "8", "7"},
    {"BAND3", "TxAntenna", "-1", "3"},
    {"BAND3", "RxGain", "101", "100"},
    {"BAND3", "TxGain", "-0.5", "55.5"},
    {"BAND1", "RxMode", "11", "12"},
    {"BAND1", "RxFilter", "12", "11"},
    {"DISPLAY", "FPS", "0", "1"},
    {"DISPLAY", "SpectrumInterval", "-50", "1000"},
    {"DEFAULT", "BandSelect", "24", "23"},
    {"DEFAULT", "Volume", "101", "100"},
    {"DEFAULT", "Squelch", "2", "1"},
    {"DEFAULT", "SquelchSetting", "-1", "0"},
    {"DEFAULT", "SpectrumSlider", "11", "10"},
    {"DEFAULT", "WaterfallSlider", "-151", "-150"},
    {"DEFAULT", "KeyerSpeed", "0", "60"},
    {"DEFAULT", "MonGain", "200", "0"},
    {"DEFAULT", "MicGain", "-3", "100"},
    {"DEFAULT", "PanSlider", "101", "0"},
    {"DEFAULT", "ZoomSlider", "81", "80"},
    {"DEFAULT", "KeyerTone", "24000.5", "0"},
    {"DEFAULT", "DecoderAgcType", "4", "0"},
    {"DEFAULT", "DecoderAutospeedRange", "-1", "100"},
    {"DEFAULT", "DecoderSpeed", "101", "1"},
    {"DEFAULT", "DecoderMinSpeed", "0", "1"},
    {"DEFAULT", "DecoderMaxSpeed", "2147483647", "100"},
    {"DEFAULT", "DecoderTone", "-1", "1500.5"},
    {"DEFAULT", "DecoderBandwidth", "30000", "0"},
    {"DEFAULT", "DecoderWindowX", "-32768", "32767"},
    {"DEFAULT", "KeyboardWindowY", "32768", "-32767"},
    {"DEFAULT", "MainWindowX", "2147483647", "-100"},
    {"DIGIO", "AudioInEnabled", "2", "1"},
    {"DIGIO", "AudioInDeviceNum", "-2", "-1"},
    {"DIGIO", "AudioOutDeviceNum", "1024", "1023"},
    {"DIGIO", "AudioSampleRate", "0", "48000"},
    {"CAT", "OmniRigDebug", "-1", "1"},
    {"SDR", "MasterClockRate", "0", "200e6"},
    {"RX1", "RxLoOffset", "1e10", "-5000"},
    {"RX1", "RxAverageMult", "65", "64"},
    {"TX1", "TxAverageMult", "-1", "0"},
    {"DISPLAY", "WaterfallInterval", "0", "60000"},
};

class ValueOfAKey : public SettingsFile, public ::testing::WithParamInterface<KeyValues> {
protected:
    QString name() const { return QString(GetParam().group) + "/" + GetParam().key; }
    QVariant saved() const { return QSettings(path(), QSettings::IniFormat).value(name()); }
    // What a load of `value` leaves in the key's field, as the save writes it.
    QVariant saved_after_loading(const QString &value, QString &note)
    {
        write(GetParam().group, GetParam().key, value);
        note = load_damage();
        EXPECT_EQ(settings_save("orvex.ini", sdr_settings), 0);
        return saved();
    }
    // The default as the save writes it.
    QVariant saved_default()
    {
        load();
        EXPECT_EQ(settings_save("orvex.ini", sdr_settings), 0);
        return saved();
    }
    static bool same(const QVariant &a, const QVariant &b)
    {
        bool numbers = false;
        const double x = a.toString().toDouble(&numbers);
        return numbers ? x == b.toString().toDouble() : a.toString() == b.toString();
    }
};

TEST_P(ValueOfAKey, OutsideItsSetTakesTheDefaultAndIsNamed)
{
    const KeyValues v = GetParam();
    const QVariant fallback = saved_default();
    QString note;
    const QVariant kept = saved_after_loading(v.outside, note);
    EXPECT_TRUE(same(kept, fallback)) << kept.toString().toStdString() << " kept, not "
                                      << fallback.toString().toStdString();
    const QString named = QStringLiteral("[%1] %2=%3 is not usable (it takes ").arg(v.group, v.key, v.outside);
    EXPECT_TRUE(note.startsWith("orvex.ini: " + named)) << note.toStdString();
    EXPECT_TRUE(note.endsWith("; using " + fallback.toString() + ".")) << note.toStdString();
    // A file that reads whole is no damaged one.
    EXPECT_FALSE(note.contains("damaged")) << note.toStdString();
    EXPECT_FALSE(QFile::exists(copy_path()));
}

TEST_P(ValueOfAKey, InsideItsSetLoadsAsItIsWithoutANote)
{
    QString note;
    const QVariant kept = saved_after_loading(GetParam().inside, note);
    EXPECT_TRUE(same(kept, GetParam().inside)) << kept.toString().toStdString();
    EXPECT_EQ(note.toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, ValueOfAKey, ::testing::ValuesIn(kKeyValues),
                         [](const ::testing::TestParamInfo<KeyValues> &info) {
                             return std::string(info.param.group) + "_" + info.param.key;
                         });

// Lowest above highest turned the decoder's speed window inside out and
// left the keyer's speed control a single step.
TEST_F(SettingsFile, DecoderSpeedBoundsTheWrongWayRoundBothTakeTheirDefaults)
{
    write("DEFAULT", "DecoderMinSpeed", 50);
    write("DEFAULT", "DecoderMaxSpeed", 20);
    EXPECT_EQ(load_damage().toStdString(),
              "orvex.ini: [DEFAULT] DecoderMinSpeed=50 is above DecoderMaxSpeed=20; using 5 and 40.");
    EXPECT_EQ(sdr_settings.DecoderMinSpeed, 5);
    EXPECT_EQ(sdr_settings.DecoderMaxSpeed, 40);
    write("DEFAULT", "DecoderMinSpeed", 30);
    write("DEFAULT", "DecoderMaxSpeed", 30);
    EXPECT_EQ(load_damage().toStdString(), "");
    EXPECT_EQ(sdr_settings.DecoderMinSpeed, 30);
}

TEST_F(SettingsFile, TheNoteNamesEachReplacedValueInTheTablesOrderAndCountsTheRest)
{
    write("DEFAULT", "Volume", "500");
    write("RX1", "RxAgcMode", "9");
    const QString note = load_damage();
    EXPECT_EQ(note.toStdString(),
              "orvex.ini: [RX1] RxAgcMode=9 is not usable (it takes 0 to 4); using 3. "
              "[DEFAULT] Volume=500 is not usable (it takes 0 to 100); using 10.");
    for (int i = 1; i <= 10; ++i)
        write(QStringLiteral("BAND%1").arg(i), "RxFilter", "99");
    const QString longer = load_damage();
    EXPECT_TRUE(longer.endsWith("using 1. And 4 more (see the log).")) << longer.toStdString();
}

TEST_F(SettingsFile, ADamagedFileIsToldFirstAndItsUnusableValuesAfter)
{
    ASSERT_TRUE(QDir().mkpath(settings_folder()));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[DEFAULT]\nVolume=500\n[DEFAULT\n");
    file.close();
    const QString note = load_damage();
    EXPECT_TRUE(note.startsWith("The settings file " + path() + " is damaged (")) << note.toStdString();
    EXPECT_TRUE(note.endsWith("the file is rewritten when the program closes. orvex.ini: [DEFAULT] Volume=500 is "
                              "not usable (it takes 0 to 100); using 10."))
        << note.toStdString();
    EXPECT_TRUE(QFile::exists(copy_path()));
}

struct RadioRate {
    const char *name;
    std::vector<double> receive;  // the radio's receive rates; empty: any
    const char *rate;             // RX1's in the file
    double used;
    const char *note;             // empty: none
};
void PrintTo(const RadioRate &r, std::ostream *os) { *os << r.name; }

class RadioRates : public SettingsFile, public ::testing::WithParamInterface<RadioRate> {};

// "[RX1] RxSampleRate=12345" ran a Hermes radio at 48 kHz while the program
// took it for 12345 Hz: the 1 kHz tone played at 257 Hz.
TEST_P(RadioRates, ARateTheRadioCannotStreamAtIsReplacedAndNamed)
{
    const RadioRate r = GetParam();
    write("RX1", "RxSampleRate", r.rate);
    // A transmit rate the radio would not take stays: no list is given for it.
    write("TX1", "TxSampleRate", "44100");
    std::vector<KeyRates> asked;
    const QString note = load_damage([&](const SdrSettings &s, KeyRates direction) {
        EXPECT_STREQ(s.DeviceName, "hermes");  // the load hands the settings it read
        asked.push_back(direction);
        return direction == KeyRates::Receive ? r.receive : std::vector<double>{};
    });
    EXPECT_EQ(sdr_settings.Rx[0].RxSampleRate, r.used);
    EXPECT_EQ(sdr_settings.Tx[0].TxSampleRate, 44100);
    EXPECT_EQ(note.toStdString(), r.note);
    EXPECT_EQ(asked, (std::vector<KeyRates>{KeyRates::Receive, KeyRates::Receive, KeyRates::Transmit,
                                            KeyRates::Transmit}));
    EXPECT_FALSE(QFile::exists(copy_path()));
}

INSTANTIATE_TEST_SUITE_P(Table, RadioRates, ::testing::Values(
    RadioRate{"Hermes", {48000, 96000, 192000, 384000}, "12345", 192000,
              "orvex.ini: [RX1] RxSampleRate=12345 is not a rate this radio can use (it takes 48000, 96000, "
              "192000 or 384000); using 192000."},
    RadioRate{"HermesRateOfItsOwn", {48000, 96000, 192000, 384000}, "384000.0", 384000, ""},
    // The default is no rate of this radio either: its own first one is used.
    RadioRate{"OneRate", {48000}, "192000", 48000,
              "orvex.ini: [RX1] RxSampleRate=192000 is not a rate this radio can use (it takes 48000); using 48000. "
              "[RX2] RxSampleRate=192000 is not a rate this radio can use (it takes 48000); using 48000."},
    RadioRate{"AnyRate", {}, "12345", 12345, ""}),
    [](const ::testing::TestParamInfo<RadioRate> &info) { return info.param.name; });

}  // namespace
