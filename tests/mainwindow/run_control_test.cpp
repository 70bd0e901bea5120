// Power on and off, RX2, DIV and the diversity settings: the device and DSP
// calls in order, with failures injected into single calls.
#include "recording_calls.h"

#include "core/settings.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/run_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numbers>

namespace {

// Takes the window's place during a start or stop: each hook appends its name to events, and the
// tests compare that list with the expected order. Device and DSP calls go to a separate list in
// RecordingCalls, so a test checks the order within each list, not between the two.
class RecordingHooks final : public RunHooks {
public:
    std::vector<std::string> events;
    // The answer stop_workers gives. False plays an SDR thread that does not end, in which case
    // run_stop has to give up and leave everything open.
    bool sdr_thread_stops = true;

    void start_workers() override { events.push_back("start_workers"); }
    bool stop_workers() override
    {
        events.push_back("stop_workers");
        return sdr_thread_stops;
    }
    void radio_started() override { events.push_back("radio_started"); }
    void radio_stopped() override { events.push_back("radio_stopped"); }
    void start_failed(const std::string &text) override
    {
        events.push_back("start_failed");
        why = text;
    }
    std::string why;  // of the last failed start
    void returned_to_receive() override { events.push_back("returned_to_receive"); }
    void rx2_shown(bool on) override { events.push_back(on ? "rx2_on" : "rx2_off"); }
    void diversity_shown(bool on) override { events.push_back(on ? "div_on" : "div_off"); }
};

// Fills the global settings with one enabled receiver and one transmitter, then drives the run
// functions against recorders. The settings and the flags receiving, diversity_on and rx2_on
// outlive a test, so SetUp sets them anew and TearDown puts the flags back; the members below are
// fresh for each test.
class RunControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first, or it would wipe the values set below. The second receiver gets a
        // channel and block sizes here but is not enabled; tests that need it enable it
        // themselves.
        settings_clear(sdr_settings);
        RxSettings &rx1 = sdr_settings.Rx[0];
        rx1.RxEnabled = true;
        rx1.RxChannel = 0;
        rx1.RxNumSamples = 4096;
        rx1.RxAudioSamples = 1024;
        rx1.RxFrequency = 7.1e6;
        rx1.RxSampleRate = 192000;
        std::strcpy(sdr_settings.DeviceName, "hermes");
        sdr_settings.Rx[1].RxChannel = 1;
        sdr_settings.Rx[1].RxNumSamples = 4096;
        sdr_settings.Rx[1].RxAudioSamples = 1024;
        TxSettings &tx1 = sdr_settings.Tx[0];
        tx1.TxEnabled = true;
        // Differs from receive channels 0 and 1, so an 8 leading the arguments of a dsptx call
        // shows that the transmit channel was used.
        tx1.TxChannel = 8;
        tx1.TxAudioSamples = 4096;
        tx1.TxNumSamples = 4096;
        sdr_settings.ModeSelect = MODE_USB;
        // Counts from zero: 5 is the F6 preset, whose edges in USB are the 150 and 2850 Hz the
        // start test expects.
        sdr_settings.FilterSelect = 5;
        sdr_settings.Volume = 40;
        receiving = true;
        diversity_on = false;
        rx2_on = false;
        in.rx_antenna = "ANT1";
        in.tx_antenna = "ANT2";
    }
    void TearDown() override
    {
        receiving = true;
        diversity_on = false;
        rx2_on = false;
    }

    bool start() { return run_start(calls, hooks, state, in); }
    // True when a recorded call of that name had ch as its first argument. A name that was not
    // called gives false; use it for calls that record their channel first, since args[0] is read.
    bool called_on(const std::string &name, int ch) const
    {
        const auto list = calls.of(name);
        return std::any_of(list.begin(), list.end(),
                           [ch](const RecordedCall &c) { return c.args[0] == ch; });
    }

    RecordingCalls calls;
    RecordingHooks hooks;
    RunState state;
    RunInputs in;
};

TEST_F(RunControlTest, StartOpensDspThenDeviceThenStreamsAndWorkersLast)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(state.running);
    EXPECT_TRUE(state.device_open);
    // The whole list is compared, so an added, missing or moved call fails the test. Both DSP
    // channels are ready before sdrio_open, and on the device each direction goes through
    // configuration, then antenna, then stream start.
    const std::vector<std::string> expected = {
        "dsprx_open", "dsprx_create_analyzer", "dsprx_set_analyzer", "dsprx_reconfig_analyzer",
        "dsprx_set_mode", "dsprx_set_passband", "dsprx_start", "dsprx_set_panel_gain",
        "dsptx_open", "dsptx_set_mode", "dsptx_create_analyzer", "dsptx_set_analyzer",
        "dsptx_reconfig_analyzer", "sdrio_open", "sdrio_gpio_config", "sdrio_rx_config",
        "sdrio_set_rx_antenna", "sdrio_start_rx_stream", "sdrio_tx_config",
        "sdrio_set_tx_antenna", "sdrio_start_tx_stream"};
    EXPECT_EQ(calls.names(), expected);
    // USB F6: 150..2850 Hz, streams with room for 0x40000 samples.
    EXPECT_EQ(calls.of("dsprx_set_passband")[0].args, (std::vector<double>{0, 150, 2850}));
    EXPECT_EQ(calls.of("sdrio_start_rx_stream")[0].args, (std::vector<double>{0, 0x40000}));
    // The window hears that the radio has started before the workers are launched.
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"radio_started", "start_workers"}));
    EXPECT_STREQ(sdr_settings.Rx[0].RxAntennaName, "ANT1");
    EXPECT_STREQ(sdr_settings.Tx[0].TxAntennaName, "ANT2");
    EXPECT_TRUE(state.refused_antennas.rx.empty());
    EXPECT_TRUE(state.refused_antennas.tx.empty());
    // With the second receiver disabled and diversity off, channel 1 of the device is left alone.
    EXPECT_FALSE(called_on("sdrio_rx_config", 1));
}

// A start that fails anywhere that matters closes what it opened and
// leaves the radio stopped, so the next press starts from a clean state.
struct FailureCase {
    // Names the call the recorder lets fail. It also becomes the test's name suffix, so it must be
    // unique in the list and hold just letters, digits and underscores.
    const char *failing;
    bool device_closed;  // the device opened and is closed again
    // True for a failing transmit stream, which starts after the receive stream; in the other
    // cases no receive stream has started that would need stopping.
    bool rx_stream_stopped;
    const char *why;  // what the operator is told
};

// GoogleTest finds this overload by argument lookup and prints the call's name for a parameter
// instead of the bytes of the struct.
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.failing; }

class RunStartFailureTest : public RunControlTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunStartFailureTest, UndoesWhatItOpenedAndStaysStopped)
{
    const FailureCase &c = GetParam();
    calls.fail.insert(c.failing);
    EXPECT_FALSE(start());
    EXPECT_FALSE(state.running);
    EXPECT_FALSE(state.device_open);
    EXPECT_EQ(calls.called("sdrio_close"), c.device_closed);
    EXPECT_EQ(calls.called("sdrio_stop_rx_stream"), c.rx_stream_stopped);
    // The DSP channels open ahead of the device, so they have to be closed in each of the cases,
    // even when sdrio_open itself fails.
    EXPECT_TRUE(called_on("dsprx_close", 0));
    EXPECT_TRUE(calls.called("dsptx_close"));
    EXPECT_TRUE(std::find(hooks.events.begin(), hooks.events.end(), "start_workers") ==
                hooks.events.end());
    // Nothing is started after the failing call.
    EXPECT_GT(calls.index_of("dsprx_close"), calls.index_of(c.failing));
    // The list holds nothing else: radio_started must not be sent early, even when the failure is
    // as late as the transmit stream.
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"start_failed"}));
    EXPECT_EQ(hooks.why, c.why);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RunStartFailureTest,
    ::testing::Values(FailureCase{"sdrio_open", false, false, "The radio \"hermes\" did not open"},
                      FailureCase{"sdrio_rx_config", true, false,
                                  "The radio \"hermes\" opened but refused the receive settings (192000 "
                                  "samples/s at 7100000 Hz)"},
                      FailureCase{"sdrio_start_rx_stream", true, false,
                                  "The radio \"hermes\" opened but its receive stream 1 did not start"},
                      FailureCase{"sdrio_start_tx_stream", true, true,
                                  "The radio \"hermes\" opened but its transmit stream did not start"}),
    [](const auto &info) { return std::string(info.param.failing); });

// The driver's own reason stands where it gives one.
TEST_F(RunControlTest, FailedOpenTellsTheDriversReason)
{
    calls.fail.insert("sdrio_open");
    // This text must reach the operator unchanged, in place of the general "did not open" sentence
    // the parameterised case expects.
    calls.open_error = "No Hermes radio answered at 10.0.0.255 / 255.255.255.255";
    EXPECT_FALSE(start());
    EXPECT_EQ(hooks.why, calls.open_error);
}

// Where the device part runs later (the live calls run it off the GUI
// thread), the start returns at once, pending, and ends when its part has.
TEST_F(RunControlTest, DeferredDevicePartEndsTheStartWhenItHasRun)
{
    // The recorder now keeps the device part and its completion as opening and opening_done, and
    // the test runs them by hand to choose what happens in between.
    calls.defer_opening = true;
    // False here means not running yet. A set state.starting tells a pending start from a failed
    // one, which leaves start_failed in the events.
    EXPECT_FALSE(start());
    EXPECT_FALSE(state.running);
    EXPECT_NE(state.starting, nullptr);
    // Even the DSP channels open in the device part: their FFT plans may
    // take a while.
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_FALSE(start());  // a second start meanwhile opens nothing more
    // The operator retuned while the radio opened: the tuning is sent after.
    calls.opening();
    EXPECT_EQ(calls.of("dsprx_open").size(), 1u);
    // Changed between the device part, which has already run with 7.1 MHz, and its completion.
    // Without a further sdrio_set_rx_frequency from the completion the radio would stay on the old
    // frequency.
    sdr_settings.Rx[0].RxFrequency = 7.2e6;
    calls.opening_done();
    EXPECT_TRUE(state.running);
    EXPECT_TRUE(state.device_open);
    EXPECT_EQ(state.starting, nullptr);
    EXPECT_EQ(calls.of("sdrio_set_rx_frequency").back().args, (std::vector<double>{0, 7.2e6}));
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"radio_started", "start_workers"}));
}

// A start called off (a second press, the window closing) is undone once
// its device part has ended, whichever ends first, and the hooks hear
// nothing of it.
struct CallOffCase {
    const char *name;
    // False calls the start off before opening has run, true between opening and opening_done.
    // Both orders must end with the same things closed.
    bool device_part_ran_first;
};

class RunCallOffTest : public RunControlTest, public ::testing::WithParamInterface<CallOffCase> {};

TEST_P(RunCallOffTest, ClosesWhatTheStartOpened)
{
    calls.defer_opening = true;
    EXPECT_FALSE(start());
    if (GetParam().device_part_ran_first)
        calls.opening();
    run_call_off(calls, state);
    EXPECT_EQ(state.starting, nullptr);
    if (!GetParam().device_part_ran_first)
        calls.opening();
    calls.opening_done();
    EXPECT_FALSE(state.running);
    EXPECT_FALSE(state.device_open);
    EXPECT_TRUE(hooks.events.empty());
    // Exactly one close and one stream stop: the call-off and the completion both deal with this
    // start, and they must not both undo it.
    EXPECT_EQ(calls.of("sdrio_close").size(), 1u);
    EXPECT_EQ(calls.of("sdrio_stop_rx_stream").size(), 1u);
    EXPECT_TRUE(called_on("dsprx_close", 0));
    EXPECT_TRUE(calls.called("dsptx_close"));
    // The device part runs through to its last call even when the start was called off before it,
    // so closing has to wait until the transmit stream has been started.
    EXPECT_GT(calls.index_of("sdrio_close"), calls.index_of("sdrio_start_tx_stream"));
}

INSTANTIATE_TEST_SUITE_P(Orders, RunCallOffTest,
                         ::testing::Values(CallOffCase{"CalledOffWhileOpening", false},
                                           CallOffCase{"CalledOffBeforeItsEnd", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RunControlTest, FailedAntennaOrSecondReceiverConfigDoesNotStopTheStart)
{
    sdr_settings.Rx[1].RxEnabled = true;
    // Both antenna calls fail, yet run_start must return true and keep the refused names in state.
    // The second receiver is enabled too, to show that its setup still goes ahead.
    calls.fail = {"sdrio_set_rx_antenna", "sdrio_set_tx_antenna"};
    EXPECT_TRUE(start());
    // The refused antennas are named for the status line.
    EXPECT_EQ(state.refused_antennas.rx, "ANT1");
    EXPECT_EQ(state.refused_antennas.tx, "ANT2");
    EXPECT_EQ(antenna_refused_text(true, state.refused_antennas.tx),
              "The radio refused the transmit antenna \"ANT2\" (TxAntennaNames in orvex.ini names the antennas)");
    EXPECT_TRUE(called_on("dsprx_open", 1));
    EXPECT_TRUE(called_on("sdrio_rx_config", 1));
    EXPECT_FALSE(called_on("sdrio_start_rx_stream", 1));  // only with diversity on
}

TEST_F(RunControlTest, DiversityOnStartsTheSecondStream)
{
    sdr_settings.Rx[1].RxEnabled = true;
    diversity_on = true;
    ASSERT_TRUE(start());
    EXPECT_TRUE(called_on("sdrio_start_rx_stream", 1));
}

TEST_F(RunControlTest, DiversityLeftOnStartsTheSecondStreamWithRx2Disabled)
{
    // Disabled means no DSP channel of its own, but diversity still needs this receiver's samples,
    // so the device side of channel 1 is configured and streamed.
    sdr_settings.Rx[1].RxEnabled = false;
    diversity_on = true;
    ASSERT_TRUE(start());
    EXPECT_TRUE(called_on("sdrio_rx_config", 1));
    EXPECT_TRUE(called_on("sdrio_start_rx_stream", 1));
    EXPECT_FALSE(called_on("dsprx_open", 1));  // the mixer feeds RX1's channel
}

// The transmitter starts in the mode of the VFO it transmits on: VFO B's
// in split, VFO A's (the receive mode) otherwise.
TEST_F(RunControlTest, StartTransmitsInTheModeOfTheTransmitVfo)
{
    // Differs from the receive mode on purpose, so the mode sent tells which setting was used:
    // split must send LSB to channel 8, no split must send USB.
    sdr_settings.Tx[0].TxMode = MODE_LSB;  // VFO A is in USB
    for (const auto &[split, mode] : {std::pair{true, MODE_LSB}, std::pair{false, MODE_USB}}) {
        SCOPED_TRACE(split);
        sdr_settings.SplitVfo = split;
        // A fresh state makes the second round a start from stopped, and the cleared list makes
        // at(0) the first call of this round.
        state = RunState{};
        calls.calls.clear();
        ASSERT_TRUE(start());
        EXPECT_EQ(calls.of("dsptx_set_mode").at(0).args, (std::vector<double>{8, double(mode)}));
        EXPECT_EQ(calls.of("dsprx_set_mode").at(0).args[1], MODE_USB);
    }
}

TEST_F(RunControlTest, WfmStartSendsDeviationAndSquelchAndTransmitsFm)
{
    sdr_settings.ModeSelect = MODE_WFM;
    in.fm_deviation = 75000;
    in.squelch_on = 1;
    in.squelch_level = 0.3;
    in.record_on = true;
    ASSERT_TRUE(start());
    EXPECT_EQ(calls.of("dsprx_set_fm_deviation")[0].args, (std::vector<double>{0, 75000}));
    EXPECT_EQ(calls.of("dsprx_set_squelch")[0].args, (std::vector<double>{0, 1, 0.3}));
    // The selected WFM applies to the receiver; the transmitter is put into FM instead.
    EXPECT_EQ(calls.of("dsptx_set_mode")[0].args, (std::vector<double>{8, MODE_FM}));
    EXPECT_TRUE(calls.called("dsprx_record_start"));
}

TEST_F(RunControlTest, SamStartSendsSquelchOnly)
{
    sdr_settings.ModeSelect = MODE_SAM;
    ASSERT_TRUE(start());
    EXPECT_TRUE(calls.called("dsprx_set_squelch"));
    // SAM shares the squelch step with WFM but has no deviation to set.
    EXPECT_FALSE(calls.called("dsprx_set_fm_deviation"));
}

TEST_F(RunControlTest, BlocksLargerThanTheThreadsBuffersAreRefused)
{
    // Sixteen times the fixture's 4096 and more than the SDR thread's buffers hold. The check
    // comes before the first device or DSP call, so the call list stays empty and nothing needs
    // undoing.
    sdr_settings.Rx[0].RxNumSamples = 65536;
    EXPECT_FALSE(start());
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"start_failed"}));
}

TEST_F(RunControlTest, StopStopsWorkersFirstThenDspThenDevice)
{
    ASSERT_TRUE(start());
    // Drops what the start recorded, so the comparison below sees just the calls of the stop.
    calls.calls.clear();
    hooks.events.clear();
    ASSERT_TRUE(run_stop(calls, hooks, state));
    EXPECT_FALSE(state.running);
    EXPECT_FALSE(state.device_open);
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"stop_workers", "radio_stopped"}));
    // The receive side goes first, then the transmit gain and chain, then the device. The receive
    // stream has to stop while the device is still open, so sdrio_close comes last.
    const std::vector<std::string> expected = {
        "dsprx_record_stop", "dsprx_stop", "dsprx_close", "dsprx_destroy_analyzer",
        "sdrio_set_tx_gain", "dsptx_stop",
        "dsptx_close", "dsptx_destroy_analyzer", "sdrio_stop_rx_stream", "sdrio_close"};
    EXPECT_EQ(calls.names(), expected);
}

TEST_F(RunControlTest, StopWhileTransmittingReturnsToReceiveFirst)
{
    ASSERT_TRUE(start());
    // Sets the transmitting state by hand, with the tune carrier on; run_stop must reset both
    // flags itself.
    receiving = false;
    tune_on = 1;
    calls.calls.clear();
    hooks.events.clear();
    ASSERT_TRUE(run_stop(calls, hooks, state));
    EXPECT_TRUE(receiving);
    EXPECT_EQ(tune_on, 0);
    // Comes ahead of stop_workers, so the return to receive is done before the shutdown begins.
    EXPECT_EQ(hooks.events.front(), "returned_to_receive");
    EXPECT_EQ(calls.of("sdrio_set_channel_mode")[0].args, (std::vector<double>{0, 0}));
    // Switching the device back to receive needs it open, so this call must come before the close.
    EXPECT_LT(calls.index_of("sdrio_set_channel_mode"), calls.index_of("sdrio_close"));
    EXPECT_EQ(calls.of("dsprx_set_mute")[0].args, (std::vector<double>{0, 0}));
    // The tune carrier is switched off in the transmit chain, so the next
    // start does not send it on the first MOX.
    ASSERT_TRUE(calls.called("dsptx_set_postgen"));
    // The last argument is the generator's on switch, and 0 turns it off.
    EXPECT_EQ(calls.of("dsptx_set_postgen")[0].args.back(), 0);
}

TEST_F(RunControlTest, StopKeepsTheDeviceOpenWhileTheSdrThreadRuns)
{
    ASSERT_TRUE(start());
    calls.calls.clear();
    hooks.sdr_thread_stops = false;
    // Closing now would take the DSP channels and the device from under a thread that still uses
    // them. The stop reports false, and state goes on saying running and open, which matches what
    // is really open.
    EXPECT_FALSE(run_stop(calls, hooks, state));
    EXPECT_TRUE(state.running);
    EXPECT_TRUE(state.device_open);
    EXPECT_FALSE(calls.called("sdrio_close"));
    EXPECT_FALSE(calls.called("dsprx_close"));
}

TEST_F(RunControlTest, DiversityPhaseReachesTheMixerInRadians)
{
    // Set by hand instead of through a start: it lets the settings reach the mixer, and the second
    // half clears it to show that they are then not sent.
    state.device_open = true;
    run_diversity_settings(calls, state, {0.5, 90.0, 2});
    const auto sent = calls.of("dsprx_set_diversity");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_DOUBLE_EQ(sent[0].args[1], 0.5);
    // The pane gives degrees: 90 * pi / 180 is pi / 2.
    EXPECT_DOUBLE_EQ(sent[0].args[2], std::numbers::pi / 2);
    EXPECT_EQ(sent[0].args[3], 2);
    // The last argument is the on switch: 1 here, 0 once the DIV button turns diversity off.
    EXPECT_EQ(sent[0].args[4], 1);

    calls.calls.clear();
    state.device_open = false;
    run_diversity_settings(calls, state, {0.5, 180.0, 1});
    EXPECT_FALSE(calls.called("dsprx_set_diversity"));
}

TEST_F(RunControlTest, DivButtonStartsTheSecondStreamAtVfoA)
{
    state.device_open = true;
    const DiversityValues pane{0.25, 45.0, 1};
    run_diversity_button(calls, hooks, state, 7.05e6, pane);
    EXPECT_TRUE(diversity_on);
    // Channel 1 is tuned to VFO A's 7.05 MHz, since diversity combines two receptions of the same
    // frequency.
    EXPECT_EQ(calls.of("sdrio_set_rx_frequency")[0].args, (std::vector<double>{1, 7.05e6}));
    EXPECT_DOUBLE_EQ(calls.of("dsprx_set_diversity")[0].args[2], std::numbers::pi / 4);
    EXPECT_EQ(hooks.events.back(), "div_on");

    // The same call again acts as the second press: it flips diversity_on back and sends the mixer
    // a 0 as its last argument.
    run_diversity_button(calls, hooks, state, 7.05e6, pane);
    EXPECT_FALSE(diversity_on);
    EXPECT_EQ(calls.of("dsprx_set_diversity").back().args.back(), 0);
    EXPECT_EQ(hooks.events.back(), "div_off");
}

TEST_F(RunControlTest, DivButtonRefusedByTheDeviceChangesNothing)
{
    // The flag and the div_on hook must wait for the stream to start; otherwise the button would
    // show diversity on without a second stream behind it.
    calls.fail.insert("sdrio_start_rx_stream");
    run_diversity_button(calls, hooks, state, 7.05e6, {});
    EXPECT_FALSE(diversity_on);
    EXPECT_TRUE(hooks.events.empty());
}

// The second receiver is read into the SDR thread's buffers whenever
// diversity is on, also when it is not enabled for a DSP channel of its own.
TEST_F(RunControlTest, SecondReceiverBlockTooLargeForTheThreadKeepsDiversityOff)
{
    sdr_settings.Rx[1].RxEnabled = false;
    // Too large for the thread's buffers although this receiver is disabled, so the size check has
    // to go by diversity as well as by RxEnabled. It must refuse before the stream starts.
    sdr_settings.Rx[1].RxNumSamples = 65536;
    state.device_open = true;
    run_diversity_button(calls, hooks, state, 7.05e6, {});
    EXPECT_FALSE(diversity_on);
    EXPECT_FALSE(calls.called("sdrio_start_rx_stream"));
    EXPECT_TRUE(hooks.events.empty());

    diversity_on = true;  // left on from a run with other block sizes
    EXPECT_FALSE(start());
    EXPECT_TRUE(calls.calls.empty());
}

TEST_F(RunControlTest, Rx2ButtonEndsDiversityAndRetunesToVfoB)
{
    // Diversity and RX2 both use the stream of channel 1. The button therefore ends diversity,
    // stops the stream, retunes from VFO A's frequency to VFO B's 14.2 MHz and starts it again.
    diversity_on = true;
    run_rx2_button(calls, hooks, 14.2e6);
    EXPECT_FALSE(diversity_on);
    EXPECT_TRUE(rx2_on);
    EXPECT_EQ(calls.names(), (std::vector<std::string>{"sdrio_stop_rx_stream",
                                                       "sdrio_set_rx_frequency",
                                                       "sdrio_start_rx_stream"}));
    EXPECT_EQ(calls.of("sdrio_set_rx_frequency")[0].args, (std::vector<double>{1, 14.2e6}));
    // div_off is told before rx2_on, so the window is not shown both at once.
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"div_off", "rx2_on"}));
    run_rx2_button(calls, hooks, 14.2e6);
    EXPECT_FALSE(rx2_on);
}

}  // namespace
