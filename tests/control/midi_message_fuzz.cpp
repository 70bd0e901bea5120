// libFuzzer target: bytes as a MIDI input delivers them, cut into short
// messages as the back end packs them, merged by the device, taken as the
// window takes them (one take per input) and looked up in the map of the
// tests' fixture.
#include "control/midi_device.h"
#include "control/midi_mapper.h"
#include "core/settings.h"
#include "platform/midi/midi_backend.h"
#include "tests/support/fuzz_support.h"

#include <QFile>
#include <cstdlib>
#include <vector>

namespace {
MidiDeviceClass *device = nullptr;
MidiMapper *map = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_start_quietly();
    QFile::copy(ORVEX_TEST_DATA_DIR "/test_map.midi.xml", settings_folder() + "test_map.midi.xml");
    map = new MidiMapper;
    map->LoadMapFile("test_map.midi.xml");
    device = new MidiDeviceClass;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t at = 0;
    while (at < size) {
        // A byte that starts no short message goes alone, as a stray byte would.
        const size_t length = std::max(1, midi_short_message_length(data[at]));
        uint32_t word = 0;
        for (size_t k = 0; k < length && at + k < size; ++k)
            word |= uint32_t(data[at + k]) << (8 * k);
        MidiDeviceClass::MidiInCallback(MIDI_IN_DATA, device, word, 0);
        at += length;
    }
    std::vector<MidiMerged> taken;
    device->TakeMessages(taken);
    if (taken.size() > size_t(kMidiMergeCapacity))
        std::abort();
    for (const MidiMerged &m : taken) {
        const int function = map->GetFunctionCode(m.status, m.data1);
        if (function < MidiFunctionNone || function >= kMidiFunctionCount)
            std::abort();
    }
    return 0;
}
