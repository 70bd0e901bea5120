// The random operator's verdict on the settings file the console wrote at
// its close: a file the program's own save wrote is whole; one cut short,
// one without a key, an empty one, binary bytes and none at all are not.
#include "tests/peers/random_operator/settings_whole.h"

#include "core/settings.h"
#include "core/settings_file.h"
#include "tests/support/test_home.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// One row of the table: `damage` gets the bytes of a freshly saved file and returns those the
// verdict is asked about.
struct Damage {
    const char *name;
    QByteArray (*damage)(const QByteArray &intact);
    bool whole;
};

const Damage kDamages[] = {
    {"Intact", [](const QByteArray &intact) { return intact; }, true},
    {"CutInHalf", [](const QByteArray &intact) { return intact.left(intact.size() / 2); }, false},
    {"WithoutOneKey",
     [](const QByteArray &intact) {
         QByteArray without = intact;
         // The leading newline ties the match to the start of a line. With `at` = 10 and
         // "DeviceArgs=x" on 11 to 22, the next newline is at 23, so 23 - 10 = 13 bytes go: the 12
         // of the entry and its newline, leaving the lines around it intact.
         const qsizetype at = without.indexOf("\nDeviceArgs=");
         return without.remove(at + 1, without.indexOf('\n', at + 1) - at);
     },
     false},
    {"Empty", [](const QByteArray &) { return QByteArray(); }, false},
    {"BinaryBytes", [](const QByteArray &intact) { return intact.left(100) + QByteArray(64, '\0') + "\xff\xfe"; }, false},
};

class SettingsWhole : public ::testing::TestWithParam<Damage> {};

TEST_P(SettingsWhole, TellsAFileTheConsoleSavedWholeFromADamagedOne)
{
    ScopedHome home;
    const QString ini = home.settingsFolder() + "orvex.ini";
    settings_load("orvex.ini", sdr_settings);
    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = GetParam().damage(file.readAll());
    file.close();
    // The old content has to go, or a shorter case such as CutInHalf would keep the intact tail.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(damaged), damaged.size());
    file.close();

    const SettingsVerdict verdict = settings_whole(ini);
    EXPECT_EQ(verdict.whole, GetParam().whole) << verdict.problem.toStdString();
    // A problem text is present exactly when the file is not whole.
    EXPECT_EQ(verdict.problem.isEmpty(), GetParam().whole);
    if (GetParam().whole) {
        // The exact count is tied to the keys settings_save() writes, so a key added or dropped
        // there changes this number.
        EXPECT_EQ(verdict.keys, 543);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsWhole, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage> &info) { return info.param.name; });

// Nothing is saved beforehand, so the verdict must come from the check for the file itself.
TEST(SettingsWhole, NoFileIsNotWhole)
{
    ScopedHome home;
    const SettingsVerdict verdict = settings_whole(home.settingsFolder() + "orvex.ini");
    EXPECT_FALSE(verdict.whole);
    EXPECT_TRUE(verdict.problem.contains("is not there")) << verdict.problem.toStdString();
}

}  // namespace
