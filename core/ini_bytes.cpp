#include "core/ini_bytes.h"

#include "core/file_save.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>

namespace {

// Two values alike as the store keeps them and as it reads them back: the
// store writes a number or a bool as its text.
bool same_value(const QVariant &kept, const QVariant &read)
{
    return kept.typeId() == read.typeId() ? kept == read : kept.toString() == read.toString();
}

// Whether the copy at `copy` holds every key `store` holds, with its value.
bool copy_is_whole(const QSettings &store, const QString &copy)
{
    const QSettings read(copy, QSettings::IniFormat);
    const QStringList keys = store.allKeys();
    if (read.allKeys() != keys)
        return false;
    return std::all_of(keys.begin(), keys.end(),
                       [&](const QString &key) { return same_value(store.value(key), read.value(key)); });
}

}  // namespace

QByteArray ini_bytes(const QByteArray &seed, const std::function<void(QSettings &)> &set, QString &why)
{
    const QTemporaryDir scratch;
    if (!scratch.isValid()) {
        why = QStringLiteral("no scratch folder can be made for it (%1)").arg(scratch.errorString());
        return {};
    }
    const QString copy = scratch.filePath(QStringLiteral("scratch.ini"));
    // A scratch copy need not last: written as it is, not synced.
    QFile start(copy);
    errno = 0;
    if (!start.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || start.write(seed) != seed.size()) {
        why = QStringLiteral("its scratch copy %1 cannot be written (%2)").arg(copy, file_failure(start));
        return {};
    }
    start.close();
    QSettings store(copy, QSettings::IniFormat);
    set(store);
    store.sync();
    QFile written(copy);
    if (store.status() == QSettings::AccessError || !copy_is_whole(store, copy) || !written.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("its scratch copy %1 cannot be written whole").arg(copy);
        return {};
    }
    return written.readAll();
}
