// Reads a file the program is given by name (a MIDI map, a rig file, a
// settings file) only when it is a plain file: a FIFO, a device or a folder
// named in its place would block a read or never end, and it holds up
// whatever thread reads it.
#pragma once

#include <QByteArray>
#include <QString>

struct RegularFileRead {
    QByteArray data;
    // Why the file was not read, or empty when it was: "does not exist",
    // "is a folder, not a file", "is a FIFO, not a file", ...
    QString problem;
    bool exists = false;  // something is there under that name
    bool too_large = false;  // a plain file longer than the bound; data is empty
};

// Reads at most `max_bytes` of `path`. The file is opened without blocking
// and checked on its open descriptor, so nothing swapped in under its name
// can hold up the read.
RegularFileRead read_regular_file(const QString &path, qint64 max_bytes);
