// The MIDI device layer: numbered input and output devices, an input
// callback and short messages out, over RtMidi on the ALSA sequencer. Tests
// install a back end of their own through the seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Status codes of the MIDI layer, returned by every open, start, stop and
// send and printed in the program's log lines ("OpenMidiInPort failed,
// status=2"): 0 is success, the others name what failed.
enum midi_status : int {
    MIDI_OK = 0,
    MIDI_ERROR = 1,
    MIDI_BAD_DEVICE = 2,
    MIDI_INVALID_HANDLE = 5,
    MIDI_INVALID_PARAM = 11,
};

// Message codes handed to an input callback.
enum midi_in_message : unsigned {
    MIDI_IN_OPEN = 0x3C1,
    MIDI_IN_CLOSE = 0x3C2,
    MIDI_IN_DATA = 0x3C3,
    MIDI_IN_LONGDATA = 0x3C4,
    MIDI_IN_ERROR = 0x3C5,
    MIDI_IN_LONGERROR = 0x3C6,
    MIDI_IN_MOREDATA = 0x3CC,
};

// Runs on the back end's own input thread. For MIDI_IN_DATA, param1 holds the
// short message: status in bits 0-7, first data byte 8-15, second 16-23;
// param2 is a time stamp in milliseconds.
using MidiInCallbackFn = void (*)(unsigned message, void *instance, uint32_t param1,
                                  uint32_t param2);

// Bytes a short message of this status byte carries, status included; 0 for
// a byte that starts no short message (a data byte, system exclusive).
int midi_short_message_length(uint8_t status);

// An open input port; closing it (the destructor) ends every callback first.
class MidiInPort {
public:
    virtual ~MidiInPort() = default;
    virtual int start() = 0;
    virtual int stop() = 0;
};

// An open output port.
class MidiOutPort {
public:
    virtual ~MidiOutPort() = default;
    // Sends the short message packed as the input callback's param1.
    int send_short(uint32_t word);

protected:
    virtual int send_bytes(const uint8_t *bytes, size_t length) = 0;
};

struct MidiDeviceCaps {
    std::string name;
    unsigned version = 0;
};

class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    virtual int input_count() = 0;
    virtual int output_count() = 0;
    virtual bool input_caps(int device, MidiDeviceCaps &caps) = 0;
    virtual bool output_caps(int device, MidiDeviceCaps &caps) = 0;
    // On success `port` holds the open port; otherwise it stays empty.
    virtual int open_input(int device, MidiInCallbackFn callback, void *instance,
                           std::unique_ptr<MidiInPort> &port) = 0;
    virtual int open_output(int device, std::unique_ptr<MidiOutPort> &port) = 0;
};

// The back end in use: RtMidi unless a test installed its own.
MidiBackend &midi_backend();
// Installs a back end (not owned); nullptr goes back to RtMidi.
void midi_backend_install(MidiBackend *backend);
