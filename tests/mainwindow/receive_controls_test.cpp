// The receive-DSP switches, level sliders, VAC and REC: which operation each
// control reaches, on which channel, and when.
#include "recording_calls.h"

#include "core/settings.h"
#include "mainwindow/receive_controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// The settings structures are globals, so each test starts by clearing them; the recorder is new
// each time because gtest builds a fresh fixture object per test.
class ReceiveControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings_clear(sdr_settings);
        std::memset(&digio_options, 0, sizeof digio_options);
        // The receive and transmit block sizes differ, so a 512 in the recorded dsprx_vac_open
        // call would show that the wrong side's size was passed.
        sdr_settings.Rx[0].RxChannel = 0;
        sdr_settings.Rx[0].RxAudioSamples = 1024;
        sdr_settings.Tx[0].TxChannel = 0;
        sdr_settings.Tx[0].TxAudioSamples = 512;
    }

    RecordingCalls calls;
};

// Every switch: the operation its row names, with the new state, only while
// the device is open.
TEST_F(ReceiveControlsTest, EverySwitchReachesItsOperation)
{
    struct Case {
        const char *slot;
        const char *operation;
        bool attribute;
    };
    const Case cases[] = {
        {"NR_ButtonPressed", "dsprx_set_nr", true},       {"NR2_ButtonPressed", "dsprx_set_nr2", true},
        {"ANF_ButtonPressed", "dsprx_set_anf", true},     {"NB1_ButtonPressed", "dsprx_set_nb1", true},
        {"NB2_ButtonPressed", "dsprx_set_nb2", true},     {"SNB_ButtonPressed", "dsprx_set_snb", true},
        {"BIN_ButtonPressed", "dsprx_set_binaural", false}, {"MuteButtonPressed", "dsprx_set_mute", false},
    };
    std::set<std::string> covered;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        const ReceiveSwitchRow *row = receive_switch_row(c.slot);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->attribute, c.attribute);
        ReceiveSwitches s;
        calls.calls.clear();
        // A press while closed still flips the state from 0 to 1 but calls nothing. The next two
        // presses, while open, therefore give 0 and then 1, and the recorded arguments are channel
        // 0 with each of those states.
        EXPECT_EQ(receive_switch_press(*row, s, calls, false), 1);
        EXPECT_TRUE(calls.calls.empty());
        EXPECT_EQ(receive_switch_press(*row, s, calls, true), 0);
        EXPECT_EQ(receive_switch_press(*row, s, calls, true), 1);
        ASSERT_EQ(calls.names(), (std::vector<std::string>{c.operation, c.operation}));
        EXPECT_EQ(calls.calls[0].args, (std::vector<double>{0, 0}));
        EXPECT_EQ(calls.calls[1].args, (std::vector<double>{0, 1}));
        EXPECT_EQ(s.*row->member, 1);
        covered.insert(row->slot);
    }
    // A set drops repeated slots, so equal sizes mean the cases reach as many different rows as
    // the table holds; a row added to the table without a case here fails the test.
    EXPECT_EQ(covered.size(), std::size(receive_switch_rows));
    EXPECT_EQ(receive_switch_row("VAC_ButtonPressed"), nullptr);
}

TEST_F(ReceiveControlsTest, EverySliderStoresItsSettingAndReachesItsOperation)
{
    sdr_settings.Tx[0].TxChannel = 3;  // tells the transmit channel apart
    struct Case {
        const char *slot;
        int *setting;
        const char *operation;
        int channel;
        // True where the slider reaches its operation even while the device is closed, which holds
        // for the monitor gain alone.
        bool stopped_too;
    };
    const Case cases[] = {
        {"VolGainValueChanged", &sdr_settings.Volume, "dsprx_set_panel_gain", 0, false},
        {"MicGainValueChanged", &sdr_settings.MicGain, "dsptx_audio_gain", 3, false},
        {"MonGainValueChanged", &sdr_settings.MonGain, "dsptx_mon_gain", 3, true},
        {"RxVacGainValueChanged", &digio_options.AudioOutGain, "dsprx_vac_gain", 0, false},
        {"TxVacGainValueChanged", &digio_options.AudioInGain, "dsptx_vac_gain", 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        const LevelSliderRow *row = level_slider_row(c.slot);
        ASSERT_NE(row, nullptr);
        calls.calls.clear();
        // The setting is stored whether or not the device is open. Using 23 first and 71 second
        // shows that the second move stores its own value and does not pass on the first.
        level_slider_moved(*row, calls, false, 23);
        EXPECT_EQ(*c.setting, 23);
        EXPECT_EQ(calls.called(c.operation), c.stopped_too);
        calls.calls.clear();
        level_slider_moved(*row, calls, true, 71);
        EXPECT_EQ(*c.setting, 71);
        ASSERT_EQ(calls.names(), std::vector<std::string>{c.operation});
        EXPECT_EQ(calls.calls[0].args, (std::vector<double>{double(c.channel), 71}));
    }
    EXPECT_EQ(std::size(cases), std::size(level_slider_rows));
}

TEST_F(ReceiveControlsTest, VacLightsOnlyWhenEveryOpenSucceeded)
{
    struct Case {
        bool out_enabled, in_enabled;
        // Operations the recorder is told to fail. A failed call is still recorded, so it appears
        // in the expected list too.
        std::set<std::string> fail;
        int lit;
        std::vector<std::string> calls;
    };
    // Both opens come before either gain. With both sides enabled and the transmit open failing,
    // the receive side is closed again and no gain is sent; if the receive open fails, the
    // transmit side is not tried and there is nothing to close.
    const Case cases[] = {
        {false, false, {}, 0, {}},
        {true, false, {}, 1, {"dsprx_vac_open", "dsprx_vac_gain"}},
        {false, true, {}, 1, {"dsptx_vac_open", "dsptx_vac_gain"}},
        {true, true, {}, 1, {"dsprx_vac_open", "dsptx_vac_open", "dsprx_vac_gain", "dsptx_vac_gain"}},
        // The speaker side opened and the microphone side did not: closed again.
        {true, true, {"dsptx_vac_open"}, 0, {"dsprx_vac_open", "dsptx_vac_open", "dsprx_vac_close"}},
        {true, true, {"dsprx_vac_open"}, 0, {"dsprx_vac_open"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.out_enabled << c.in_enabled << c.fail.size());
        digio_options.AudioOutEnabled = c.out_enabled;
        digio_options.AudioInEnabled = c.in_enabled;
        digio_options.AudioOutGain = 40;
        digio_options.AudioInGain = 60;
        calls.calls.clear();
        calls.fail = c.fail;
        EXPECT_EQ(vac_pressed(calls, 0), c.lit);
        EXPECT_EQ(calls.names(), c.calls);
    }
    calls.fail.clear();
    // The recorder still holds the last case's calls here, whose receive open failed but kept its
    // arguments. The 1024 is the RxAudioSamples set in SetUp.
    EXPECT_EQ(calls.of("dsprx_vac_open").at(0).args, (std::vector<double>{0, 0, 1024, 0}));
    // Off closes both sides, whatever the options say now.
    digio_options.AudioOutEnabled = digio_options.AudioInEnabled = false;
    calls.calls.clear();
    EXPECT_EQ(vac_pressed(calls, 1), 0);
    EXPECT_EQ(calls.names(), (std::vector<std::string>{"dsprx_vac_close", "dsptx_vac_close"}));
}

TEST_F(ReceiveControlsTest, RecordStartsWhileOpenArmsWhileClosedAndAlwaysStops)
{
    EXPECT_EQ(record_pressed(calls, false, 0), 1);  // armed for the next start
    EXPECT_TRUE(calls.calls.empty());
    // Disarming sends the stop even though the device is closed and no start was ever sent.
    EXPECT_EQ(record_pressed(calls, false, 1), 0);
    EXPECT_EQ(calls.names(), std::vector<std::string>{"dsprx_record_stop"});
    calls.calls.clear();
    EXPECT_EQ(record_pressed(calls, true, 0), 1);
    EXPECT_EQ(record_pressed(calls, true, 1), 0);
    EXPECT_EQ(calls.names(), (std::vector<std::string>{"dsprx_record_start", "dsprx_record_stop"}));
    // The recorder now refuses the start, so the press returns 0 although the device is open and
    // the button was off.
    calls.fail = {"dsprx_record_start"};
    EXPECT_EQ(record_pressed(calls, true, 0), 0);  // a failed start stays off
}

}  // namespace
