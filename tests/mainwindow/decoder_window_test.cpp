// The CW decoder window as the front panel opens and closes it: the button
// toggles it, its close box, power-off and the main window's close delete it,
// and once it is gone the SDR thread's feed reaches no decoder; while the
// radio runs the display timer shows the decoded text in it.
#include "panel_fixture.h"
#include "quiet_sdr_body.h"
#include "recording_calls.h"

#include "core/settings.h"
#include "core/worker.h"
#include "cw/cw_decoder.h"
#include "cw/cw_decoder_form.h"
#include "cw/cw_decoder_form_ui.h"
#include "cw/cw_decoder_state.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_decoder.h"
#include "mainwindow/sdr_thread.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

class DecoderWindow : public MainWindow {
public:
    using MainWindow::run_state;
};

int frames_queued()
{
    std::lock_guard lock(cw_decoder_shared.mutex);
    return cw_decoder_shared.element_count;
}

// One block of a steady 800 Hz tone, as the SDR thread hands audio over.
void feed_tone_block()
{
    std::vector<double> stereo(2 * 1024);
    for (int k = 0; k < 1024; ++k)
        stereo[2 * size_t(k)] = 0.5 * std::sin(2 * std::numbers::pi * 800.0 * k / 48000.0);
    sdr_thread_feed_decoder(stereo.data(), 1024);
}

class DecoderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_test_prepare();
        debug_enabled = 0;
        window = std::make_unique<DecoderWindow>();
        radio_calls_use(&calls);
    }
    void TearDown() override
    {
        if (window && window->run_state.running) {
            window->RunButtonPressed();
            wait_until([&] { return !window->run_state.running; }, 60000);
        }
        window.reset();
        radio_calls_use(nullptr);
    }
    void drain_frames()
    {
        std::lock_guard lock(cw_decoder_shared.mutex);
        cw_decoder_shared.element_count = cw_decoder_shared.element_read =
            cw_decoder_shared.element_write = 0;
    }

    ScopedHome home;
    RecordingCalls calls;
    std::unique_ptr<DecoderWindow> window;
};

TEST_F(DecoderWindowTest, ButtonOpensAndDeletesAndTheFeedGoesWithTheWindow)
{
    window->CwDecoderButtonPressed();
    ASSERT_NE(decoder_form, nullptr);
    QPointer<CwDecoderForm> first = decoder_form;
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->form()->AudioFrequency->text(), "800.00");
    EXPECT_EQ(first->form()->SpeedRange->text(), "+/- 5");  // the default window, 10 WPM wide
    ASSERT_NE(cw_current_decoder(), nullptr);
    feed_tone_block();
    EXPECT_EQ(frames_queued(), 4);

    window->CwDecoderButtonPressed();
    EXPECT_EQ(decoder_form, nullptr);
    EXPECT_TRUE(first.isNull());
    drain_frames();
    feed_tone_block();
    EXPECT_EQ(frames_queued(), 0);

    // Its close box: the window goes once its close event is done, the feed
    // at once, and the decoder stays current.
    window->CwDecoderButtonPressed();
    QPointer<CwDecoderForm> second = decoder_form;
    CwDecoder *decoder = cw_current_decoder();
    second->close();
    EXPECT_EQ(decoder_form, nullptr);
    EXPECT_TRUE(wait_until([&] { return second.isNull(); }, 5000));
    EXPECT_EQ(cw_current_decoder(), decoder);
    drain_frames();
    feed_tone_block();
    EXPECT_EQ(frames_queued(), 0);

    // And the button opens a new one after that.
    window->CwDecoderButtonPressed();
    EXPECT_NE(decoder_form, nullptr);
    window->close();
    EXPECT_EQ(decoder_form, nullptr);
}

TEST_F(DecoderWindowTest, RunningRadioShowsDecodedTextAndPowerOffDeletesTheWindow)
{
    // The test hands the decoder its audio itself. The SDR thread of this
    // radio, which never streams, would have it switched off as lost after
    // three seconds, and the decoding here can take longer on a busy machine.
    worker_set_body(WORKER_SDR, quiet_sdr_body);
    window->RunButtonPressed();
    ASSERT_TRUE(window->run_state.running);
    window->CwDecoderButtonPressed();
    QPointer<CwDecoderForm> form = decoder_form;
    ASSERT_FALSE(form.isNull());

    // "TEST" at 18 WPM, keyed in blocks of the SDR thread.
    const double dit = 1.2 / 18;
    std::vector<double> audio(size_t(48000 * 0.3), 0.0);
    const auto key = [&](double on_s, double off_s) {
        const size_t from = audio.size();
        audio.resize(from + size_t(on_s * 48000) + size_t(off_s * 48000), 0.0);
        for (size_t k = 0; k < size_t(on_s * 48000); ++k)
            audio[from + k] = 0.5 * std::sin(2 * std::numbers::pi * 800.0 * double(k) / 48000.0);
    };
    key(3 * dit, 3 * dit);                                        // T
    key(dit, 3 * dit);                                            // E
    key(dit, dit), key(dit, dit), key(dit, 3 * dit);              // S
    key(3 * dit, 7 * dit);                                        // T
    audio.resize(audio.size() + 48000, 0.0);
    std::vector<double> stereo(2 * 1024);
    for (size_t at = 0; at + 1024 <= audio.size(); at += 1024) {
        for (size_t k = 0; k < 1024; ++k)
            stereo[2 * k] = stereo[2 * k + 1] = audio[at + k];
        sdr_thread_feed_decoder(stereo.data(), 1024);
        wait_until([] { return frames_queued() < 64; }, 5000);
    }
    EXPECT_TRUE(wait_until([&] {
        return form.isNull() || form->form()->CwText->toPlainText().contains("TEST");
    }, 20000));
    ASSERT_FALSE(form.isNull()) << "the window went while the radio was running";
    EXPECT_TRUE(form->form()->CwText->toPlainText().contains("TEST")) << form->form()->CwText->toPlainText().toStdString();
    EXPECT_FALSE(form->form()->DitValue->text().isEmpty());

    // A stop the SDR thread has not acknowledged yet ends when its thread ends.
    window->RunButtonPressed();
    EXPECT_TRUE(wait_until([&] { return !window->run_state.running; }, 60000));
    EXPECT_EQ(decoder_form, nullptr);
    EXPECT_TRUE(form.isNull());
}

}  // namespace
