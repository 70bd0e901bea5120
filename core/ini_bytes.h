// The bytes of an INI file as the settings store writes it, made without
// touching the file they are for.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <functional>

// What the store writes for a file that holds `seed` once `set` has set its
// keys. The store renames a cut file into place after a failed write and
// says nothing, so it writes a scratch copy outside the program's folder,
// which is read back against what the store holds before its bytes are
// used. Empty, with `why` set, when they cannot be made whole.
QByteArray ini_bytes(const QByteArray &seed, const std::function<void(QSettings &)> &set, QString &why);
