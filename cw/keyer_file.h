// "CwKeyer.ini": the CW keyboard's twelve macros and the station data its
// keywords stand for. Plain functions, no widget, so the reader can be driven
// from anywhere (a fuzz target, the keyboard window).
#pragma once

#include <QString>

constexpr int kKeyerMacroCount = 12;

// Station data in the order of the file's "CONFIG" group.
enum KeyerStation {
    kStationCall,
    kStationGrid,
    kStationName,
    kStationLocation,
    kStationRig,
    kStationWeather,
    kStationInfo,
    kStationAntenna,
    kKeyerStationCount
};

struct KeyerStationKey {
    const char *key;  // in group "CONFIG"
    int limit;        // characters the field holds
};

extern const KeyerStationKey keyer_station_keys[kKeyerStationCount];
constexpr int kKeyerMacroLimit = 80;

struct KeyerFileData {
    QString macros[kKeyerMacroCount];  // "KEYER" "F1" .. "F12"
    QString station[kKeyerStationCount];
};

// The defaults: five macros, empty station data.
KeyerFileData keyer_file_defaults();

// Every key read with its default; a value longer than its field is cut to
// the field's limit at a character boundary. A file that is there but
// damaged (lines the store cannot read or reads wrongly, binary bytes, a line
// beyond any setting's length, none of the keys) is copied beside it as
// path + ".damaged" and logged, and `damage` (when given) tells the operator
// why and what fell back; the keys on intact lines are read as they are.
KeyerFileData keyer_file_read(const QString &path, QString *damage = nullptr);

// Replaces the file only by a complete new one (core/file_save.h), so a full
// disk or an interrupted write leaves the old file whole. False when the file
// could not be written: the old file then stays, the log says why, and
// `problem` (when given) says so for the operator ("CwKeyer.ini not written:
// no space left on device; kept as it was").
bool keyer_file_write(const QString &path, const KeyerFileData &data, QString *problem = nullptr);
