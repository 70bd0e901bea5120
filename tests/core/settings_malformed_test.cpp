// Values as an editor's slip or a cut file leaves them: text where a number
// goes, a number cut short or with something after it, one beyond its type.
// Every key of every kind that holds a number or a bool takes its default and
// is named; a long value is quoted short; a line beyond any setting's length
// is damage; a key given twice is read as its last value; and after damage the
// close writes back only what was read intact.
#include "core/settings_damage.h"
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "tests/core/settings_file_fixture.h"
#include "tests/support/damaged_settings.h"
#include "tests/support/log_capture.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>
#include <set>

namespace {

bool holds_a_number_or_bool(const SettingsKey &k) { return k.kind != KeyKind::Text; }

// Every field of the table as a load leaves it.
std::vector<QByteArray> loaded_fields(const std::vector<SettingsKey> &keys)
{
    std::vector<QByteArray> fields;
    for (const SettingsKey &k : keys)
        fields.push_back(field_bytes(k));
    return fields;
}

struct Malformed {
    const char *name;
    const char *value;
    bool reals_take_it = false;  // a number only an int cannot hold
};
void PrintTo(const Malformed &m, std::ostream *os) { *os << m.name; }

class MalformedValue : public SettingsFile, public ::testing::WithParamInterface<Malformed> {
protected:
    bool takes_malformed(const SettingsKey &k) const
    {
        return holds_a_number_or_bool(k) && !(GetParam().reals_take_it && k.kind == KeyKind::Real);
    }
};

// "MicGain=abc" was written back as 0 (its default is 18), "RxGain=abc" as
// the front end's full attenuation, "RxEndFrequency=5.4e+" as 0, without a
// word: the store's conversion makes 0 of anything it cannot read.
TEST_P(MalformedValue, GivesEveryNumberAndBoolKeyItsDefaultAndIsNamed)
{
    const std::vector<SettingsKey> keys = settings_keys(sdr_settings);
    load();
    const std::vector<QByteArray> defaults = loaded_fields(keys);

    // The value by hand under every such key, as an editor writes it.
    QByteArray file;
    QString group;
    int count = 0;
    for (const SettingsKey &k : keys) {
        if (!takes_malformed(k))
            continue;
        if (k.group != group)
            file += "[" + (group = k.group).toUtf8() + "]\n";
        file += k.key.toUtf8() + "=" + GetParam().value + "\n";
        ++count;
    }
    ASSERT_TRUE(write_bytes(path(), file));
    reset_globals();
    LogCapture log;
    const QString note = load_damage();

    const std::vector<QByteArray> loaded = loaded_fields(keys);
    for (size_t i = 0; i < keys.size(); ++i) {
        const SettingsKey &k = keys[i];
        if (!takes_malformed(k))
            continue;
        const std::string name = (k.group + "/" + k.key).toStdString();
        EXPECT_EQ(loaded[i], defaults[i]) << name;
        EXPECT_TRUE(log.has(QStringLiteral("settings_load: %1/%2 value %3 is unusable, using ")
                                .arg(k.group, k.key, GetParam().value)))
            << name;
    }
    // The first key in the table's order, then how many more.
    EXPECT_TRUE(note.startsWith(QStringLiteral("orvex.ini: [SDR] SdrDevice=%1 is not usable (it takes 0 to 7); "
                                               "using 4. ")
                                    .arg(GetParam().value)))
        << note.toStdString();
    EXPECT_TRUE(note.endsWith(QStringLiteral("And %1 more (see the log).").arg(count - 8))) << note.toStdString();
    // The file reads whole: no damage, no copy.
    EXPECT_FALSE(note.contains("damaged")) << note.toStdString();
    EXPECT_FALSE(QFile::exists(copy_path()));

    // The close writes what the program used: the next start has nothing to say.
    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    reset_globals();
    EXPECT_EQ(load_damage().toStdString(), "");
    EXPECT_EQ(loaded_fields(keys), defaults);
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedValue, ::testing::Values(
    Malformed{"Text", "abc"},
    Malformed{"CutShort", "5.4e+"},
    Malformed{"JunkAfter", "12abc"},
    Malformed{"Empty", ""},
    Malformed{"Hexadecimal", "0x10"},
    Malformed{"TwoNumbers", "1 2"},
    Malformed{"BeyondAnyInt", "3000000000", true},
    Malformed{"BeyondAnyReal", "1e999"}),
    [](const ::testing::TestParamInfo<Malformed> &info) { return info.param.name; });

// Each default passes its own key's check, or a fallback would be named as
// unusable itself.
TEST_F(SettingsFile, EveryDefaultIsAValueOfItsKey)
{
    for (const SettingsKey &k : settings_keys(sdr_settings))
        EXPECT_TRUE(settings_value_allowed(k, k.fallback)) << (k.group + "/" + k.key).toStdString();
}

struct WellFormed {
    const char *group, *key, *value;
    double want;
    double (*read)();
};
void PrintTo(const WellFormed &w, std::ostream *os) { *os << w.group << "/" << w.key << "=" << w.value; }

class WellFormedValue : public SettingsFile, public ::testing::WithParamInterface<WellFormed> {};

// What editors and older files write is still a value.
TEST_P(WellFormedValue, LoadsWithoutANote)
{
    const WellFormed w = GetParam();
    ASSERT_TRUE(write_bytes(path(), QByteArray("[") + w.group + "]\n" + w.key + "=" + w.value + "\n"));
    EXPECT_EQ(load_damage().toStdString(), "");
    EXPECT_DOUBLE_EQ(w.read(), w.want);
}

INSTANTIATE_TEST_SUITE_P(Table, WellFormedValue, ::testing::Values(
    WellFormed{"DEFAULT", "MicGain", " 25 ", 25, [] { return double(sdr_settings.MicGain); }},
    WellFormed{"DEFAULT", "MicGain", "+25", 25, [] { return double(sdr_settings.MicGain); }},
    WellFormed{"BAND1", "RxGain", "12.5", 12.5, [] { return sdr_settings.Band[0].RxGain; }},
    WellFormed{"BAND11", "RxEndFrequency", "5.4e+7", 5.4e7, [] { return sdr_settings.Band[10].RxEndFrequency; }},
    WellFormed{"DIGIO", "AudioInGain", "37.9", 37, [] { return double(digio_options.AudioInGain); }},
    WellFormed{"CAT", "StopBits", "1.5", 1, [] { return double(cat_options.Serial.StopBits); }},
    WellFormed{"SDR", "SwapIQ", "FALSE", 0, [] { return double(sdr_settings.SwapIQ); }},
    WellFormed{"SDR", "BpfPresent", "0", 0, [] { return double(sdr_settings.BpfPresent); }},
    WellFormed{"CAT", "PortEnabled", "1", 1, [] { return double(cat_options.Serial.PortEnabled); }}),
    [](const ::testing::TestParamInfo<WellFormed> &info) {
        return std::string(info.param.group) + "_" + info.param.key + "_" + std::to_string(info.index);
    });

TEST_F(SettingsFile, ALongUnusableValueIsQuotedShortWithItsLength)
{
    const QByteArray nines(3000, '9');
    ASSERT_TRUE(write_bytes(path(), "[DISPLAY]\nFPS=" + nines + "\n"));
    LogCapture log;
    const QString note = load_damage();
    EXPECT_EQ(note.toStdString(), "orvex.ini: [DISPLAY] FPS=" + std::string(kQuotedValueCharacters, '9') +
                                      "\u2026 (3000 characters) is not usable (it takes 1 to 200); using 20.");
    EXPECT_EQ(sdr_settings.FPS, 20);
    for (const QString &line : log.lines())
        EXPECT_LT(line.size(), 300) << line.left(300).toStdString();
}

// "FPS=" and 100 000 nines reached the status line whole: the window's
// layout ran away and its memory grew by gigabytes.
TEST_F(SettingsFile, ALineBeyondAnySettingIsDamageAndNeverReadOrWrittenBack)
{
    load();
    sdr_settings.SpectrumInterval = 70;
    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    const QByteArray damaged = file_bytes(path()).replace("\nFPS=20\n", "\nFPS=" + QByteArray(1000000, '9') + "\n");
    ASSERT_TRUE(write_bytes(path(), damaged));
    reset_globals();
    LogCapture log;
    const QString note = load_damage();
    const QString quoted = "FPS=" + QString(kQuotedCharacters, '9') + QChar(0x2026) + " (1000000 characters)";
    const int line = line_starting_with(damaged, "FPS=");
    EXPECT_EQ(note.toStdString(), QStringLiteral("The settings file %1 is damaged (line %2: %3 is longer than a line "
                                                 "may be (4096 bytes)): DISPLAY/FPS fell back to the defaults. A "
                                                 "copy of it is kept as orvex.ini.damaged; the file is rewritten "
                                                 "when the program closes.")
                                      .arg(path(), QString::number(line), quoted)
                                      .toStdString())
        << note.left(400).toStdString();
    EXPECT_LT(note.size(), 1000);
    for (const QString &line : log.lines())
        EXPECT_LT(line.size(), 2000) << line.left(300).toStdString();
    EXPECT_EQ(sdr_settings.FPS, 20);
    EXPECT_EQ(sdr_settings.SpectrumInterval, 70);  // the lines after it are read
    EXPECT_EQ(file_bytes(copy_path()), damaged);

    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    EXPECT_LT(file_bytes(path()).size(), 64 * 1024);
    reset_globals();
    EXPECT_EQ(load_damage().toStdString(), "");
    EXPECT_EQ(sdr_settings.SpectrumInterval, 70);
}

// One repeated key made the file damaged, and every key the hand-written
// file lacked was told as fallen back.
TEST_F(SettingsFile, ARepeatedKeyIsReadAsItsLastValueAndDamagesNothing)
{
    ASSERT_TRUE(write_bytes(path(), "[DISPLAY]\nFPS=30\nSpectrumInterval=60\nFPS=31\nFPS=32\n"
                                  "[DEFAULT]\nVolume=40\n[DISPLAY]\nSpectrumInterval=61\n"));
    const QString note = load_damage();
    EXPECT_EQ(note.toStdString(), "orvex.ini: [DISPLAY] FPS is there more than once; the last one (line 5) is read. "
                                  "[DISPLAY] SpectrumInterval is there more than once; the last one (line 9) is "
                                  "read.");
    EXPECT_EQ(sdr_settings.FPS, 32);
    EXPECT_EQ(sdr_settings.SpectrumInterval, 61);
    EXPECT_EQ(sdr_settings.Volume, 40);
    EXPECT_FALSE(QFile::exists(copy_path()));
    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    reset_globals();
    EXPECT_EQ(load_damage().toStdString(), "");
    EXPECT_EQ(sdr_settings.FPS, 32);
}

// Groups and keys of the program's own, other groups and keys of the file.
std::set<QString> unknown_keys(const QString &path)
{
    std::set<QString> table;
    for (const SettingsKey &k : settings_keys(sdr_settings))
        table.insert(k.group + "/" + k.key);
    std::set<QString> unknown;
    for (const QString &key : QSettings(path, QSettings::IniFormat).allKeys())
        if (!table.count(key))
            unknown.insert(key);
    return unknown;
}

class DamagedThenSaved : public SettingsFile, public ::testing::WithParamInterface<SettingsDamage> {};

// 50 MB of binary as the file came back at the close as 948 escaped groups,
// read again at every start: the store writes whatever it read.
TEST_P(DamagedThenSaved, WritesTheProgramsSettingsAndOnlyTheUnknownKeysReadIntact)
{
    load();
    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    // Another program's group, kept in this file.
    const QByteArray intact = file_bytes(path()) + "[Logbook]\nLastCall=K1ABC\n";
    const QByteArray damaged = GetParam().damage(intact);
    ASSERT_TRUE(write_bytes(path(), damaged));
    reset_globals();
    EXPECT_NE(load_damage(), "");
    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);

    const bool kept = damaged.contains("LastCall=K1ABC");
    EXPECT_EQ(unknown_keys(path()), kept ? std::set<QString>{"Logbook/LastCall"} : std::set<QString>{});
    EXPECT_TRUE(settings_file_flaws(file_bytes(path())).empty());
    EXPECT_LT(file_bytes(path()).size(), intact.size() + 1024);
    EXPECT_EQ(file_bytes(copy_path()), damaged);
    reset_globals();
    EXPECT_EQ(load_damage().toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedThenSaved, ::testing::ValuesIn(settings_damages()),
                         [](const ::testing::TestParamInfo<SettingsDamage> &info) { return info.param.name; });

}  // namespace
