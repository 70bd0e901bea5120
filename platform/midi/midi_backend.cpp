#include "platform/midi/midi_backend.h"

#include <atomic>

MidiBackend &midi_rtmidi_backend();

namespace {
std::atomic<MidiBackend *> installed{nullptr};
}

int midi_short_message_length(uint8_t status)
{
    if (status < 0x80)
        return 0;
    switch (status & 0xF0) {
    case 0xC0:  // program change
    case 0xD0:  // channel pressure
        return 2;
    case 0xF0:
        break;
    default:  // note off/on, key pressure, control change, pitch bend
        return 3;
    }
    switch (status) {
    case 0xF1:  // time code quarter frame
    case 0xF3:  // song select
        return 2;
    case 0xF2:  // song position
        return 3;
    case 0xF0:  // system exclusive is no short message
    case 0xF7:
        return 0;
    default:  // tune request and the real-time bytes, system reset 0xFF among them
        return 1;
    }
}

int MidiOutPort::send_short(uint32_t word)
{
    const uint8_t bytes[3] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
    const int length = midi_short_message_length(bytes[0]);
    if (length == 0)
        return MIDI_INVALID_PARAM;
    return send_bytes(bytes, size_t(length));
}

MidiBackend &midi_backend()
{
    MidiBackend *backend = installed.load();
    return backend ? *backend : midi_rtmidi_backend();
}

void midi_backend_install(MidiBackend *backend)
{
    installed.store(backend);
}
