#include "cw/keyer_file.h"

#include <QDebug>
#include <QFile>
#include <QSettings>

#include <cstdio>

const KeyerStationKey keyer_station_keys[kKeyerStationCount] = {
    {"Call", 20},     {"Grid", 20}, {"Name", 80}, {"Location", 80},
    {"Rig", 80},      {"Weather", 80}, {"Info", 80}, {"Antenna", 80},
};

namespace {

QString macro_key(int i)
{
    return QStringLiteral("F%1").arg(i + 1);
}

// At most `limit` characters, never half of a surrogate pair.
QString cut(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype n = limit;
    if (n > 0 && text[n - 1].isHighSurrogate())
        --n;
    return text.left(n);
}

// A text typed into the file by hand with a bare comma reads as a list.
QString text_of(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

}  // namespace

KeyerFileData keyer_file_defaults()
{
    KeyerFileData data;
    data.macros[0] = QStringLiteral("CQ CQ CQ DE %CALL %CALL %CALL CQ CQ CQ DE %CALL %CALL %CALL");
    data.macros[1] = QStringLiteral("%DX %DX %DX DE %CALL %CALL %CALL");
    data.macros[2] = QStringLiteral("UR RST %RST %RST %RST");
    data.macros[3] = QStringLiteral("NAME IS %NAME %NAME");
    data.macros[4] = QStringLiteral("QTH IS %QTH");
    return data;
}

KeyerFileData keyer_file_read(const QString &path)
{
    KeyerFileData data = keyer_file_defaults();
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        qDebug().noquote() << QStringLiteral("%1 could not be read whole, defaults fill in").arg(path);
    file.beginGroup(QStringLiteral("KEYER"));
    for (int i = 0; i < kKeyerMacroCount; ++i)
        data.macros[i] = cut(text_of(file.value(macro_key(i), data.macros[i])), kKeyerMacroLimit);
    file.endGroup();
    file.beginGroup(QStringLiteral("CONFIG"));
    for (int i = 0; i < kKeyerStationCount; ++i)
        data.station[i] = cut(text_of(file.value(QLatin1String(keyer_station_keys[i].key), data.station[i])),
                              keyer_station_keys[i].limit);
    file.endGroup();
    return data;
}

bool keyer_file_write(const QString &path, const KeyerFileData &data)
{
    // A fixed name: what an earlier interrupted write left there is removed
    // first, so it never mixes into this one.
    const QString temporary = path + QStringLiteral(".new");
    if (QFile::exists(temporary) && !QFile::remove(temporary)) {
        qDebug().noquote() << QStringLiteral("%1 not written: %2 cannot be replaced").arg(path, temporary);
        return false;
    }
    {
        QSettings file(temporary, QSettings::IniFormat);
        file.beginGroup(QStringLiteral("KEYER"));
        for (int i = 0; i < kKeyerMacroCount; ++i)
            file.setValue(macro_key(i), data.macros[i]);
        file.endGroup();
        file.beginGroup(QStringLiteral("CONFIG"));
        for (int i = 0; i < kKeyerStationCount; ++i)
            file.setValue(QLatin1String(keyer_station_keys[i].key), data.station[i]);
        file.endGroup();
        file.sync();
        if (file.status() != QSettings::NoError) {
            qDebug().noquote() << QStringLiteral("%1 not written: %2 failed").arg(path, temporary);
            QFile::remove(temporary);
            return false;
        }
    }
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        qDebug().noquote() << QStringLiteral("%1 not written: rename failed").arg(path);
        QFile::remove(temporary);
        return false;
    }
    return true;
}
