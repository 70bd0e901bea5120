/*
 * Connects the program to the MIDI backend in both directions. Incoming data goes from the static
 * callback through queue_message into the merge buffer; a signal then tells the receiver to fetch
 * the merged messages with TakeMessages. Outgoing messages are packed into one word and sent
 * through one of two output ports, which must be opened first. The start-up burst uses that same
 * sending path.
 */
#include "control/midi_device.h"

#include "core/settings.h"

#include <QDebug>

// Only lists the devices in the debug log and opens none. A device whose capabilities cannot be
// read gets no line but still counts in the total.
MidiDeviceClass::MidiDeviceClass(QObject *parent) : QObject(parent)
{
    MidiBackend &backend = midi_backend();
    MidiDeviceCaps caps;
    in_device_count = backend.input_count();
    qDebug("MidiIn Devices: %d", in_device_count);
    for (int i = 0; i < in_device_count; ++i) {
        if (backend.input_caps(i, caps))
            qDebug("MidiInDeviceCapabilities: name:%s vers:%-4x", caps.name.c_str(), caps.version);
    }
    out_device_count = backend.output_count();
    qDebug("MidiOut Devices: %d", out_device_count);
    for (int i = 0; i < out_device_count; ++i) {
        if (backend.output_caps(i, caps))
            qDebug("MidiOutDeviceCapabilities: name:%s vers:%-4x", caps.name.c_str(), caps.version);
    }
}

MidiDeviceClass::~MidiDeviceClass()
{
    if (in_handle) {
        in_handle->stop();
        in_handle.reset();
    }
    out_handle.reset();
    synth_handle.reset();
}

int MidiDeviceClass::OpenMidiInPort(int device_id)
{
    // A second open replaces the first port, which is closed before.
    in_handle.reset();
    // The backend hands `this` back to the static callback, so the object must outlive the open
    // port.
    const int status = midi_backend().open_input(device_id, &MidiDeviceClass::MidiInCallback,
                                                 this, in_handle);
    if (status != MIDI_OK) {
        qDebug("OpenMidiInPort failed, status=%d", status);
        return status;
    }
    return in_handle->start();
}

int MidiDeviceClass::OpenMidiOutPort(int device_id)
{
    // Any other number is ignored and reported as MIDI_OK, so that status alone does not prove
    // that a port is open.
    if (device_id != 0 && device_id != 1)
        return MIDI_OK;
    std::unique_ptr<MidiOutPort> &handle = device_id == 0 ? synth_handle : out_handle;
    // The old port is closed before the new open, so the same device is not held twice.
    handle.reset();
    const int status = midi_backend().open_output(device_id, handle);
    if (status != MIDI_OK)
        qDebug(device_id == 0 ? "Could not open MidiSynth Device" : "Could not open MidiOut Device");
    return status;
}

int MidiDeviceClass::SendShortMessage(int port, int channel, int status, int data1, int data2)
{
    MidiOutPort *handle = port != 0 ? out_handle.get() : synth_handle.get();
    if (!handle)
        return MIDI_INVALID_HANDLE;
    // Status and channel share the low byte, then come the two data bytes: note-off 0x80 on
    // channel 1 for note 27 (0x1B) with velocity 0 gives 0x1B81. The channel is ORed in, so the
    // low four bits of the status must be 0.
    const uint32_t word = uint32_t((status | channel) & 0xFF) | uint32_t(data1 & 0xFF) << 8 |
                          uint32_t(data2 & 0xFF) << 16;
    return handle->send_short(word);
}

void MidiDeviceClass::TakeMessages(std::vector<MidiMerged> &messages)
{
    merge.take(messages);
}

// One signal per turn of the window, not per message: a burst queues one
// call of its handler.
void MidiDeviceClass::queue_message(uint32_t word)
{
    // Undoes the packing: 0x1B81 becomes status 0x81, data 0x1B and 0. add returns true only if
    // nothing was waiting, so the receiver must take the messages before another signal comes.
    if (merge.add(uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)))
        emit midiMessageReceived();
}

void MidiDeviceClass::MidiInCallback(unsigned message, void *instance, uint32_t param1, uint32_t)
{
    // Data is handled before the trace setting is looked at, so turning the trace off silences
    // only the log lines below.
    if (message == MIDI_IN_DATA) {
        static_cast<MidiDeviceClass *>(instance)->queue_message(param1);
        return;
    }
    if (!debug_trace)
        return;
    switch (message) {
    case MIDI_IN_OPEN: qDebug("wMsg=MIM_OPEN"); break;
    case MIDI_IN_CLOSE: qDebug("wMsg=MIM_CLOSE"); break;
    case MIDI_IN_LONGDATA: qDebug("wMsg=MIM_LONGDATA"); break;
    case MIDI_IN_ERROR: qDebug("wMsg=MIM_ERROR"); break;
    case MIDI_IN_LONGERROR: qDebug("wMsg=MIM_LONGERROR"); break;
    case MIDI_IN_MOREDATA: qDebug("wMsg=MIM_MOREDATA"); break;
    default: qDebug("wMsg = unknown"); break;
    }
}

void midi_send_startup_burst(MidiDeviceClass &device)
{
    // 0xF0 | 15 makes the status byte 0xFF, which is MIDI's system reset; the 15 is no real
    // channel here.
    device.SendShortMessage(1, 15, 0xF0, 0, 0);
    for (int channel : {0, 1}) {
        for (int note : {0, 1, 2, 27})
            device.SendShortMessage(1, channel, 0x80, note, 0);
    }
    for (int channel : {4, 5}) {
        for (int note = 1; note <= 4; ++note)
            device.SendShortMessage(1, channel, 0x80, note, 0);
    }
}
