// The control surface's dispatch on a recording panel: every function of the
// map against its table row, then the wheel counting, the two wheel
// encodings, the step limits and the message kinds that only log.
#include "mainwindow/midi_surface.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class RecordingPanel : public MidiPanel {
public:
    std::vector<std::string> calls;

    void band_up() override { calls.push_back("band up"); }
    void band_down() override { calls.push_back("band down"); }
    void rit_pressed() override { calls.push_back("rit"); }
    void xit_pressed() override { calls.push_back("xit"); }
    void mark_digit(int display, int digit) override
    {
        calls.push_back("mark " + std::to_string(display) + " " + std::to_string(digit));
    }
    void digit_change(int direction) override { calls.push_back("step " + std::to_string(direction)); }
    void volume(int value) override { calls.push_back("volume " + std::to_string(value)); }
    void step_log(const char *text) override { calls.push_back(std::string("log ") + text); }
};

// Function f bound to note 0x10 + f and to controller 0x10 + f on channel 0;
// one more controller in the other wheel encoding.
constexpr uint8_t kOffsetWheel = 0x40;

class MidiSurface : public ::testing::Test {
protected:
    MidiSurface() { bind_every_function(); }
    void bind_every_function();
    MidiMapper map;
};

void MidiSurface::bind_every_function()
{
    auto bind = [this](uint8_t status, uint8_t number, int function, uint8_t encoding) {
        MidiMapEntry &e = map.entries[map.entry_count++];
        e.status = status;
        e.midino = number;
        e.function = function;
        e.encoding = encoding;
    };
    for (int f = 0; f < kMidiFunctionCount; ++f) {
        bind(0x90, uint8_t(0x10 + f), f, MidiJogTwosComplement);
        bind(0xB0, uint8_t(0x10 + f), f, MidiJogTwosComplement);
    }
    bind(0xB0, kOffsetWheel, VfoAControl, MidiJogBinaryOffset);
}

struct Row {
    int function;
    std::vector<std::string> on_press;  // a note on
    std::vector<std::string> on_turn;   // a control change of 127: one tick down
};

// From the start state with the step log on.
const Row kRows[] = {
    {VfoAStepUp, {"log VfoAStep is: 7"}, {}},
    {VfoAStepDn, {"log VfoAStep is: 8"}, {}},  // at its limit: logged unchanged
    {VfoBStepUp, {"log VfoBStep is: 7"}, {}},
    {VfoBStepDn, {"log VfoBStep is: 8"}, {}},
    {VfoAControl, {}, {"mark 0 8"}},
    {VfoBControl, {}, {"mark 1 8"}},
    {BandUp, {"band up"}, {}},
    {BandDown, {"band down"}, {}},
    {ModeUp, {}, {}},
    {ModeDown, {}, {}},
    {RitEnable, {"rit"}, {}},
    {XitEnable, {"xit"}, {}},
    {RitStepUp, {"log RitStep is: 2"}, {}},
    {RitStepDn, {"log RitStep is: 3"}, {}},
    {RitControl, {}, {"mark 2 3", "step -1"}},
    {VolumeControl, {}, {"volume 127"}},
    {FilterControl, {}, {}},
};

TEST_F(MidiSurface, EveryFunctionActsAsItsRowSays)
{
    ASSERT_EQ(std::size(kRows), size_t(kMidiFunctionCount));
    for (int f = 0; f < kMidiFunctionCount; ++f) {
        const Row &row = kRows[f];
        ASSERT_EQ(row.function, f);
        MidiSurfaceState state;
        state.debug = true;
        RecordingPanel press, turn;
        midi_surface_handle(state, press, map, 0x90, uint8_t(0x10 + f), 0x7F);
        EXPECT_EQ(press.calls, row.on_press) << "note on, function " << f;
        MidiSurfaceState fresh;
        fresh.debug = true;
        midi_surface_handle(fresh, turn, map, 0xB0, uint8_t(0x10 + f), 127);
        EXPECT_EQ(turn.calls, row.on_turn) << "control change, function " << f;
    }
}

TEST_F(MidiSurface, TenTicksOneWayStepTheVfoDigitInEitherEncoding)
{
    const uint8_t wheel = 0x10 + VfoAControl;
    struct Turn {
        uint8_t controller;
        uint8_t value;
        int messages;   // sent one after the other
        int steps;      // digit steps that follow, with their sign
        int jog_after;  // ticks left on the counter
    };
    const Turn turns[] = {
        {wheel, 127, 9, 0, -9},        // nine down: nothing yet
        {wheel, 127, 10, -1, 0},       // the tenth steps down and starts again
        {wheel, 1, 10, +1, 0},
        {wheel, 126, 5, -1, 0},        // two ticks a message: a fast turn
        {wheel, 64, 10, 0, 0},         // no turn
        {kOffsetWheel, 63, 10, -1, 0}, // binary offset: 63 is one down
        {kOffsetWheel, 65, 10, +1, 0},
        {kOffsetWheel, 127, 1, +1, 0}, // 63 ticks: one step, and the count starts again
    };
    for (const Turn &t : turns) {
        MidiSurfaceState state;
        RecordingPanel panel;
        for (int i = 0; i < t.messages; ++i)
            midi_surface_handle(state, panel, map, 0xB0, t.controller, t.value);
        int steps = 0;
        for (const std::string &call : panel.calls)
            steps += call == "step 1" ? 1 : call == "step -1" ? -1 : 0;
        EXPECT_EQ(steps, t.steps) << int(t.controller) << " " << int(t.value);
        EXPECT_EQ(state.vfo_a_jog, t.jog_after) << int(t.controller) << " " << int(t.value);
        EXPECT_EQ(panel.calls.front(), "mark 0 8");
    }

    MidiSurfaceState state;
    RecordingPanel panel;
    for (int i = 0; i < 9; ++i)
        midi_surface_handle(state, panel, map, 0xB0, wheel, 127);
    midi_surface_handle(state, panel, map, 0xB0, wheel, 1);
    EXPECT_EQ(state.vfo_a_jog, -8);
}

TEST_F(MidiSurface, TheRitWheelStepsOncePerTurningMessage)
{
    const uint8_t wheel = 0x10 + RitControl;
    MidiSurfaceState state;
    RecordingPanel panel;
    midi_surface_handle(state, panel, map, 0xB0, wheel, 64);
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"mark 2 3"}));
    panel.calls.clear();
    midi_surface_handle(state, panel, map, 0xB0, wheel, 1);
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"mark 2 3", "step 1"}));
}

TEST_F(MidiSurface, StepIndexesStopAtTheirEndsAndLogOnlyWhenAsked)
{
    MidiSurfaceState state;
    state.debug = true;
    RecordingPanel panel;
    for (int i = 0; i < 10; ++i)
        midi_surface_handle(state, panel, map, 0x90, 0x10 + VfoAStepUp, 0x7F);
    EXPECT_EQ(state.vfo_a_step, 0);  // the 1 GHz digit
    ASSERT_EQ(panel.calls.size(), 10u);
    EXPECT_EQ(panel.calls[7], "log VfoAStep is: 0");
    EXPECT_EQ(panel.calls[9], "log VfoAStep is: 0");
    for (int i = 0; i < 5; ++i)
        midi_surface_handle(state, panel, map, 0x90, 0x10 + RitStepDn, 0);  // velocity 0 presses too
    EXPECT_EQ(state.rit_step, 3);

    state.debug = false;
    panel.calls.clear();
    midi_surface_handle(state, panel, map, 0x90, 0x10 + VfoBStepUp, 0x7F);
    EXPECT_EQ(state.vfo_b_step, 7);
    EXPECT_TRUE(panel.calls.empty());
}

TEST_F(MidiSurface, OtherKindsOnlyLogAndUnmappedControlsDoNothing)
{
    struct Kind {
        uint8_t status;
        const char *line;  // null: no line at all
    };
    const Kind kinds[] = {
        {0x83, nullptr},  // note off of a mapped note
        {0xA3, "MIDI_Aftertouch: chan: 3 control: 16 data: 7f"},
        {0xC3, "MIDI_PGM_Change: chan: 3 control: 16 data: 7f"},
        {0xD3, "MIDI_Chan_Pressure: chan: 3 control: 16 data: 7f"},
        {0xE3, "MIDI_Pitch_Wheel: chan: 3 control: 16 data: 7f"},
        {0xF3, "MIDI_Unknown: chan: 3 control: 16 data: 7f"},
        {0x33, "MIDI_Unknown: chan: 3 control: 16 data: 7f"},
        {0x91, nullptr},  // a note on of another channel: not in the map
    };
    for (const Kind &k : kinds) {
        MidiSurfaceState state;
        RecordingPanel panel;
        LogCapture log;
        midi_surface_handle(state, panel, map, k.status, 0x16, 0x7F);
        EXPECT_TRUE(panel.calls.empty()) << int(k.status);
        if (k.line)
            EXPECT_TRUE(log.has(k.line)) << log.lines().join("\n").toStdString();
        else
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join("\n").toStdString();
    }
}

}  // namespace
