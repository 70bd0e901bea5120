// The noise stages on the simulated Hermes radio with a speaker, its tone at
// -25 dBFS. RX1's ANR gain 1 and leakage 1000 (inside what the NB dialog
// takes) make NR run away: the dialog's defaults bring the radio's tone back
// at its level, with NR switched off and on or left on. NR, ANF and NR2
// clicked fast for rounds never play at full scale, and ANF afterwards
// notches the tone as at a fresh start.
// The speaker never plays a non-finite or full-scale sample on the way.
#include "tests/dialogs/dialog_test_support.h"
#include "tests/dsp/signal_measure.h"
#include "tests/mainwindow/speaker_radio_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kToneOffsetHz = 1000.0;
// The tone plays well below full scale (about -7 dBFS at this volume); a
// filter that ran away and reached the speaker plays at full scale.
constexpr double kBelowFullScale = 0.9;
constexpr double kClickApartSeconds = 0.1;
constexpr int kClickRounds = 15;
constexpr int kVolume = 50;

double db(double amplitude) { return 20.0 * std::log10(amplitude + 1e-12); }

class NrRunawayInTheWindow : public SpeakerRadioTest {
protected:
    void SetUp() override
    {
        hermes_sim::Options options;
        options.tone_offset_hz[0] = kToneOffsetHz;
        options.amplitude = 0.056;
        ASSERT_NO_FATAL_FAILURE(start_station(options, kVolume));
    }
    void expect_nothing_at_full_scale() const { expect_nothing_at(kBelowFullScale); }
    // The tone's level over the second that plays after a second to settle.
    double settled_tone_db()
    {
        next_seconds(1.0);
        return db(tone_amplitude(next_seconds(1.0), kToneOffsetHz, kAudioRate));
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
