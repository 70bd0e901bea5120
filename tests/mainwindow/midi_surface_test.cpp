// The control surface's dispatch on a recording panel: every function of the
// map against its table row, then the wheel counting, the two wheel
// encodings, a merged burst against the same messages one by one, the step
// limits and the message kinds that only log.
#include "mainwindow/midi_surface.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <array>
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
    void digit_change(int steps) override { calls.push_back("step " + std::to_string(steps)); }
    // The steps of all digit changes, with their signs.
    int steps() const
    {
        int sum = 0;
        for (const std::string &call : calls)
            if (call.rfind("step ", 0) == 0)
                sum += std::stoi(call.substr(5));
        return sum;
    }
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
    // The messages as the window gets them when they all come between two of
    // its turns.
    void handle(MidiSurfaceState &state, RecordingPanel &panel,
                const std::vector<std::array<uint8_t, 3>> &messages)
    {
        MidiMerge merge;
        for (const auto &m : messages)
            merge.add(m[0], m[1], m[2]);
        std::vector<MidiMerged> taken;
        merge.take(taken);
        for (const MidiMerged &m : taken)
            midi_surface_handle(state, panel, map, m);
    }
    void handle(MidiSurfaceState &state, RecordingPanel &panel, uint8_t status, uint8_t data1,
                uint8_t data2)
    {
        handle(state, panel, {{status, data1, data2}});
    }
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
        handle(state, press, 0x90, uint8_t(0x10 + f), 0x7F);
        EXPECT_EQ(press.calls, row.on_press) << "note on, function " << f;
        MidiSurfaceState fresh;
        fresh.debug = true;
        handle(fresh, turn, 0xB0, uint8_t(0x10 + f), 127);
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
        {kOffsetWheel, 127, 1, +6, 3}, // 63 ticks: six steps, three wait for the next
        {kOffsetWheel, 0, 2, -12, -8}, // -64 each
    };
    for (const Turn &t : turns) {
        MidiSurfaceState state;
        RecordingPanel panel;
        for (int i = 0; i < t.messages; ++i)
            handle(state, panel, 0xB0, t.controller, t.value);
        EXPECT_EQ(panel.steps(), t.steps) << int(t.controller) << " " << int(t.value);
        EXPECT_EQ(state.vfo_a_jog, t.jog_after) << int(t.controller) << " " << int(t.value);
        EXPECT_EQ(panel.calls.front(), "mark 0 8");
    }

    MidiSurfaceState state;
    RecordingPanel panel;
    for (int i = 0; i < 9; ++i)
        handle(state, panel, 0xB0, wheel, 127);
    handle(state, panel, 0xB0, wheel, 1);
    EXPECT_EQ(state.vfo_a_jog, -8);
}

// A burst that turns one way ends where its messages one by one would, at
// the cost of one retune; one that turns both ways loses no tick either: the
// steps taken and the ticks left add up to its turn.
TEST_F(MidiSurface, AMergedBurstStepsAsItsMessagesOneByOne)
{
    const uint8_t vfo = 0x10 + VfoAControl;
    const uint8_t rit = 0x10 + RitControl;
    const uint8_t volume = 0x10 + VolumeControl;
    using Burst = std::vector<std::array<uint8_t, 3>>;
    auto times = [](int n, std::array<uint8_t, 3> m) { return Burst(size_t(n), m); };
    auto join = [](Burst a, const Burst &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char *name;
        Burst burst;
        int ticks;     // its whole turn on the VFO wheel
        bool one_way;  // the same steps as one by one
    };
    const Case cases[] = {
        {"ten thousand ticks up", times(10000, {0xB0, vfo, 1}), 10000, true},
        {"fast ticks down", join(times(33, {0xB0, vfo, 125}), times(7, {0xB0, vfo, 127})), -106, true},
        {"the offset wheel", times(50, {0xB0, kOffsetWheel, 70}), 300, true},
        {"up, then down", join(times(137, {0xB0, vfo, 1}), times(64, {0xB0, vfo, 127})), 73, false},
        {"the RIT wheel, one step a message", join(times(25, {0xB0, rit, 1}), times(9, {0xB0, rit, 120})),
         0, true},
    };
    for (const Case &c : cases) {
        MidiSurfaceState apart, merged;
        RecordingPanel one_by_one, burst;
        for (const auto &m : c.burst)
            handle(apart, one_by_one, m[0], m[1], m[2]);
        handle(merged, burst, c.burst);
        EXPECT_NE(burst.steps(), 0) << c.name;
        if (c.one_way) {
            EXPECT_EQ(burst.steps(), one_by_one.steps()) << c.name;
            EXPECT_EQ(merged.vfo_a_jog, apart.vfo_a_jog) << c.name;
        }
        if (c.ticks != 0) {
            EXPECT_EQ(burst.steps() * 10 + merged.vfo_a_jog, c.ticks) << c.name;
            EXPECT_EQ(one_by_one.steps() * 10 + apart.vfo_a_jog, c.ticks) << c.name;
        }
        EXPECT_EQ(burst.calls.size(), 2u) << c.name << ": one mark and one step";
    }

    // A fader's burst moves the slider once, to its last value.
    MidiSurfaceState state;
    RecordingPanel panel;
    handle(state, panel, join(times(300, {0xB0, volume, 20}), times(1, {0xB0, volume, 99})));
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"volume 99"}));

    // A press between two turns: the turn before it steps the old digit.
    const uint8_t step_up = 0x10 + VfoAStepUp;
    state = MidiSurfaceState{};
    panel.calls.clear();
    handle(state, panel, join(join(times(20, {0xB0, vfo, 1}), {{0x90, step_up, 0x7F}}),
                              times(10, {0xB0, vfo, 127})));
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"mark 0 8", "step 2", "mark 0 7", "step -1"}));
}

TEST_F(MidiSurface, TheRitWheelStepsOncePerTurningMessage)
{
    const uint8_t wheel = 0x10 + RitControl;
    MidiSurfaceState state;
    RecordingPanel panel;
    handle(state, panel, 0xB0, wheel, 64);
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"mark 2 3"}));
    panel.calls.clear();
    handle(state, panel, 0xB0, wheel, 1);
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"mark 2 3", "step 1"}));
}

TEST_F(MidiSurface, StepIndexesStopAtTheirEndsAndLogOnlyWhenAsked)
{
    MidiSurfaceState state;
    state.debug = true;
    RecordingPanel panel;
    for (int i = 0; i < 10; ++i)
        handle(state, panel, 0x90, 0x10 + VfoAStepUp, 0x7F);
    EXPECT_EQ(state.vfo_a_step, 0);  // the 1 GHz digit
    ASSERT_EQ(panel.calls.size(), 10u);
    EXPECT_EQ(panel.calls[7], "log VfoAStep is: 0");
    EXPECT_EQ(panel.calls[9], "log VfoAStep is: 0");
    for (int i = 0; i < 5; ++i)
        handle(state, panel, 0x90, 0x10 + RitStepDn, 0);  // velocity 0 presses too
    EXPECT_EQ(state.rit_step, 3);

    state.debug = false;
    panel.calls.clear();
    handle(state, panel, 0x90, 0x10 + VfoBStepUp, 0x7F);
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
        handle(state, panel, k.status, 0x16, 0x7F);
        EXPECT_TRUE(panel.calls.empty()) << int(k.status);
        if (k.line)
            EXPECT_TRUE(log.has(k.line)) << log.lines().join("\n").toStdString();
        else
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join("\n").toStdString();
    }
}

}  // namespace
