// Receive/transmit switching, MOX and the tune carrier: the device and DSP
// calls in order, the looks shown, and what every way out of tune undoes.
#include "recording_calls.h"

#include "core/settings.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/txrx_switch.h"

#include <gtest/gtest.h>

namespace {

// Turns every hook call into one string in a single list, with the flag folded into the name
// (mox_shown(true) becomes "mox_on"), so a test can compare the looks and their order with a plain
// vector of strings. Device and DSP calls go to RecordingCalls instead, so the order between a
// look and a call isn't recorded.
class RecordingLooks final : public TxRxHooks {
public:
    std::vector<std::string> events;
    void keyer_cleared() override { events.push_back("keyer_cleared"); }
    void mox_shown(bool on) override { events.push_back(on ? "mox_on" : "mox_off"); }
    void tune_shown(bool on) override { events.push_back(on ? "tune_on" : "tune_off"); }
    void transmitter_keyed(bool keyed) override { events.push_back(keyed ? "tx_red" : "tx_green"); }
    void tx_display(bool on) override { events.push_back(on ? "tx_display" : "rx_display"); }
};

class TxRxTest : public ::testing::Test {
protected:
    // Settings, receiving and tune_on are globals that outlive a test, so each test starts by
    // putting them into one known state: receiver 0 and the transmitter enabled on channel 0,
    // receiver 1 off, USB, device open.
    void SetUp() override
    {
        // Has to come first: clearing after the assignments below would wipe them.
        settings_clear(sdr_settings);
        sdr_settings.Rx[0].RxEnabled = true;
        sdr_settings.Rx[0].RxChannel = 0;
        sdr_settings.Rx[1].RxEnabled = false;
        sdr_settings.Rx[1].RxChannel = 1;
        sdr_settings.Tx[0].TxEnabled = true;
        sdr_settings.Tx[0].TxChannel = 0;
        // The drive (37) and the microphone gain (55) differ, so a mix-up of the two settings
        // shows in the recorded arguments.
        sdr_settings.Tx[0].TxGain = 37;
        sdr_settings.MicGain = 55;
        sdr_settings.ModeSelect = MODE_USB;
        receiving = true;
        tune_on = 0;
        state.device_open = true;
    }
    void TearDown() override
    {
        receiving = true;
        tune_on = 0;
    }

    // gtest builds a new fixture for each test, so these start empty; within one test they
    // accumulate, hence the clear() calls between steps.
    RecordingCalls calls;
    RecordingLooks looks;
    TxRxState state;
};

TEST_F(TxRxTest, TransmitMutesAndStopsReceiveThenKeysTheDeviceAtTheDrive)
{
    txrx_mox_pressed(calls, looks, state);
    EXPECT_EQ(state.mox_on, 1);
    EXPECT_FALSE(receiving);
    // Compared as a whole list, so an extra or reordered call fails too. Receive is muted and
    // stopped before the transmit side starts, and the drive comes last.
    const std::vector<std::string> expected = {"dsprx_set_mute", "dsprx_stop", "dsptx_start",
                                               "sdrio_set_channel_mode", "dsptx_audio_gain",
                                               "sdrio_set_tx_gain"};
    EXPECT_EQ(calls.names(), expected);
    EXPECT_EQ(calls.of("dsprx_set_mute")[0].args, (std::vector<double>{0, 1}));
    EXPECT_EQ(calls.of("sdrio_set_channel_mode")[0].args, (std::vector<double>{0, 1}));
    EXPECT_EQ(calls.of("dsptx_audio_gain")[0].args, (std::vector<double>{0, 55}));
    EXPECT_EQ(calls.of("sdrio_set_tx_gain")[0].args, (std::vector<double>{0, 37}));
    EXPECT_EQ(looks.events, (std::vector<std::string>{"keyer_cleared", "mox_on", "tx_red", "tx_display"}));

    // Without clearing, the second press would be compared together with the calls of the first.
    calls.calls.clear();
    looks.events.clear();
    txrx_mox_pressed(calls, looks, state);
    EXPECT_EQ(state.mox_on, 0);
    EXPECT_TRUE(receiving);
    const std::vector<std::string> back = {"dsprx_set_mute", "dsptx_stop", "dsprx_start",
                                           "sdrio_set_channel_mode", "sdrio_set_tx_gain"};
    EXPECT_EQ(calls.names(), back);
    EXPECT_EQ(calls.of("sdrio_set_channel_mode")[0].args, (std::vector<double>{0, 0}));
    // The drive goes back to 0 on receive although the TxGain setting still holds 37.
    EXPECT_EQ(calls.of("sdrio_set_tx_gain")[0].args, (std::vector<double>{0, 0}));
    // The keyer is cleared at both ends: as the first look when going to transmit, as the last
    // when coming back.
    EXPECT_EQ(looks.events.back(), "keyer_cleared");
}

// Receive comes back as the operator left it: a muted receiver stays muted.
TEST_F(TxRxTest, ReturnToReceiveRestoresTheOperatorsMute)
{
    for (int mute : {0, 1}) {
        state.mute_on = mute;
        txrx_switch(calls, looks, state, 1);
        // Going to transmit records a mute of its own; dropping it makes at(0) below the mute set
        // by the return, {0, 0} or {0, 1}.
        calls.calls.clear();
        txrx_switch(calls, looks, state, 0);
        EXPECT_EQ(calls.of("dsprx_set_mute").at(0).args, (std::vector<double>{0, double(mute)}));
    }
}

TEST_F(TxRxTest, TransmitDisabledMutesAndStopsReceiveButKeepsReceiving)
{
    sdr_settings.Tx[0].TxEnabled = false;
    txrx_mox_pressed(calls, looks, state);
    EXPECT_EQ(state.mox_on, 1);
    EXPECT_TRUE(receiving);
    EXPECT_EQ(calls.names(), (std::vector<std::string>{"dsprx_set_mute", "dsprx_stop"}));
    txrx_mox_pressed(calls, looks, state);
    EXPECT_EQ(state.mox_on, 0);
    EXPECT_TRUE(calls.called("dsprx_start"));
    // The calls weren't cleared between the presses, so this covers both: the transmitter was
    // neither started nor stopped.
    EXPECT_FALSE(calls.called("dsptx_stop"));
}

TEST_F(TxRxTest, ClosedDeviceOrUnknownModeDoesNothing)
{
    state.device_open = false;
    txrx_mox_pressed(calls, looks, state);
    txrx_tune_pressed(calls, looks, state);
    // Reopened so that the modes 2 and -1 are turned down for their value, not for a closed
    // device.
    state.device_open = true;
    txrx_switch(calls, looks, state, 2);
    txrx_switch(calls, looks, state, -1);
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_TRUE(looks.events.empty());
    EXPECT_EQ(state.mox_on, 0);
    EXPECT_EQ(tune_on, 0);
    EXPECT_TRUE(receiving);
}

// The carrier at the mode's offset from the table, sent through the
// sideband of a CW mode's side, and the CW mode restored afterwards.
TEST_F(TxRxTest, TuneSendsTheCarrierAtTheModesOffset)
{
    struct Case {
        int mode;
        double offset;
        // Tested with >= 0, so a mode numbered 0 would still count as a change.
        int tx_mode_while_tuning;  // -1: unchanged
    };
    for (const Case c : {Case{MODE_USB, 1000, -1}, Case{MODE_CWL, -1000, MODE_LSB},
                         Case{MODE_CWH, 1000, MODE_USB}, Case{MODE_AM, 0, -1}, Case{MODE_FM, 0, -1}}) {
        SCOPED_TRACE(c.mode);
        sdr_settings.ModeSelect = c.mode;
        calls.calls.clear();
        txrx_tune_pressed(calls, looks, state);
        EXPECT_EQ(tune_on, 1);
        EXPECT_EQ(state.mox_on, 1);
        EXPECT_FALSE(receiving);
        // The offset is passed twice, at indexes 4 and 5, and the last argument switches the
        // carrier: 1 here, 0 when tune ends. For MODE_CWL both offsets are -1000.
        EXPECT_EQ(calls.of("dsptx_set_postgen").at(0).args,
                  (std::vector<double>{0, 0, 1, 1, c.offset, c.offset, 1}));
        if (c.tx_mode_while_tuning >= 0) {
            EXPECT_EQ(calls.of("dsptx_set_mode").at(0).args[1], c.tx_mode_while_tuning);
        } else {
            EXPECT_FALSE(calls.called("dsptx_set_mode"));
        }
        // The carrier must be set up before the device is switched to transmit.
        EXPECT_LT(calls.index_of("dsptx_set_postgen"), calls.index_of("sdrio_set_channel_mode"));

        calls.calls.clear();
        txrx_tune_pressed(calls, looks, state);
        EXPECT_EQ(tune_on, 0);
        EXPECT_TRUE(receiving);
        // Exactly one call: the carrier is switched off once and not set again.
        EXPECT_EQ(calls.of("dsptx_set_postgen").size(), 1u);
        EXPECT_EQ(calls.of("dsptx_set_postgen")[0].args.back(), 0);
        if (c.tx_mode_while_tuning >= 0) {
            EXPECT_EQ(calls.of("dsptx_set_mode").at(0).args[1], c.mode);
        }
    }
}

// The carrier goes out in the transmitter's mode: VFO B's in split, VFO A's
// otherwise; tune off restores that mode.
TEST_F(TxRxTest, TuneTakesTheModeOfTheTransmitVfo)
{
    sdr_settings.ModeSelect = MODE_USB;    // VFO A
    sdr_settings.Tx[0].TxMode = MODE_CWL;  // VFO B
    // Split takes VFO B's MODE_CWL, so -1000 and a change of sideband; without split VFO A's
    // MODE_USB gives 1000 and leaves the transmit mode alone.
    for (const auto &[split, offset] : {std::pair{true, -1000.0}, std::pair{false, 1000.0}}) {
        SCOPED_TRACE(split);
        sdr_settings.SplitVfo = split;
        calls.calls.clear();
        txrx_tune_pressed(calls, looks, state);
        EXPECT_EQ(calls.of("dsptx_set_postgen").at(0).args[4], offset);
        EXPECT_EQ(calls.called("dsptx_set_mode"), split);
        calls.calls.clear();
        txrx_tune_pressed(calls, looks, state);
        if (split) {
            EXPECT_EQ(calls.of("dsptx_set_mode").at(0).args[1], MODE_CWL);
        } else {
            EXPECT_FALSE(calls.called("dsptx_set_mode"));
        }
    }
}

// MOX or the CAT server ending a tune also ends the carrier and restores
// the CW mode, so the next MOX sends the operator's signal, not a carrier.
TEST_F(TxRxTest, LeavingTuneByMoxOrCatEndsTheCarrier)
{
    sdr_settings.ModeSelect = MODE_CWL;
    for (bool by_mox : {true, false}) {
        // Tune also sets mox_on, which is why the MOX press below leads back to receive.
        txrx_tune_pressed(calls, looks, state);
        ASSERT_EQ(tune_on, 1);
        calls.calls.clear();
        looks.events.clear();
        if (by_mox)
            txrx_mox_pressed(calls, looks, state);
        else
            txrx_switch(calls, looks, state, 0);
        EXPECT_EQ(tune_on, 0);
        EXPECT_TRUE(receiving);
        ASSERT_TRUE(calls.called("dsptx_set_postgen"));
        EXPECT_EQ(calls.of("dsptx_set_postgen")[0].args.back(), 0);
        EXPECT_EQ(calls.of("dsptx_set_mode").at(0).args[1], MODE_CWL);
        EXPECT_NE(std::find(looks.events.begin(), looks.events.end(), "tune_off"), looks.events.end());

        calls.calls.clear();
        txrx_mox_pressed(calls, looks, state);
        EXPECT_FALSE(calls.called("dsptx_set_postgen"));
        // Back to receive, so the next round of the loop starts its tune from there.
        txrx_mox_pressed(calls, looks, state);
    }
}

TEST_F(TxRxTest, TuneWithTransmitDisabledOnlyLightsAndReturnsToReceive)
{
    sdr_settings.Tx[0].TxEnabled = false;
    txrx_tune_pressed(calls, looks, state);
    EXPECT_EQ(tune_on, 1);
    // Unlike MOX with transmit disabled, tune leaves mox_on at 0 and makes no device or DSP call.
    EXPECT_EQ(state.mox_on, 0);
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_EQ(looks.events, (std::vector<std::string>{"tune_on"}));
    txrx_tune_pressed(calls, looks, state);
    EXPECT_EQ(tune_on, 0);
    EXPECT_TRUE(receiving);
    EXPECT_FALSE(calls.called("dsptx_set_postgen"));
    // The second press still goes through the return to receive, though the first never stopped
    // it.
    EXPECT_TRUE(calls.called("dsprx_start"));
}

}  // namespace
