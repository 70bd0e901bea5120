/*
 * Plays a simulated radio through the real window and measures the sound from the recording in
 * speaker.raw. A test calls start_station first, since start_radio builds the window after the
 * settings are saved and waits on a radio that must already exist. The measuring methods read the
 * whole recording again on each call, so their results grow while the radio streams.
 */
#include "tests/mainwindow/speaker_radio_fixture.h"

#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/device_closer.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/dsp/signal_measure.h"
#include "tests/mainwindow/receive_station.h"
#include "tests/support/wait_until.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSamplesPerFrame = 72;  // per receiver in one radio datagram

}  // namespace

void SpeakerWindow::press(const char *button)
{
    auto *b = findChild<QPushButton *>(button);
    // A missing button ends only this method; the caller carries on after the failure.
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

void SpeakerRadioTest::start_station(hermes_sim::Options options, int volume)
{
    ensure_application();
    write_receive_station(kCarrierHz);
    sdr_settings.Volume = volume;
    settings_save("orvex.ini", sdr_settings);
    // Scales the speed the test chose instead of replacing it.
    options.speed *= LoopbackRadio::result_test_speed();
    radio = std::make_unique<LoopbackRadio>(options);
    std::string error;
    ASSERT_TRUE(radio->start(&error)) << error;
}

void SpeakerRadioTest::TearDown()
{
    if (window && window->radio_running()) {
        window->press("RunButton");
        // The result is ignored, so a radio that keeps streaming delays teardown by at most
        // kBoundMs.
        wait_until([&] { return !(*radio)->streaming(); }, kBoundMs);
    }
    // The window goes before the radio it talks to, and the radio stays until the closer has
    // finished.
    window.reset();
    EXPECT_TRUE(DeviceCloser::instance().wait(60000));
    radio.reset();
}

std::vector<double> SpeakerRadioTest::played() const
{
    const std::vector<float> frames = floats_of(home.read("speaker.raw"));
    std::vector<double> left;
    // Samples alternate left and right; a last left sample without its partner is dropped, so 5
    // floats give 2 values.
    for (size_t k = 0; 2 * k + 1 < frames.size(); ++k)
        left.push_back(frames[2 * k]);
    return left;
}

std::vector<double> SpeakerRadioTest::next_seconds(double seconds)
{
    const size_t from = played().size();
    const auto frames = static_cast<size_t>(seconds * kAudioRate);
    // A frame is two 4-byte floats: half a second is 24000 frames, or 192000 more bytes.
    wait_until([&] { return home.read("speaker.raw").size() / 8 >= static_cast<qsizetype>(from + frames); },
               kBoundMs);
    const std::vector<double> all = played();
    // After a timeout this returns what did arrive, possibly nothing.
    return std::vector<double>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
}

void SpeakerRadioTest::let_the_radio_send(double seconds)
{
    const uint64_t from = (*radio)->frames_sent();
    // Rounds down: one second at 48000 Hz is 666 datagrams.
    const auto frames = static_cast<uint64_t>(seconds * (*radio)->rate() / kSamplesPerFrame);
    ASSERT_TRUE(wait_until([&] { return (*radio)->frames_sent() - from >= frames; }, kBoundMs));
}

void SpeakerRadioTest::expect_nothing_at(double level) const
{
    const std::vector<double> all = played();
    size_t non_finite = 0, loud = 0;
    double peak = 0.0;
    for (const double x : all) {
        non_finite += std::isfinite(x) ? 0 : 1;
        loud += std::isfinite(x) && std::abs(x) >= level ? 1 : 0;
        // Non-finite samples count as 0 here, so the printed peak stays a number.
        peak = std::max(peak, std::isfinite(x) ? std::abs(x) : 0.0);
    }
    std::printf("the peak of all %zu frames played was %.3f; %zu of them not finite, %zu at %.2f of full scale "
                "or above\n", all.size(), peak, non_finite, loud, level);
    EXPECT_EQ(non_finite, 0u);
    EXPECT_EQ(loud, 0u);
}

void SpeakerRadioTest::start_radio()
{
    window = std::make_unique<SpeakerWindow>();
    window->show();
    window->press("RunButton");
    ASSERT_TRUE(wait_until([&] { return (*radio)->streaming() && window->radio_running(); }, kBoundMs));
}
