// The "CW Decoder" window: its form against the object table, the sliders'
// starting positions and what a slider change reaches, the spectrum plot's
// geometry and colours, and generated CW through the SDR thread's feed
// decoding to its text in the window.
#include "core/settings.h"
#include "core/worker.h"
#include "cw/cw_decoder.h"
#include "cw/cw_decoder_form.h"
#include "cw/cw_decoder_form_ui.h"
#include "cw/cw_decoder_state.h"
#include "cw/cw_spectrum_plot.h"
#include "cw/decoder_thread.h"
#include "mainwindow/sdr_thread.h"
#include "tests/cw/morse_audio.h"
#include "tests/support/form_catalogue.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Checks the decoder window by moving its widgets and reading back the settings, the decoder and
// the state the decoder shares with its thread. The fixture fills the global sdr_settings before
// it builds a form, because the sliders take their positions at construction; the labels are
// written and the decoder starts only in open(). The last test runs the whole path: audio blocks
// go through the feed hook into the decoder, the decoder thread turns the queued frames into text,
// and UpdateStatistics brings that text into the window.
void default_decoder_settings()
{
    SdrSettings &s = sdr_settings;
    s.DecoderTone = 800.0;
    s.DecoderBandwidth = 1000.0;
    s.DecoderSpeed = 18;
    s.DecoderMinSpeed = 5;
    s.DecoderMaxSpeed = 40;
    s.DecoderAutospeedRange = 10;
    s.DecoderAgcType = 3;
    s.Rx[0].RxAudioRate = 48000.0;
}

class DecoderFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        debug_enabled = 0;
        default_decoder_settings();
        form = std::make_unique<CwDecoderForm>();
        ui = form->form();
    }
    // Opened as the main window opens it.
    void open()
    {
        form->show();
        form->SetTone(sdr_settings.DecoderTone);
        form->SetBandwidth(sdr_settings.DecoderBandwidth);
        form->SetSpeed(sdr_settings.DecoderSpeed);
        form->SetRange(sdr_settings.DecoderAutospeedRange);
        form->StartDecoder();
    }

    std::unique_ptr<CwDecoderForm> form;
    // Borrowed from form, so it must be fetched again whenever form is replaced.
    Ui_CwDecoderForm *ui = nullptr;
};

TEST_F(DecoderFormTest, EveryObjectHasItsClassParentRectangleAndCaption)
{
    EXPECT_EQ(form->objectName(), "CwDecoderForm");
    EXPECT_EQ(form->windowTitle(), "CW Decoder");
    EXPECT_EQ(form->size(), QSize(563, 581));
    const std::vector<CatalogueRow> rows = read_catalogue(QStringLiteral(ORVEX_CATALOGUE_FILE));
    // Pins the number of rows, so that a catalogue read short or not at all cannot pass as a
    // match.
    ASSERT_EQ(rows.size(), 35u);
    expect_form_matches(form.get(), rows);
}

TEST_F(DecoderFormTest, SlidersStartFromTheSettingsAndLabelsFromTheSetters)
{
    EXPECT_EQ(ui->ToneSlider->value(), 800);
    EXPECT_EQ(ui->BandwidthSlider->value(), 1000);
    EXPECT_EQ(ui->SpeedSlider->value(), 18);
    EXPECT_EQ(ui->RangeSlider->value(), 10);  // the stored width the decoder uses
    EXPECT_EQ(ui->SpeedSlider->minimum(), 5);
    EXPECT_EQ(ui->SpeedSlider->maximum(), 40);
    EXPECT_EQ(ui->ToneSlider->singleStep(), 10);
    EXPECT_EQ(ui->WpmValue->text(), "");
    // Changed after the form was built, so only the setter called in open() can bring it to the
    // label. The fraction shows that the label prints the setting itself and not the slider's
    // whole number.
    sdr_settings.DecoderTone = 800.7;
    open();
    EXPECT_EQ(ui->AudioFrequency->text(), "800.70");
    EXPECT_EQ(ui->AudioBandwidth->text(), "1000.00");
    EXPECT_EQ(ui->CwSpeed->text(), "18");
    EXPECT_EQ(ui->SpeedRange->text(), "+/- 5");
    ASSERT_NE(cw_current_decoder(), nullptr);
    // A dit lasts 60000 / (WPM * 50) ms in whole numbers: 23 WPM gives 52 and 13 WPM gives 92, so
    // the fastest speed sets the shortest dit.
    EXPECT_EQ(cw_decoder_shared.min_dit_ms, 52);  // 13 to 23 WPM: 18 +/- 5
    EXPECT_EQ(cw_decoder_shared.max_dit_ms, 92);
    EXPECT_TRUE(ui->CwSpectrum->IsRunning());
}

// Whatever width is stored, the slider, the label and the decoder's window
// tell one story: the label's reach either side of the speed is the window
// the decoder tracks in.
TEST_F(DecoderFormTest, RangeSliderLabelAndDecoderWindowAgree)
{
    struct Case {
        int stored;
        int slider;  // the width used
    };
    // 7 is odd and halves to 3, so the window is 15 to 21 WPM. 26 reaches the 5 WPM limit exactly.
    // 60 is held at 40, whose half of 20 would put the foot at -2 WPM, where the limit of 5 takes
    // over. A negative width counts as none.
    for (const Case &c : {Case{10, 10}, Case{7, 7}, Case{0, 0}, Case{26, 26}, Case{60, 40},
                          Case{-4, 0}}) {
        SCOPED_TRACE(c.stored);
        sdr_settings.DecoderAutospeedRange = c.stored;
        form = std::make_unique<CwDecoderForm>();
        ui = form->form();
        open();
        EXPECT_EQ(ui->RangeSlider->value(), c.slider);
        const int half = c.slider / 2;
        EXPECT_EQ(ui->SpeedRange->text(), QString::asprintf("+/- %d", half));
        EXPECT_EQ(cw_decoder_shared.min_dit_ms, 60000 / (std::min(18 + half, 40) * 50));
        EXPECT_EQ(cw_decoder_shared.max_dit_ms, 60000 / (std::max(18 - half, 5) * 50));
        EXPECT_EQ(sdr_settings.DecoderAutospeedRange, c.stored);  // the stored key is kept
    }
}

TEST_F(DecoderFormTest, SliderChangesReachSettingsDecoderPlotAndLabels)
{
    open();
    const int marker = ui->CwSpectrum->ToneColumn();
    ui->ToneSlider->setValue(950);
    EXPECT_DOUBLE_EQ(sdr_settings.DecoderTone, 950.0);
    EXPECT_EQ(ui->AudioFrequency->text(), "950.00");
    EXPECT_GT(ui->CwSpectrum->ToneColumn(), marker);
    EXPECT_EQ(cw_current_decoder()->tone_bin(), 5);  // 950 / 187.5

    ui->BandwidthSlider->setValue(500);
    EXPECT_DOUBLE_EQ(sdr_settings.DecoderBandwidth, 500.0);
    EXPECT_EQ(ui->AudioBandwidth->text(), "500.00");
    // The upper edge is the tone just set plus half the bandwidth: 950 + 250 = 1200 Hz.
    EXPECT_EQ(cw_current_decoder()->high_bin(), 6);  // 1200 / 187.5 = 6.4

    ui->SpeedSlider->setValue(20);
    EXPECT_EQ(sdr_settings.DecoderSpeed, 20);
    EXPECT_EQ(ui->CwSpeed->text(), "20");
    EXPECT_EQ(cw_current_decoder()->GetDit(), 60);

    ui->RangeSlider->setValue(6);
    EXPECT_EQ(ui->SpeedRange->text(), "+/- 3");
    EXPECT_EQ(sdr_settings.DecoderAutospeedRange, 10);  // lasts only for this decoder
    // The window is centred on the speed set above: 20 + 3 = 23 WPM.
    EXPECT_EQ(cw_decoder_shared.min_dit_ms, 60000 / (23 * 50));

    // A refresh with nothing decoded rewrites the figures and adds no text.
    form->UpdateStatistics();
    EXPECT_EQ(ui->CwText->toPlainText(), "");
    EXPECT_EQ(ui->ThresholdValue->text(), " 5.10");
    EXPECT_EQ(ui->DitValue->text(), "60");
}

TEST_F(DecoderFormTest, PlotGeometryAndColoursFollowTheScale)
{
    CwSpectrumPlot *plot = ui->CwSpectrum;
    // Shown without open(), so nothing is started and the tone and width come from the cases below
    // alone.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(plot->TracePixmap().size(), QSize(551, 125));
    EXPECT_EQ(plot->WaterfallPixmap().size(), QSize(551, 125));
    struct Case {
        double tone, width;
        int tone_x, left, right;
    };
    // The second band would run off the right side and stops at 550, the last of 551 columns. In
    // the third, 50 Hz would be about 9 columns at the first case's 183 for 1000 Hz, yet the band
    // is 21 wide: a narrow one is kept broad enough to see.
    const Case cases[] = {{800, 1000, 146, 55, 238}, {2900, 1000, 532, 441, 550},
                          {800, 50, 146, 136, 157}};
    for (const Case &c : cases) {
        plot->SetTone(c.tone);
        plot->SetBandwidth(c.width);
        plot->DrawBackground();
        EXPECT_EQ(plot->ToneColumn(), c.tone_x) << c.tone;
        EXPECT_EQ(plot->BandLeft(), c.left) << c.tone;
        EXPECT_EQ(plot->BandRight(), c.right) << c.tone;
    }
    // Points along the colour ramps from black through blue, cyan, green, yellow and red. Entries
    // 42 and 43 pin the end of the blue ramp to the exact index.
    const std::pair<int, QColor> colours[] = {
        {0, QColor(0, 0, 0)},     {42, QColor(0, 0, 249)},   {43, QColor(0, 0, 255)},
        {86, QColor(0, 255, 255)}, {119, QColor(0, 255, 0)}, {153, QColor(255, 255, 0)},
        {216, QColor(255, 0, 0)},  {255, QColor(255, 0, 128)}};
    for (const auto &[i, colour] : colours)
        EXPECT_EQ(plot->PaletteEntry(i), colour) << i;
    // The index falls as the first value nears the second: equal gives 0, half gives 128.
    EXPECT_EQ(CwSpectrumPlot::WaterfallIndex(10.0f, 10.0), 0);
    EXPECT_EQ(CwSpectrumPlot::WaterfallIndex(5.0f, 10.0), 128);

    // Stopped, a refresh draws nothing.
    const QImage before = plot->TracePixmap().toImage();
    plot->UpdateSpectrum();
    EXPECT_EQ(plot->TracePixmap().toImage(), before);
}

TEST_F(DecoderFormTest, GeneratedCwThroughTheSdrFeedDecodesInTheWindow)
{
    open();
    // The hook outlives this test's form, so it is taken out again at the end.
    sdr_thread_set_decoder_feed(&CwDecoderForm::ProcessSamples);
    RunningDecoderThread thread;

    MorseSignal signal;
    signal.amplitude = 0.5;
    signal.snr_db = 20.0;
    const std::vector<double> audio = morse_audio("CQ CQ DE TEST TEST K", signal);
    std::vector<double> stereo(2 * 1024);
    // Whole blocks only; a tail shorter than 1024 samples is not fed.
    for (size_t at = 0; at + 1024 <= audio.size(); at += 1024) {
        for (size_t k = 0; k < 1024; ++k)
            stereo[2 * k] = stereo[2 * k + 1] = audio[at + k];
        sdr_thread_feed_decoder(stereo.data(), 1024);
        // Keep pace with the decoder thread as the radio's blocks would.
        wait_until([] {
            // A block adds four frames of 256 samples, so starting from at most 63 the ring holds
            // 67, far below the 256 at which it drops frames.
            std::lock_guard lock(cw_decoder_shared.mutex);
            return cw_decoder_shared.element_count < 64;
        }, 5000);
        form->UpdateStatistics();
    }
    EXPECT_TRUE(wait_until([&] {
        // Text reaches the window only through this call, so the wait has to repeat it.
        form->UpdateStatistics();
        return ui->CwText->toPlainText().contains("CQ CQ DE TEST TEST K");
    }, 20000)) << ui->CwText->toPlainText().toStdString();
    // Compared with the decoder's own figure, since the dit may have moved from its starting value
    // while tracking the signal.
    EXPECT_EQ(ui->DitValue->text(), QString::number(cw_current_decoder()->GetDit()));
    EXPECT_GT(ui->PeakValue->text().toDouble(), kCwThreshold);
    EXPECT_NE(ui->WpmValue->text(), "0");
    QTest::qWait(60);  // one more refresh paints the trace
    form->UpdateStatistics();
    EXPECT_FALSE(ui->CwSpectrum->TracePixmap().isNull());
    form->grab().save(QStringLiteral(ORVEX_SCREENSHOT_DIR "/cw_decoder_window.png"));

    ui->ClearButton->click();
    EXPECT_EQ(ui->CwText->toPlainText(), "");

    // Unhooked before the thread stops and the fixture destroys the form.
    sdr_thread_set_decoder_feed(nullptr);
    EXPECT_TRUE(thread.stop());
}

}  // namespace
