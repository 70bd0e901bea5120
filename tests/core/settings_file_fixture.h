// A test's own settings file: the settings records cleared before and after,
// keys written to the file through the store, and the load's note read.
#pragma once

#include "core/settings_file.h"
#include "tests/support/test_home.h"

#include <QSettings>
#include <QVariant>
#include <gtest/gtest.h>

inline void reset_globals()
{
    sdr_settings = SdrSettings{};
    cat_options = CatOptions{};
    digio_options = DigioOptions{};
    for (CwMessage &m : cw_messages)
        m = CwMessage{};
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { reset_globals(); }
    void TearDown() override { reset_globals(); }

    QString path() const { return home.settingsFolder() + "orvex.ini"; }
    void write(const QString &group, const QString &key, const QVariant &value)
    {
        QSettings s(path(), QSettings::IniFormat);
        s.setValue(group + "/" + key, value);
    }
    void load() { ASSERT_EQ(settings_load("orvex.ini", sdr_settings), 0); }
    // What the load tells the operator about the file.
    QString load_damage(const DeviceRates &device_rates = {})
    {
        QString damage;
        EXPECT_EQ(settings_load("orvex.ini", sdr_settings, &damage, device_rates), 0);
        return damage;
    }
    QString copy_path() const { return path() + ".damaged"; }

    ScopedHome home;
};
