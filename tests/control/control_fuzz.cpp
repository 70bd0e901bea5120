// libFuzzer targets of the CAT command stream and the MIDI map file:
//   ./control_fuzz -max_total_time=60            (CAT stream)
//   ORVEX_FUZZ=midimap ./control_fuzz -max_total_time=60 CORPUS tests/control/data
#include "control/digio.h"
#include "tests/control/control_fuzz_one.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

namespace {
bool fuzz_map = false;
DigioClass *digio = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QApplication app(*argc, *argv);
    const char *which = std::getenv("ORVEX_FUZZ");
    fuzz_map = which && std::strcmp(which, "midimap") == 0;
    digio = new DigioClass;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const bool ok = fuzz_map ? midi_map_fuzz_one(data, size) : digio_fuzz_one(*digio, data, size);
    if (!ok)
        std::abort();
    return 0;
}
