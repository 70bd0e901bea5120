// The link to the MIDI controller: one input port whose callback merges every
// short message into what waits for the window (see midi_merge.h) and signals
// the first since the window last took them, and two output ports for short
// messages (device 0, "synth", and device 1, the controller).
#pragma once

#include "control/midi_merge.h"
#include "platform/midi/midi_backend.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

class MidiDeviceClass : public QObject {
    Q_OBJECT
public:
    explicit MidiDeviceClass(QObject *parent = nullptr);
    // Stops and closes the input first, so no callback runs during or after
    // the destruction, then closes the outputs.
    ~MidiDeviceClass() override;

    int OpenMidiInPort(int device_id);
    // 0 opens output device 0, 1 output device 1; other numbers open nothing.
    int OpenMidiOutPort(int device_id);
    // Port selector 0 sends on device 0's output, any other on device 1's.
    int SendShortMessage(int port, int channel, int status, int data1, int data2);
    // Takes everything merged since the last take, oldest first; empty when
    // nothing came.
    void TakeMessages(std::vector<MidiMerged> &messages);
    // Messages that found every merge entry in use.
    long DroppedMessages() const { return merge.dropped(); }

    bool InputOpen() const { return in_handle != nullptr; }
    bool OutputOpen() const { return out_handle != nullptr; }
    bool SynthOpen() const { return synth_handle != nullptr; }

    static void MidiInCallback(unsigned message, void *instance, uint32_t param1,
                               uint32_t param2);

signals:
    void midiMessageReceived();

private:
    void queue_message(uint32_t word);

    std::unique_ptr<MidiInPort> in_handle;
    std::unique_ptr<MidiOutPort> out_handle;
    std::unique_ptr<MidiOutPort> synth_handle;
    int in_device_count = 0;
    int out_device_count = 0;
    MidiMerge merge;
};

// The main window's start-up burst on port selector 1: a system reset, then
// note-off with velocity 0 for notes 0, 1, 2 and 27 on channels 0 and 1 and
// for notes 1 to 4 on channels 4 and 5 (17 messages, sent even when the
// output did not open).
void midi_send_startup_burst(MidiDeviceClass &device);
