// The MIDI control surface: one short message from the controller, looked up
// in the map, becomes what the mouse would do on the front panel. Buttons
// (note on) change the tuning steps, step the band and switch RIT and XIT;
// wheels (control change) tune VFO A, VFO B and the RIT offset by the marked
// digit; a fader moves the volume slider.
#pragma once

#include "control/midi_mapper.h"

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
    // A wheel turn over the marked digits: +1 one step up, -1 one down.
    virtual void digit_change(int direction) = 0;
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

// One function's actions: on a note on (the button) and on a control change
// (the wheel or fader, with the turn in steps and the raw value). Null: the
// function does nothing for that kind of message.
struct MidiAction {
    void (*button)(MidiSurfaceState &state, MidiPanel &panel);
    void (*wheel)(MidiSurfaceState &state, MidiPanel &panel, int ticks, int value);
};

// Indexed by MidiFunction code.
extern const std::array<MidiAction, kMidiFunctionCount> midi_actions;

// One message: by its kind, then by the function of its binding in the map.
void midi_surface_handle(MidiSurfaceState &state, MidiPanel &panel, const MidiMapper &map,
                         uint8_t status, uint8_t data1, uint8_t data2);
