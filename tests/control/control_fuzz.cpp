// libFuzzer targets of the CAT command stream (cat_stream_fuzz) and, with
// ORVEX_FUZZ=midimap, of the MIDI map file (midi_map_fuzz).
#include "control/digio.h"
#include "tests/control/control_fuzz_one.h"
#include "tests/support/fuzz_support.h"

#include <QApplication>
#include <cstdlib>
#include <cstring>

namespace {
bool fuzz_map = false;
DigioClass *digio = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_start_quietly();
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
