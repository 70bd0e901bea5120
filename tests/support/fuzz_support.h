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

// Files for inputs that a parser reads from disk, each under a name of its
// own in one folder: the INI store keeps what it parsed of a file by name and
// parses it again only when the file's size or time changed, so two inputs of
// one size written within a clock tick under one name would both read as the
// first. The previous input's file is removed, and the last one with this.
class FuzzInputFiles {
public:
    FuzzInputFiles(QString folder, QString suffix);
    ~FuzzInputFiles();
    FuzzInputFiles(const FuzzInputFiles &) = delete;
    FuzzInputFiles &operator=(const FuzzInputFiles &) = delete;

    // A new path, nothing written there yet; the previous file is removed.
    QString next();
    // `bytes` written to a new path: the path, or empty when it cannot be written.
    QString write(const QByteArray &bytes);

private:
    QString folder_;
    QString suffix_;
    QString last_;
};
