// Every key of the settings table that holds a number or a switch, alone and
// all at once, given what an edited or damaged file may hold: the load keeps
// only values the program can use, and the file the save then writes reads
// back without a value named unusable.
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "tests/core/settings_file_fixture.h"
#include "tests/support/extreme_settings.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The band memories' frequencies are checked together, six at a time, by
// the band check rather than by a range of their own.
bool checked_with_its_band(const SettingsKey &k)
{
    static const QStringList kFrequencies = {"RxFrequency", "RxStartFrequency", "RxEndFrequency",
                                             "TxFrequency", "TxStartFrequency", "TxEndFrequency"};
    return k.group.startsWith("BAND") && kFrequencies.contains(k.key);
}

class ExtremeValue : public SettingsFile, public ::testing::WithParamInterface<ExtremeSetting> {
protected:
    // Loads the file, saves what the load kept and loads that again: the
    // second load must name nothing. Returns the value the save wrote for `k`.
    QString saved_after_loading(const QByteArray &bytes, const SettingsKey &k)
    {
        reset_globals();
        EXPECT_TRUE(write_bytes(path(), bytes));
        load_damage();
        EXPECT_EQ(settings_save("orvex.ini", sdr_settings), 0);
        const QString written = settings_value_text(QSettings(path(), QSettings::IniFormat).value(k.group + "/" + k.key));
        reset_globals();
        EXPECT_EQ(load_damage().toStdString(), "");
        return written;
    }
};

TEST_P(ExtremeValue, InAnyOneKeyIsNeverWrittenBackUnusable)
{
    std::vector<SettingsKey> keys = settings_keys(sdr_settings);
    size_t swept = 0;
    for (const SettingsKey *k : settings_keys_of_values(keys)) {
        SCOPED_TRACE(qPrintable(k->group + "/" + k->key));
        const QString written =
            saved_after_loading(settings_file_with({k}, GetParam().value), *k);
        EXPECT_TRUE(settings_value_allowed(*k, written)) << written.toStdString();
        if (HasFailure())
            return;  // one key's trace is enough to go on
        ++swept;
    }
    // Every row of the table that holds a number or a switch.
    EXPECT_EQ(swept, keys.size() - std::count_if(keys.begin(), keys.end(),
                                                 [](const SettingsKey &k) { return k.kind == KeyKind::Text; }));
}

TEST_P(ExtremeValue, InEveryKeyAtOnceIsNeverWrittenBackUnusable)
{
    std::vector<SettingsKey> keys = settings_keys(sdr_settings);
    const std::vector<const SettingsKey *> values = settings_keys_of_values(keys);
    saved_after_loading(settings_file_with(values, GetParam().value), *values.front());
    QSettings file(path(), QSettings::IniFormat);
    for (const SettingsKey *k : values)
        EXPECT_TRUE(settings_value_allowed(*k, file.value(k->group + "/" + k->key)))
            << qPrintable(k->group + "/" + k->key);
}

INSTANTIATE_TEST_SUITE_P(Table, ExtremeValue, ::testing::ValuesIn(extreme_settings()),
                         [](const ::testing::TestParamInfo<ExtremeSetting> &info) { return std::string(info.param.name); });

// A key without a range takes any number to the int's or the double's end,
// which a sum or a conversion further on overflows.
TEST(SettingsTable, EveryKeyOfANumberHasWhatItTakes)
{
    SdrSettings settings{};
    for (const SettingsKey &k : settings_keys(settings)) {
        if (k.kind == KeyKind::Text || k.kind == KeyKind::Bool || checked_with_its_band(k))
            continue;
        EXPECT_NE(k.check, KeyCheck::None) << qPrintable(k.group + "/" + k.key);
    }
}

}  // namespace
