// Power-on from the front panel against the simulated Hermes radio on
// loopback, or with no radio there: the open runs off the GUI thread, so the
// press returns at once and the window keeps turning; what went wrong is
// said on the status line in words the operator can act on, and the next
// press clears it. A damaged stream shows its lost frames while they grow,
// and a stream another host takes shows its stops.
#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/device_closer.h"
#include "radio/drivers/hermes.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/mainwindow/radio_window_fixture.h"
#include "tests/mainwindow/status_window.h"
#include "tests/peers/hermes_sim/forger.h"
#include "tests/support/hermes_discovery.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr int kBoundMs = 20000;
// The press must hand the window back this soon; discovery with no radio
// takes its rounds (about 2 s) on the closer's thread instead.
constexpr qint64 kPressMs = 100;

const QString kFailed = QStringLiteral("Power-on failed: ");

class PowerOnMessages : public RadioWindowTest {
protected:
    // The press, timed on the GUI thread.
    qint64 press()
    {
        QElapsedTimer timer;
        timer.start();
        window->RunButtonPressed();
        return timer.elapsed();
    }
    ::testing::AssertionResult comes(const QString &text, int ms = kBoundMs)
    {
        if (wait_until([&] { return shows(text); }, ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the status line shows \"" << window->status_text().toStdString()
                                             << "\", not \"" << text.toStdString() << "\"";
    }
};

// The event loop's longest pause while a condition comes, from a 10 ms timer.
qint64 longest_pause_until(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer since;
    since.start();
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, since.restart());
    });
    tick.start(10);
    wait_until(condition, ms);
    return std::max(longest, since.elapsed());
}

TEST_F(PowerOnMessages, NoRadioReturnsAtOnceSaysWhereItAskedAndTheNextPressClearsIt)
{
    make();
    const qint64 press_ms = press();
    std::printf("power-on with no radio: the press held the GUI thread %lld ms\n", static_cast<long long>(press_ms));
    EXPECT_LT(press_ms, kPressMs);
    EXPECT_TRUE(window->starting());
    EXPECT_TRUE(shows(QStringLiteral("Power-on: opening the radio \"hermes\"")));
    const qint64 pause_ms = longest_pause_until([&] { return !window->starting(); }, kBoundMs);
    std::printf("while discovery ran, the event loop's longest pause was %lld ms\n",
                static_cast<long long>(pause_ms));
    EXPECT_LT(pause_ms, 1000) << "the window was held for most of the discovery";
    EXPECT_TRUE(comes(kFailed + "No Hermes radio answered at 127.0.0.2"));
    EXPECT_FALSE(window->running());

    // The radio is switched on: the next press clears the message at once
    // and the radio runs.
    ASSERT_NO_FATAL_FAILURE(start_radio());
    press();
    EXPECT_FALSE(shows(kFailed)) << window->status_text().toStdString();
    ASSERT_TRUE(wait_until([&] { return window->running(); }, kBoundMs)) << window->status_text().toStdString();
    EXPECT_FALSE(shows(kFailed));
}

TEST_F(PowerOnMessages, BusyRadioIsNamedAndEachPressClearsTheLastMessage)
{
    hermes_sim::Options busy;
    busy.reply_type = 0x03;
    make(busy);
    ASSERT_NO_FATAL_FAILURE(start_radio());
    const QString in_use = kFailed + "The radio at 127.0.0.2 is in use by another program";
    press();
    EXPECT_TRUE(comes(in_use));
    EXPECT_FALSE(window->running());
    press();
    EXPECT_FALSE(shows(in_use));
    EXPECT_TRUE(comes(in_use));
    EXPECT_EQ((*radio)->starts(), 0);
}

TEST_F(PowerOnMessages, RadioLostLineGoesWithTheNextPress)
{
    make();
    ASSERT_NO_FATAL_FAILURE(start_radio());
    ASSERT_NO_FATAL_FAILURE(power_on_until_running());
    (*radio)->set_fault(hermes_sim::Fault::Silence);
    const QString lost = QStringLiteral("Radio lost:");
    ASSERT_TRUE(comes(lost, 30000));
    EXPECT_FALSE(window->running());
    (*radio)->set_fault(hermes_sim::Fault::None);
    press();
    EXPECT_FALSE(shows(lost)) << window->status_text().toStdString();
    ASSERT_TRUE(wait_until([&] { return window->running(); }, kBoundMs)) << window->status_text().toStdString();
    EXPECT_FALSE(shows(lost));
}

TEST_F(PowerOnMessages, LostFramesShowWhileTheyGrowAndGoWhenTheStreamIsWhole)
{
    make();
    ASSERT_NO_FATAL_FAILURE(start_radio());
    ASSERT_NO_FATAL_FAILURE(power_on_until_running());
    const QString damaged = QStringLiteral("Radio stream damaged: ");
    EXPECT_FALSE(shows(damaged));
    (*radio)->set_fault(hermes_sim::Fault::Gap, 5);
    EXPECT_TRUE(comes(damaged, 5000));
    EXPECT_TRUE(comes(QStringLiteral(" frames lost in the last second ("), 5000));
    (*radio)->set_fault(hermes_sim::Fault::None);
    EXPECT_TRUE(wait_until([&] { return !shows(damaged); }, 5000)) << window->status_text().toStdString();
    EXPECT_TRUE(window->running());
}

// Another sender on the radio's address and port forges frames numbered at
// random: the window tells them as a damaged stream, left out, never as
// thousands of lost frames, and the word goes when the forging stops.
TEST_F(PowerOnMessages, FramesForgedWithTheRadiosAddressAreToldAsLeftOutNotAsLost)
{
    make();
    ASSERT_NO_FATAL_FAILURE(start_radio());
    ASSERT_NO_FATAL_FAILURE(power_on_until_running());
    hermes_sim::Forger forger;
    std::string error;
    ASSERT_TRUE(forger.start(LoopbackRadio::kAddress, 1024, (*radio)->host(), 500, &error)) << error;
    const QString left_out = QStringLiteral(" left out in the last second as not in its sequence (");
    EXPECT_TRUE(comes(left_out, 5000));
    EXPECT_TRUE(shows(QStringLiteral("another sender may use the radio's address")));
    // Watched for two status periods: no lost frame is made up of the numbers.
    EXPECT_FALSE(wait_until([&] { return shows(QStringLiteral(" frames lost in the last second")); }, 2500))
        << window->status_text().toStdString();
    forger.stop();
    EXPECT_TRUE(wait_until([&] { return !shows(left_out); }, 5000)) << window->status_text().toStdString();
    EXPECT_TRUE(window->running());
}

// The radio's temperature is shown while it runs and gone with the power:
// a radio that is off has none.
TEST_F(PowerOnMessages, TheTemperatureGoesWithThePower)
{
    make();
    EXPECT_TRUE(comes(QStringLiteral(" : Temp --.--C "), 3000));  // no radio yet
    ASSERT_NO_FATAL_FAILURE(start_radio());
    ASSERT_NO_FATAL_FAILURE(power_on_until_running());
    const QRegularExpression reading(QStringLiteral(" : Temp +[0-9]+\\.[0-9][0-9]C "));
    ASSERT_TRUE(wait_until([&] { return window->status_text().contains(reading); }, kBoundMs))
        << window->status_text().toStdString();
    press();
    EXPECT_FALSE(window->running());
    EXPECT_TRUE(shows(QStringLiteral(" : Temp --.--C "))) << window->status_text().toStdString();
    // Nor does the next second bring the last reading back.
    QTest::qWait(1500);
    EXPECT_TRUE(shows(QStringLiteral(" : Temp --.--C "))) << window->status_text().toStdString();
}

// A second host on the radio (another program; here a second Hermes device
// of this process, as a second console would be) takes the stream. A radio
// that streams answers discovery busy, so a host that looks for it then
// passes it over; one that found it idle before (both opened at once) can
// still send START. The radio streams to the host that sent START last, so
// the two take it from each other: the window says so with the stops and
// STARTs counted, keeps running, and the word goes once the other host has
// left.
TEST_F(PowerOnMessages, AStreamTakenByAnotherHostIsToldWithItsStopsAndRetries)
{
    make();
    ASSERT_NO_FATAL_FAILURE(start_radio());
    HermesDevice other(hermes_discovery::kRadio);
    ASSERT_EQ(other.open(0, "type=hermes"), 0) << other.open_error();
    ASSERT_NO_FATAL_FAILURE(power_on_until_running());
    {
        HermesDevice late(hermes_discovery::kRadio);
        EXPECT_NE(late.open(0, "type=hermes"), 0);
        EXPECT_EQ(late.open_error(), "The radio at 127.0.0.2 is in use by another program");
    }
    const QString stopped = QStringLiteral("Radio stream stopped ");
    EXPECT_FALSE(shows(stopped));
    const int starts = (*radio)->starts();
    ASSERT_EQ(other.set_rx_sample_rate(0, sdr_settings.Rx[0].RxSampleRate), 0);
    ASSERT_EQ(other.start_rx_stream(0, kSdrioMaxSamples), 0);
    EXPECT_TRUE(comes(stopped, kBoundMs));
    // Each host sent START again at least once and got the stream back.
    EXPECT_TRUE(wait_until([&] { return other.statistics().start_retries >= 1 && (*radio)->starts() >= starts + 3; },
                           kBoundMs))
        << (*radio)->starts() - starts << " STARTs since the window's, the other host's retries: "
        << other.statistics().start_retries;
    EXPECT_TRUE(comes(QStringLiteral(" since power-on, START sent again ")));
    EXPECT_TRUE(shows(QStringLiteral("another program may have taken the radio's stream")));
    EXPECT_TRUE(window->running());
    EXPECT_EQ(other.close(), 0);
    EXPECT_TRUE(wait_until([&] { return !shows(stopped); }, kBoundMs)) << window->status_text().toStdString();
    EXPECT_TRUE(window->running());
    EXPECT_FALSE(shows(QStringLiteral("Radio lost")));
}

// The antenna boxes show the settings' names, by default another family's
// "[RX1] RxSampleRate=12345" was taken as it was: the radio, which has no
// such rate, streamed at 48 kHz while the program took it for 12345 Hz (its
// 1 kHz tone played at 257 Hz), and nothing said so.
TEST_F(PowerOnMessages, ARateTheRadioCannotUseIsToldAtStartAndTheRadioStreamsAtTheDefault)
{
    make({}, [] { sdr_settings.Rx[0].RxSampleRate = 12345; });
    EXPECT_TRUE(shows("orvex.ini: [RX1] RxSampleRate=12345 is not a rate this radio can use (it takes 48000, "
                      "96000, 192000 or 384000); using 192000."))
        << window->status_text().toStdString();
    ASSERT_NO_FATAL_FAILURE(start_radio());
    ASSERT_NO_FATAL_FAILURE(power_on_until_running());
    EXPECT_TRUE(wait_until([&] { return (*radio)->rate() == 192000; }, 5000)) << (*radio)->rate();
    EXPECT_EQ(sdr_settings.Rx[0].RxSampleRate, 192000);
}

// ("RX-1,RX-2,RX-3,RX-4", "TX-1,TX-2"): on a Hermes radio each selects the
// antenna at its place, so power-on with the defaults refuses nothing and
// the radio gets ANT1's bits; RX-3 is ANT3 and RX-4 the receive-only EXT1.
TEST_F(PowerOnMessages, DefaultAntennaNamesSelectTheRadiosAntennasByTheirPlace)
{
    make();
    ASSERT_NO_FATAL_FAILURE(start_radio());
    ASSERT_NO_FATAL_FAILURE(power_on_until_running());
    auto *box = window->findChild<QComboBox *>("VfoAAntenna");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("RX-1"));
    const QString refused = QStringLiteral("The radio refused");
    EXPECT_FALSE(shows(refused)) << window->status_text().toStdString();
    ASSERT_TRUE((*radio)->register_seen(0x00));
    EXPECT_EQ((*radio)->front_end().relay, 0);
    EXPECT_EQ((*radio)->front_end().rx_input, 0);

    box->setCurrentIndex(2);
    EXPECT_TRUE(wait_until([&] { return (*radio)->front_end().relay == 2; }, 5000)) << "RX-3 is not ANT3";
    box->setCurrentIndex(3);
    EXPECT_TRUE(wait_until([&] { return (*radio)->front_end().rx_input == 1; }, 5000)) << "RX-4 is not EXT1";
    EXPECT_FALSE(shows(refused)) << window->status_text().toStdString();
}

// An antenna the radio refuses is named on the status line, at power-on
// (the band's antenna) and from the box, and goes once one is taken.
TEST_F(PowerOnMessages, ARefusedAntennaIsToldOnTheStatusLineUntilOneIsTaken)
{
    make({}, [] {
        std::strcpy(sdr_settings.RxAntennaNames, "ANT1,ANT2,ANT3,EXT1,EXT2,XVTR,Beyond");
        sdr_settings.Band[sdr_settings.BandSelect].RxAntenna = 6;
    });
    ASSERT_NO_FATAL_FAILURE(start_radio());
    ASSERT_NO_FATAL_FAILURE(power_on_until_running());
    const QString refused = QStringLiteral("The radio refused the receive antenna \"Beyond\" (RxAntennaNames");
    EXPECT_TRUE(comes(refused));
    auto *box = window->findChild<QComboBox *>("VfoAAntenna");
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(1);
    EXPECT_FALSE(shows(refused)) << window->status_text().toStdString();
    EXPECT_TRUE(wait_until([&] { return (*radio)->front_end().relay == 1; }, 5000));
    box->setCurrentIndex(6);
    EXPECT_TRUE(shows(refused)) << window->status_text().toStdString();
    EXPECT_EQ((*radio)->front_end().relay, 1) << "a refused antenna moved the relay";
    EXPECT_TRUE(window->running());
}

}  // namespace
