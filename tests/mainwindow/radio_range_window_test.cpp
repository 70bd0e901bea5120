// Frequencies the radio cannot take, on the simulated Hermes radio: a band
// memory stored beyond it, and one the panel holds after the radio was
// changed, start the radio at the band's default with a word on the status
// line, and the close writes the default back; the wheel over VFO A's
// highest digit stops at the radio's edge and says why once.
#include "core/settings.h"
#include "core/settings_file.h"
#include "radio/drivers/hermes_frames.h"
#include "tests/mainwindow/radio_window_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cstring>
#include <functional>

namespace {

constexpr int kBoundMs = 20000;

class RadioRangeWindow : public RadioWindowTest {
protected:
    void make_running_radio(const std::function<void()> &edit = {})
    {
        make({}, edit);
        ASSERT_NO_FATAL_FAILURE(start_radio());
        window->resize(1500, 900);
    }
    // What the radio was last told to receive at.
    double radio_rx_hz() const { return double(radio->radio().register_value(HERMES_VFO_FREQ_RX1)); }
    // Powers off and closes the window as the operator does; what the close
    // wrote for the key.
    double saved_after_close(const char *key)
    {
        window->RunButtonPressed();
        EXPECT_TRUE(wait_until([&] { return !window->running(); }, kBoundMs));
        window->close();
        window.reset();
        return saved(key);
    }
    static double saved(const char *key)
    {
        return QSettings(settings_folder() + "orvex.ini", QSettings::IniFormat).value(key).toDouble();
    }
};

// A stored 99999999999 Hz made every power-on fail with "refused the receive
// settings" until the operator retuned by hand, and the close kept it.
TEST_F(RadioRangeWindow, AStoredFrequencyBeyondTheRadioStartsAtTheBandsDefaultAndIsNotWrittenBack)
{
    ASSERT_NO_FATAL_FAILURE(make_running_radio([] { sdr_settings.Band[0].RxFrequency = 99999999999.0; }));
    EXPECT_TRUE(shows("orvex.ini: [BAND1] RxFrequency=99999999999 is outside what this radio tunes (0 to "
                      "61440000 Hz); the band takes its default frequencies."))
        << window->status_text().toStdString();
    EXPECT_EQ(window->vfo_a_hz(), 1.9e6);
    ASSERT_NO_FATAL_FAILURE(power_on_until_running());
    EXPECT_TRUE(wait_until([&] { return radio_rx_hz() == 1.9e6; }, 5000)) << radio_rx_hz();
    EXPECT_FALSE(shows("Power-on failed")) << window->status_text().toStdString();
    EXPECT_EQ(saved_after_close("BAND1/RxFrequency"), 1.9e6);
}

// The radio chosen in the set-up changed since the load: the frequency the
// panel holds is beyond the new one, and the power-on starts at the band's
// default instead of failing.
TEST_F(RadioRangeWindow, AFrequencyBeyondANewlyChosenRadioGivesWayToTheBandsDefaultAtPowerOn)
{
    ASSERT_NO_FATAL_FAILURE(make_running_radio([] {
        std::strcpy(sdr_settings.DeviceName, "demo");  // tunes up to 7250 MHz
        sdr_settings.BandSelect = 10;                   // "6"
        sdr_settings.Band[10].RxFrequency = 5e9;
        sdr_settings.Band[10].TxFrequency = 5e9;
    }));
    EXPECT_FALSE(shows("orvex.ini")) << window->status_text().toStdString();
    EXPECT_EQ(window->vfo_a_hz(), 5e9);
    std::strcpy(sdr_settings.DeviceName, "hermes");
    ASSERT_NO_FATAL_FAILURE(power_on_until_running());
    EXPECT_TRUE(shows("Power-on: the radio \"hermes\" cannot tune 5000 MHz (it tunes 0 to 61.44 MHz); the "
                      "6 band starts at its default, 52 MHz"))
        << window->status_text().toStdString();
    EXPECT_EQ(window->vfo_a_hz(), 52e6);
    EXPECT_TRUE(wait_until([&] { return radio_rx_hz() == 52e6; }, 5000)) << radio_rx_hz();
    EXPECT_EQ(saved_after_close("BAND11/TxFrequency"), 52e6);
    EXPECT_EQ(saved("BAND11/RxFrequency"), 52e6);
}

// The wheel over VFO A's highest digit took the radio from 410.2 MHz to
// 4410.2 MHz: shown and reported as set, never sent, no word in the window.
// Here the 10 MHz digit walks a Hermes radio up to its edge.
TEST_F(RadioRangeWindow, TheWheelStopsAtTheRadiosEdgeAndSaysWhyOnce)
{
    ASSERT_NO_FATAL_FAILURE(make_running_radio());
    ASSERT_NO_FATAL_FAILURE(power_on_until_running());
    const QString stays = QStringLiteral("VFO A stays at 51.90000 MHz: the radio \"hermes\" tunes 0 to 61.44 MHz");
    LogCapture log;
    for (int notch = 0; notch < 6; ++notch)
        window->wheel_over_vfo_a_digit(2, 1);
    EXPECT_EQ(window->vfo_a_hz(), 51.9e6);
    EXPECT_TRUE(wait_until([&] { return radio_rx_hz() == 51.9e6; }, 5000)) << radio_rx_hz();
    EXPECT_TRUE(shows(stays)) << window->status_text().toStdString();
    EXPECT_EQ(log.count(stays), 1) << "told at every notch against the edge";
    // A step back is taken, and the word goes with it.
    window->wheel_over_vfo_a_digit(2, -1);
    EXPECT_EQ(window->vfo_a_hz(), 41.9e6);
    EXPECT_FALSE(shows(QStringLiteral("VFO A stays"))) << window->status_text().toStdString();
    EXPECT_TRUE(window->running());
}

}  // namespace
