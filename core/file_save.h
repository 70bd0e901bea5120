// Writes a file the program keeps (its settings, the CW keyboard's file, the
// FFT plans) so that a full disk, a read-only folder or a kill mid-write never
// leaves it empty or cut: the old file is replaced only by a complete new one.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// write_file_whole() (core/file_write.h) for the program's Qt callers: puts
// `bytes` in place as the whole of `path`, its folder made when missing. On
// any failure the old file stays as it was. Empty when saved, otherwise why
// not in the system's words ("no space left on device").
QString save_file(const QString &path, const QByteArray &bytes);

// Why the last call on `file` failed, in the system's words, starting in
// lower case. Qt words some failures (a write that finds the disk full, the
// temporary file's rename) "Unknown error": the system's own reason is taken
// from errno, which the caller clears before the call.
QString file_failure(const QFileDevice &file);
