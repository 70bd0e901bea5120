// A burst from the controller, merged between two turns of the window: the
// input thread adds each short message, the window takes all that came since
// its last turn. Note ons (the presses) keep their order one by one; every
// other message merges with the pending one of its status byte and first
// data byte since the last press: the wheel turn adds up and the value byte
// is the last one. So a burst costs the window one step of each control, no
// turn is lost, and no more than kMidiMergeCapacity entries ever wait.
#pragma once

#include "control/midi_mapper.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

constexpr int kMidiMergeCapacity = 256;
constexpr int kMidiJogEncodings = MidiJogBinaryOffset + 1;

// A control change's turn: the ticks added up, and the messages that turned
// up less those that turned down.
struct MidiTurn {
    int ticks = 0;
    int clicks = 0;
};

struct MidiMerged {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;  // the last one's
    int messages = 0;   // merged into this entry
    // For a control change, the turn in each encoding a binding may name: the
    // map is looked up on the window's side, not on the input thread.
    std::array<MidiTurn, kMidiJogEncodings> turns{};
};

class MidiMerge {
public:
    MidiMerge();

    // True when this message is the first since the last take: the window is
    // then to be told once, and no more until it has taken them.
    bool add(uint8_t status, uint8_t data1, uint8_t data2);
    // Everything pending, oldest first, into `out` (whose old content goes).
    void take(std::vector<MidiMerged> &out);
    // Presses and new controls that found all entries in use.
    long dropped() const;

private:
    MidiMerged *merge_target(uint8_t status, uint8_t data1);

    mutable std::mutex mutex;
    std::vector<MidiMerged> pending;
    long dropped_count = 0;
};
