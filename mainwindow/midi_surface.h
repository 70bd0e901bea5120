// The MIDI control surface: one merged entry from the controller (a press,
// or a control's messages since the last press), looked up in the map,
// becomes what the mouse would do on the front panel. Buttons
// (note on) change the tuning steps, step the band and switch RIT and XIT;
// wheels (control change) tune VFO A, VFO B and the RIT offset by the marked
// digit; a fader moves the volume slider.
#pragma once

#include "control/midi_mapper.h"
#include "control/midi_merge.h"

#include <array>
#include <cstdint>

// The panel's side: the operations the surface drives.
class MidiPanel {
public:
    virtual ~MidiPanel() = default;
    virtual void band_up() = 0;
    virtual void band_down() = 0;
    virtual void rit_pressed() = 0;
    virtual void xit_pressed() = 0;
    // Marks one digit of one display, as the pointer over it would, and
    // clears the marks of the other two.
    virtual void mark_digit(int display, int digit) = 0;
    // A wheel turn over the marked digits, in one retune: `steps` up when
    // positive, down when negative.
    virtual void digit_change(int steps) = 0;
    // The volume slider to this share of its range, 0 .. 127.
    virtual void volume(int value) = 0;
    // A step log line: to the MIDI console when it is open, else the debug log.
    virtual void step_log(const char *text) = 0;
};

enum MidiDisplay { MidiDisplayVfoA, MidiDisplayVfoB, MidiDisplayRit };

struct MidiSurfaceState {
    int vfo_a_step = 8;  // digit index 0 (1 GHz) .. 8 (10 Hz)
    int vfo_b_step = 8;
    int rit_step = 3;    // digit index 0 (1000 Hz) .. 3 (1 Hz)
    int vfo_a_jog = 0;   // wheel ticks toward the next step
    int vfo_b_jog = 0;
    bool debug = false;  // the step log lines are written
};

// One function's actions: on a note on (the button) and on control changes
// (the wheel or fader, with the merged turn in the binding's encoding and the
// last value). Null: the function does nothing for that kind of message.
struct MidiAction {
    void (*button)(MidiSurfaceState &state, MidiPanel &panel);
    void (*wheel)(MidiSurfaceState &state, MidiPanel &panel, const MidiTurn &turn, int value);
};

// Indexed by MidiFunction code.
extern const std::array<MidiAction, kMidiFunctionCount> midi_actions;

// One entry: by its kind, then by the function of its binding in the map.
void midi_surface_handle(MidiSurfaceState &state, MidiPanel &panel, const MidiMapper &map,
                         const MidiMerged &message);
