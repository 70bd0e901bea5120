// What every libFuzzer target of the program does before its first input: no
// display, a home of its own for the files the parsers read, and the
// program's log silenced, so a run measures the parser and not the log.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Call from LLVMFuzzerInitialize. Makes the settings folder in a temporary home.
void fuzz_start_quietly();

// The input as bytes.
QByteArray fuzz_bytes(const uint8_t *data, size_t size);

// Writes `bytes` to `path`, replacing it; false when it cannot be written.
bool fuzz_write_file(const QString &path, const QByteArray &bytes);
