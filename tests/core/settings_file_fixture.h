// A test's own settings file: the settings records cleared before and after,
// keys written to the file through the store, and the load's note read.
#pragma once

#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "tests/support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A key's field as the load left it, byte for byte.
inline QByteArray field_bytes(const SettingsKey &k)
{
    switch (k.kind) {
    case KeyKind::Real: return QByteArray(static_cast<const char *>(k.field), sizeof(double));
    case KeyKind::Bool: return QByteArray(static_cast<const char *>(k.field), sizeof(bool));
    case KeyKind::Text: return QByteArray(static_cast<const char *>(k.field), k.size);
    default: return QByteArray(static_cast<const char *>(k.field), sizeof(int));
    }
}

inline QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Into the file's folder, made when missing.
inline bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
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
