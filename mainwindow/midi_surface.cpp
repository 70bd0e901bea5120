#include "mainwindow/midi_surface.h"

#include <QDebug>
#include <QString>

namespace {

constexpr int kJogTicksPerStep = 10;
constexpr int kLastVfoDigit = 8;
constexpr int kLastRitDigit = 3;

// A lower index is a larger step; the new index is logged even at a limit.
void step(MidiSurfaceState &s, MidiPanel &panel, int &index, int change, int last,
          const char *format)
{
    const int next = index + change;
    if (next >= 0 && next <= last)
        index = next;
    if (s.debug)
        panel.step_log(qPrintable(QString::asprintf(format, index)));
}

void vfo_a_step_up(MidiSurfaceState &s, MidiPanel &p) { step(s, p, s.vfo_a_step, -1, kLastVfoDigit, "VfoAStep is: %d"); }
void vfo_a_step_dn(MidiSurfaceState &s, MidiPanel &p) { step(s, p, s.vfo_a_step, +1, kLastVfoDigit, "VfoAStep is: %d"); }
void vfo_b_step_up(MidiSurfaceState &s, MidiPanel &p) { step(s, p, s.vfo_b_step, -1, kLastVfoDigit, "VfoBStep is: %d"); }
void vfo_b_step_dn(MidiSurfaceState &s, MidiPanel &p) { step(s, p, s.vfo_b_step, +1, kLastVfoDigit, "VfoBStep is: %d"); }
void rit_step_up(MidiSurfaceState &s, MidiPanel &p) { step(s, p, s.rit_step, -1, kLastRitDigit, "RitStep is: %d"); }
void rit_step_dn(MidiSurfaceState &s, MidiPanel &p) { step(s, p, s.rit_step, +1, kLastRitDigit, "RitStep is: %d"); }
void band_up(MidiSurfaceState &, MidiPanel &p) { p.band_up(); }
void band_down(MidiSurfaceState &, MidiPanel &p) { p.band_down(); }
void rit_enable(MidiSurfaceState &, MidiPanel &p) { p.rit_pressed(); }
void xit_enable(MidiSurfaceState &, MidiPanel &p) { p.xit_pressed(); }

// Ten ticks one way make one step of the marked digit; what is left over
// waits for the next turn, so a merged burst steps as its messages would.
void vfo_wheel(MidiPanel &p, int display, int digit, int &jog, int ticks)
{
    p.mark_digit(display, digit);
    const long long turn = (long long)jog + ticks;  // a saturated burst must not wrap
    const int steps = int(turn / kJogTicksPerStep);
    jog = int(turn % kJogTicksPerStep);
    if (steps != 0)
        p.digit_change(steps);
}

void vfo_a_control(MidiSurfaceState &s, MidiPanel &p, const MidiTurn &turn, int)
{
    vfo_wheel(p, MidiDisplayVfoA, s.vfo_a_step, s.vfo_a_jog, turn.ticks);
}
void vfo_b_control(MidiSurfaceState &s, MidiPanel &p, const MidiTurn &turn, int)
{
    vfo_wheel(p, MidiDisplayVfoB, s.vfo_b_step, s.vfo_b_jog, turn.ticks);
}
// The RIT wheel steps once per message that turns it, whatever its ticks.
void rit_control(MidiSurfaceState &s, MidiPanel &p, const MidiTurn &turn, int)
{
    p.mark_digit(MidiDisplayRit, s.rit_step);
    if (turn.clicks != 0)
        p.digit_change(turn.clicks);
}
void volume_control(MidiSurfaceState &, MidiPanel &p, const MidiTurn &, int value) { p.volume(value); }

}  // namespace

// ModeUp, ModeDown and FilterControl have no panel action.
const std::array<MidiAction, kMidiFunctionCount> midi_actions = {{
    /* VfoAStepUp */ {vfo_a_step_up, nullptr},
    /* VfoAStepDn */ {vfo_a_step_dn, nullptr},
    /* VfoBStepUp */ {vfo_b_step_up, nullptr},
    /* VfoBStepDn */ {vfo_b_step_dn, nullptr},
    /* VfoAControl */ {nullptr, vfo_a_control},
    /* VfoBControl */ {nullptr, vfo_b_control},
    /* BandUp */ {band_up, nullptr},
    /* BandDown */ {band_down, nullptr},
    /* ModeUp */ {nullptr, nullptr},
    /* ModeDown */ {nullptr, nullptr},
    /* RitEnable */ {rit_enable, nullptr},
    /* XitEnable */ {xit_enable, nullptr},
    /* RitStepUp */ {rit_step_up, nullptr},
    /* RitStepDn */ {rit_step_dn, nullptr},
    /* RitControl */ {nullptr, rit_control},
    /* VolumeControl */ {nullptr, volume_control},
    /* FilterControl */ {nullptr, nullptr},
}};

void midi_surface_handle(MidiSurfaceState &state, MidiPanel &panel, const MidiMapper &map,
                         const MidiMerged &message)
{
    const uint8_t status = message.status;
    const uint8_t data1 = message.data1;
    const uint8_t data2 = message.data2;
    const int channel = status & 0x0F;
    const char *kind_name = nullptr;
    switch (status & 0xF0) {
    case 0x80:
        return;  // note off: the press is the note on
    case 0x90:
    case 0xB0: {
        const MidiMapEntry *entry = map.GetEntry(status, data1);
        if (!entry || entry->function < 0 || entry->function >= kMidiFunctionCount)
            return;
        const MidiAction &action = midi_actions[size_t(entry->function)];
        // The velocity of a note on plays no part: velocity 0 presses too.
        if ((status & 0xF0) == 0x90 && action.button)
            action.button(state, panel);
        else if ((status & 0xF0) == 0xB0 && action.wheel)
            action.wheel(state, panel, message.turns[entry->encoding == MidiJogBinaryOffset ? MidiJogBinaryOffset
                                                                         : MidiJogTwosComplement],
                         data2 & 0x7F);
        return;
    }
    case 0xA0: kind_name = "MIDI_Aftertouch"; break;
    case 0xC0: kind_name = "MIDI_PGM_Change"; break;
    case 0xD0: kind_name = "MIDI_Chan_Pressure"; break;
    case 0xE0: kind_name = "MIDI_Pitch_Wheel"; break;
    default: kind_name = "MIDI_Unknown"; break;
    }
    qDebug("%s: chan: %d control: %02x data: %02x", kind_name, channel, data1, data2);
}
