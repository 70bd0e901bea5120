// libFuzzer entry: the input is a rig-file text, optionally followed by a
// NUL and a reply. Build with clang (the rigfile_fuzz target).
#include "tests/radio/rigfile/rigfile_fuzz_one.h"
#include "tests/support/fuzz_support.h"

#include <QDir>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_start_quietly();  // a skipped section is logged each run otherwise
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray ini = split < 0 ? input : input.left(split);
    const QByteArray reply = split < 0 ? QByteArray() : input.mid(split + 1);
    static FuzzInputFiles files(QDir::homePath(), QStringLiteral(".ini"));
    if (!rigfile_fuzz_one(ini, reply, files))
        std::abort();
    return 0;
}
