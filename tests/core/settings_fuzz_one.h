// One fuzz input for the settings load, shared by the libFuzzer targets: as
// the whole file, or as key/value records written through the INI store, so
// that the values (not the file's syntax) are what varies. Each returns false
// when a loaded value broke a bound the program relies on.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// `ini` as "orvex.ini", loaded.
bool settings_fuzz_file(const QByteArray &ini);

// Records of (key number: 2 bytes, value length: 1 byte, value), each key one
// of the program's own, written with the store and then loaded.
bool settings_fuzz_records(const uint8_t *data, size_t size);
