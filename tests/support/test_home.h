#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QByteArray>

// Points HOME at a fresh temporary folder for the life of the object, so a
// test reads and writes its own settings folder; the old HOME comes back after.
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();
    ScopedHome(const ScopedHome &) = delete;
    ScopedHome &operator=(const ScopedHome &) = delete;

    QString path() const { return dir_.path(); }
    // The settings folder inside this home, created on demand.
    QString settingsFolder() const;

private:
    QTemporaryDir dir_;
    QByteArray old_home_;
    bool had_home_;
};

// Leaves a lock file at `path` as a program on another host would (process
// 4242, "orvex", host "another-host"); false when it cannot be written.
bool write_foreign_lock(const QString &path);
