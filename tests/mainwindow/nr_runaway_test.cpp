// The noise stages on the simulated Hermes radio with a speaker, its tone at
// -25 dBFS. RX1's ANR gain 1 and leakage 1000 (inside what the NB dialog
// takes) make NR run away: the dialog's defaults bring the radio's tone back
// at its level, with NR switched off and on or left on. NR, ANF and NR2
// clicked fast for rounds never play at full scale, and ANF afterwards
// notches the tone as at a fresh start.
// The speaker never plays a non-finite or full-scale sample on the way.
#include "mainwindow/device_closer.h"
#include "mainwindow/main_window.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/dsp/signal_measure.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/mainwindow/receive_station.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double kAudioRate = 48000.0;
constexpr double kToneOffsetHz = 1000.0;
constexpr double kCarrierHz = 7.1e6;
constexpr int kSamplesPerFrame = 72;  // per receiver in one radio datagram
constexpr int kBoundMs = 30000;
// The tone plays well below full scale (about -7 dBFS at this volume); a
// filter that ran away and reached the speaker plays at full scale.
constexpr double kBelowFullScale = 0.9;
constexpr double kClickApartSeconds = 0.1;
constexpr int kClickRounds = 15;

double db(double amplitude) { return 20.0 * std::log10(amplitude + 1e-12); }

class RunningWindow : public MainWindow {
public:
    bool radio_running() const { return run_state.running; }
    void press(const char *button)
    {
        auto *b = findChild<QPushButton *>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

class NrRunawayInTheWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensure_application();
        write_receive_station(kCarrierHz);

        hermes_sim::Options options;
        options.tone_offset_hz[0] = kToneOffsetHz;
        options.amplitude = 0.056;
        options.speed *= LoopbackRadio::result_test_speed();
        radio = std::make_unique<LoopbackRadio>(options);
        std::string error;
        ASSERT_TRUE(radio->start(&error)) << error;
    }
    void TearDown() override
    {
        if (window && window->radio_running()) {
            window->press("RunButton");
            wait_until([&] { return !(*radio)->streaming(); }, kBoundMs);
        }
        window.reset();
        EXPECT_TRUE(DeviceCloser::instance().wait(60000));
        radio.reset();
    }

    // The left channel of what the speaker played (its silence left out).
    std::vector<double> played() const
    {
        const std::vector<float> frames = floats_of(home.read("speaker.raw"));
        std::vector<double> left;
        for (size_t k = 0; 2 * k + 1 < frames.size(); ++k)
            left.push_back(frames[2 * k]);
        return left;
    }
    // Waits until `seconds` more of sound have played and returns them.
    std::vector<double> next_seconds(double seconds)
    {
        const size_t from = played().size();
        const auto frames = static_cast<size_t>(seconds * kAudioRate);
        wait_until([&] { return home.read("speaker.raw").size() / 8 >= static_cast<qsizetype>(from + frames); },
                   kBoundMs);
        const std::vector<double> all = played();
        return std::vector<double>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
    }
    // Waits while the radio sends `seconds` of its stream at the rate the
    // program set, whatever plays.
    void let_the_radio_send(double seconds)
    {
        const uint64_t from = (*radio)->frames_sent();
        const auto frames = static_cast<uint64_t>(seconds * (*radio)->rate() / kSamplesPerFrame);
        ASSERT_TRUE(wait_until([&] { return (*radio)->frames_sent() - from >= frames; }, kBoundMs));
    }
    // What the speaker played so far: no sample is non-finite, none at full scale.
    void expect_nothing_at_full_scale() const
    {
        const std::vector<double> all = played();
        size_t non_finite = 0, loud = 0;
        double peak = 0.0;
        for (const double x : all) {
            non_finite += std::isfinite(x) ? 0 : 1;
            loud += std::isfinite(x) && std::abs(x) >= kBelowFullScale ? 1 : 0;
            peak = std::max(peak, std::isfinite(x) ? std::abs(x) : 0.0);
        }
        std::printf("the peak of all %zu frames played was %.3f; %zu of them not finite, %zu at full scale\n",
                    all.size(), peak, non_finite, loud);
        EXPECT_EQ(non_finite, 0u);
        EXPECT_EQ(loud, 0u);
    }
    // The tone's level over the second that plays after a second to settle.
    double settled_tone_db()
    {
        next_seconds(1.0);
        return db(tone_amplitude(next_seconds(1.0), kToneOffsetHz, kAudioRate));
    }
    void start_radio()
    {
        window = std::make_unique<RunningWindow>();
        window->show();
        window->press("RunButton");
        ASSERT_TRUE(wait_until([&] { return (*radio)->streaming() && window->radio_running(); }, kBoundMs));
    }
    // RX1's ANR gain and leakage typed into the NB dialog, then OK.
    static void set_anr(const char *gain, const char *leakage)
    {
        when_modal([gain, leakage](QDialog *dialog) {
            type_into(dialog->findChild<QLineEdit *>("Rx1_ANRGain"), gain);
            type_into(dialog->findChild<QLineEdit *>("Rx1_ANRLeakage"), leakage);
            press(dialog, QDialogButtonBox::Ok);
        });
    }

    AlsaTestHome home;  // before the window: the speaker it finds
    std::unique_ptr<LoopbackRadio> radio;
    std::unique_ptr<RunningWindow> window;
};

TEST_F(NrRunawayInTheWindow, DialogDefaultsAndNrOffAndOnBringTheToneBackAndNothingPlaysAtFullScale)
{
    ASSERT_NO_FATAL_FAILURE(start_radio());

    window->press("NR_Button");
    next_seconds(1.0);  // the filters, the AGC and NR settle
    const double before = db(tone_amplitude(next_seconds(1.0), kToneOffsetHz, kAudioRate));
    EXPECT_GT(before, -40.0) << "the radio's tone plays";

    StderrCapture engine_log;
    window->press("NR_Button");
    set_anr("1", "1000");
    window->NBConfig();
    window->press("NR_Button");
    ASSERT_NO_FATAL_FAILURE(let_the_radio_send(1.5));

    set_anr("0.0016", "0.1");
    window->NBConfig();
    window->press("NR_Button");
    window->press("NR_Button");
    next_seconds(1.0);  // what was queued before, and NR settling again
    const double after = db(tone_amplitude(next_seconds(1.0), kToneOffsetHz, kAudioRate));
    EXPECT_NEAR(after, before, 1.0);
    EXPECT_EQ(engine_log.count("DSP engine: NR went non-finite"), 1) << "the filter ran away, and it was told once";

    std::printf("the tone played at %.1f dBFS before NR ran away and at %.1f dBFS after\n", before, after);
    expect_nothing_at_full_scale();
}

// With NR left on, the dialog's values act at OK: 1 / 1000 silence the
// receiver, the defaults bring the tone back within a second of the stream.
TEST_F(NrRunawayInTheWindow, DialogValuesActAtOkWithNrLeftOn)
{
    ASSERT_NO_FATAL_FAILURE(start_radio());
    window->press("NR_Button");
    const double before = settled_tone_db();
    EXPECT_GT(before, -40.0) << "the radio's tone plays";

    StderrCapture engine_log;
    const size_t ok_at = played().size();
    set_anr("1", "1000");
    window->NBConfig();
    ASSERT_NO_FATAL_FAILURE(let_the_radio_send(1.5));
    EXPECT_EQ(engine_log.count("DSP engine: NR went non-finite"), 1) << "NR ran away at OK";
    const size_t silenced_at = played().size();
    EXPECT_LT(static_cast<double>(silenced_at - ok_at), 0.5 * kAudioRate)
        << "the speaker fell silent: only what was queued at OK played";

    set_anr("0.0016", "0.1");
    window->NBConfig();
    ASSERT_NO_FATAL_FAILURE(let_the_radio_send(1.0));
    // The speaker keeps only what sounds: what played since the OK is the tone
    // coming back (the part of it NR takes to learn the tone again, and the
    // little that was queued, are left out).
    const std::vector<double> all = played();
    const std::vector<double> since(all.begin() + static_cast<long>(std::min(silenced_at, all.size())), all.end());
    const auto seconds = [](double s) { return static_cast<long>(s * kAudioRate); };
    ASSERT_GE(static_cast<long>(since.size()), seconds(0.5)) << "the tone is back within a second";
    const double after = db(tone_amplitude(std::vector<double>(since.end() - seconds(0.25), since.end()),
                                           kToneOffsetHz, kAudioRate));
    std::printf("the tone played at %.1f dBFS before NR ran away and at %.1f dBFS within a second of the "
                "defaults' OK (%.2f s of sound)\n", before, after, static_cast<double>(since.size()) / kAudioRate);
    EXPECT_NEAR(after, before, 1.0);
    expect_nothing_at_full_scale();
}

// Fifteen rounds of clicks on NR, ANF and NR2 a tenth of a second of the
// radio's stream apart: nothing plays at full scale, and ANF alone afterwards
// takes the tone down as far as it did at the fresh start.
TEST_F(NrRunawayInTheWindow, FastClicksOnTheNoiseStagesNeverPlayAtFullScaleAndAnfNotchesAsAfresh)
{
    ASSERT_NO_FATAL_FAILURE(start_radio());
    const double plain = settled_tone_db();
    EXPECT_GT(plain, -40.0) << "the radio's tone plays";
    window->press("ANF_Button");
    const double fresh_notch = settled_tone_db();
    window->press("ANF_Button");

    for (int round = 0; round < kClickRounds; ++round)
        for (const char *button : {"NR_Button", "ANF_Button", "NR2_Button"}) {
            window->press(button);
            ASSERT_NO_FATAL_FAILURE(let_the_radio_send(kClickApartSeconds));
        }
    for (const char *button : {"NR_Button", "NR2_Button"})  // an odd number of clicks left them on
        window->press(button);
    const double notch_after = settled_tone_db();
    std::printf("the tone played at %.1f dBFS; ANF took it to %.1f dBFS at the start and to %.1f dBFS after "
                "the clicks\n", plain, fresh_notch, notch_after);
    EXPECT_LT(fresh_notch, plain - 20.0) << "ANF notches the tone";
    EXPECT_LT(notch_after, fresh_notch + 3.0) << "as at the fresh start";
    expect_nothing_at_full_scale();
}

}  // namespace
