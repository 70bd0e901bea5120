/*
 * The constructor saves HOME before overwriting it; the destructor puts the saved bytes back, or
 * removes the variable when there was none, because a HOME set to nothing is not an unset one.
 */
#include "tests/support/test_home.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

ScopedHome::ScopedHome() : had_home_(qEnvironmentVariableIsSet("HOME"))
{
    old_home_ = qgetenv("HOME");
    qputenv("HOME", dir_.path().toUtf8());
}

ScopedHome::~ScopedHome()
{
    if (had_home_)
        qputenv("HOME", old_home_);
    else
        qunsetenv("HOME");
}

QString ScopedHome::settingsFolder() const
{
    const QString folder = dir_.path() + "/AppData/Roaming/Orvex/";
    QDir().mkpath(folder);
    return folder;
}

bool write_foreign_lock(const QString &path)
{
    QFile lock(path);
    return lock.open(QIODevice::WriteOnly) && lock.write("4242\norvex\nanother-host\n") > 0;
}
