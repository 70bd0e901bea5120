// libFuzzer target: any bytes as "CwKeyer.ini", read. Every macro and every
// station field must come back within its field's limit, and what a damaged
// file is told in stays short.
#include "cw/keyer_file.h"
#include "tests/support/fuzz_support.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_start_quietly();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzInputFiles files(QDir::homePath(), QStringLiteral("-CwKeyer.ini"));
    const QString path = files.write(fuzz_bytes(data, size));
    if (path.isEmpty())
        return 0;
    QString note;
    const KeyerFileData read = keyer_file_read(path, &note);
    // The copy a damaged input leaves goes with it; the note quotes it short.
    QFile::remove(path + QStringLiteral(".damaged"));
    if (note.size() > 2000)
        std::abort();
    for (const QString &macro : read.macros)
        if (macro.size() > kKeyerMacroLimit)
            std::abort();
    for (int i = 0; i < kKeyerStationCount; ++i)
        if (read.station[i].size() > keyer_station_keys[i].limit)
            std::abort();
    return 0;
}
