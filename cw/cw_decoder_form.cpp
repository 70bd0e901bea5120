/*
 * Connects the window's controls to one decoder kept at file level, so the decoder does not depend
 * on any window. StartDecoder builds it from the settings, ProcessSamples feeds it audio on the
 * SDR thread under decoder_lock, and UpdateStatistics polls it for text and figures. A slider move
 * runs a Changed slot, which passes the value to the decoder and then to the matching Set method
 * for display.
 */
#include "cw/cw_decoder_form.h"

#include "core/settings.h"
#include "cw/cw_decoder.h"
#include "cw/cw_decoder_form_ui.h"
#include "cw/cw_decoder_state.h"
#include "cw/cw_spectrum_plot.h"

#include <QCloseEvent>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr char kStatisticsLook[] =
    "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 black, stop: 0.9 gray, "
    "stop:1 white); color:white; border-radius:5px;";
constexpr char kConfigurationLook[] =
    "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 black, stop: 0.9 "
    "DarkBlue, stop:1 white); color:white; border-radius:5px;";

// The current decoder. The SDR thread uses it only under the lock, and a new
// decoder is built and the old one released under the same lock, so no
// block is ever inside a decoder being built or released.
std::mutex decoder_lock;
std::unique_ptr<CwDecoder> decoder_instance;

// Clamps before the cast, since converting a double beyond int's range is undefined: 1e12 becomes
// 1000000000. NaN and infinities give 0.
int slider_value(double v)
{
    return std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : 0;
}

// The stored speed window's width as the range slider can show it: the
// slider, its label and the decoder all use this one value.
int shown_range(int stored)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With a maximum speed of 60, a stored 75 gives 60 and -3 gives 0.
    const int range = std::clamp(stored, 0, std::max(sdr_settings.DecoderMaxSpeed, 0));
    if (range != stored)
        qDebug("CW decoder: speed range %d WPM outside 0..%d, using %d", stored,
               sdr_settings.DecoderMaxSpeed, range);
    return range;
}

}  // namespace

// The pointer holds only until the next StartDecoder, which destroys the object behind it, so
// fetch it anew instead of keeping it.
CwDecoder *cw_current_decoder()
{
    return decoder_instance.get();
}

CwDecoderForm::CwDecoderForm(QWidget *parent) : QWidget(parent), ui(new Ui_CwDecoderForm)
{
    ui->setupUi(this);
    for (QWidget *caption : {ui->WpmButton, ui->AgcButton, ui->DitButton, ui->DahButton,
                             ui->PeakButton, ui->AvgButton, ui->ThresholdButton, ui->FreqButton})
        caption->setStyleSheet(kStatisticsLook);
    for (QWidget *caption : {ui->ToneButton, ui->BandwidthButton, ui->SpeedButton, ui->RangeButton})
        caption->setStyleSheet(kConfigurationLook);

    // The sliders are filled before their signals are connected, so a value cut to a slider's
    // range is not written back: a stored tone of 2000 shows as 1500 but stays 2000 in the
    // settings.
    const SdrSettings &s = sdr_settings;
    ui->ToneSlider->setRange(0, 1500);
    ui->ToneSlider->setSingleStep(10);
    ui->ToneSlider->setValue(slider_value(s.DecoderTone));
    ui->BandwidthSlider->setRange(0, 1500);
    ui->BandwidthSlider->setSingleStep(10);
    ui->BandwidthSlider->setValue(slider_value(s.DecoderBandwidth));
    ui->SpeedSlider->setRange(s.DecoderMinSpeed, s.DecoderMaxSpeed);
    ui->SpeedSlider->setSingleStep(1);
    ui->SpeedSlider->setValue(s.DecoderSpeed);
    ui->RangeSlider->setRange(0, s.DecoderMaxSpeed);
    ui->RangeSlider->setSingleStep(1);
    ui->RangeSlider->setValue(shown_range(s.DecoderAutospeedRange));

    CwSpectrumPlot *plot = ui->CwSpectrum;
    plot->SetNumBins(16);
    plot->SetBandwidth(1000.0);
    plot->SetTone(800.0);
    plot->SetScale(0.0, 3000.0, 0.0, 10.0);

    connect(ui->ToneSlider, SIGNAL(valueChanged(int)), this, SLOT(ToneChanged(int)));
    connect(ui->BandwidthSlider, SIGNAL(valueChanged(int)), this, SLOT(BandwidthChanged(int)));
    connect(ui->SpeedSlider, SIGNAL(valueChanged(int)), this, SLOT(SpeedChanged(int)));
    connect(ui->RangeSlider, SIGNAL(valueChanged(int)), this, SLOT(RangeChanged(int)));
    connect(ui->ClearButton, SIGNAL(clicked()), ui->CwText, SLOT(clear()));
}

// Defined here because unique_ptr needs the complete Ui_CwDecoderForm to delete it, and the header
// only declares that class.
CwDecoderForm::~CwDecoderForm() = default;

void CwDecoderForm::StartDecoder()
{
    const SdrSettings &s = sdr_settings;
    {
        std::lock_guard lock(decoder_lock);
        // Emptied first so that the old decoder is gone before the new one's constructor runs; the
        // assignment alone would have both alive at once.
        decoder_instance.reset();
        decoder_instance = std::make_unique<CwDecoder>(
            s.Rx[0].RxAudioRate, s.DecoderTone, s.DecoderBandwidth, s.DecoderAgcType,
            s.DecoderSpeed, shown_range(s.DecoderAutospeedRange), s.DecoderMinSpeed,
            s.DecoderMaxSpeed);
    }
    ui->CwSpectrum->Start();
}

void CwDecoderForm::StopSpectrum()
{
    ui->CwSpectrum->Stop();
}

void CwDecoderForm::ProcessSamples(const double *samples, int channels, int frames)
{
    // Held for the whole block, so StartDecoder waits for a running Process to end, and audio
    // waits while a decoder is being built.
    std::lock_guard lock(decoder_lock);
    if (decoder_instance)
        decoder_instance->Process(samples, channels, frames);
}

void CwDecoderForm::UpdateStatistics()
{
    ui->CwSpectrum->UpdateSpectrum();
    // Read without the lock because only StartDecoder changes the pointer, and it runs on this
    // same GUI thread.
    CwDecoder *decoder = decoder_instance.get();
    if (!decoder)
        return;
    char text[128];
    // GetText takes the characters out of the decoder, at most 127 a call here, so they must be
    // inserted now or they are lost.
    decoder->GetText(text, sizeof text);
    if (text[0])
        ui->CwText->insertPlainText(QString::fromLatin1(text));
    ui->WpmValue->setText(QString::asprintf("%d", decoder->GetWpm()));
    ui->DitValue->setText(QString::asprintf("%d", decoder->GetDit()));
    ui->DahValue->setText(QString::asprintf("%d", decoder->GetDah()));
    ui->AgcValue->setText(QString::asprintf("%5.4f", double(float(decoder->GetAgcGain()))));
    ui->AvgValue->setText(QString::asprintf("%5.2f", decoder->GetAverage()));
    ui->PeakValue->setText(QString::asprintf("%5.2f", decoder->GetPeak()));
    ui->ThresholdValue->setText(QString::asprintf("%5.2f", decoder->GetThreshold()));
    ui->PeakFreqValue->setText(QString::asprintf("%5.2f", decoder->GetPeakFreq()));
}

void CwDecoderForm::SetTone(double hz)
{
    // The plot gets the new tone before DrawBackground, so that the redraw uses it; SetBandwidth
    // keeps the same order.
    ui->CwSpectrum->SetTone(hz);
    ui->AudioFrequency->setText(QString::asprintf("%5.2f", hz));
    ui->CwSpectrum->DrawBackground();
}

void CwDecoderForm::SetBandwidth(double hz)
{
    ui->CwSpectrum->SetBandwidth(hz);
    ui->AudioBandwidth->setText(QString::asprintf("%5.2f", hz));
    ui->CwSpectrum->DrawBackground();
}

void CwDecoderForm::SetSpeed(int wpm)
{
    ui->CwSpeed->setText(QString::asprintf("%d", wpm));
}

// The range is the speed window's width; the label shows how far it reaches
// either side of the speed in force.
void CwDecoderForm::SetRange(int wpm)
{
    ui->SpeedRange->setText(QString::asprintf("+/- %d", cw_window_half(shown_range(wpm))));
}

void CwDecoderForm::ToneChanged(int val)
{
    if (debug_enabled)
        qDebug("Tone Changed to %d", val);
    // Stored even when there is no decoder yet, so the next StartDecoder picks the value up.
    sdr_settings.DecoderTone = val;
    if (decoder_instance)
        decoder_instance->SetTone(sdr_settings.DecoderTone);
    SetTone(sdr_settings.DecoderTone);
}

void CwDecoderForm::BandwidthChanged(int val)
{
    if (debug_enabled)
        qDebug("Bandwidth Changed to %d", val);
    sdr_settings.DecoderBandwidth = val;
    if (decoder_instance)
        decoder_instance->SetBandwidth(sdr_settings.DecoderBandwidth);
    SetBandwidth(sdr_settings.DecoderBandwidth);
}

void CwDecoderForm::SpeedChanged(int val)
{
    if (debug_enabled)
        qDebug("Speed Changed to %d", val);
    sdr_settings.DecoderSpeed = val;
    if (decoder_instance)
        decoder_instance->SetSpeed(val);
    SetSpeed(val);
}

void CwDecoderForm::RangeChanged(int val)
{
    if (debug_enabled)
        qDebug("Range Changed to %d", val);
    if (decoder_instance)
        decoder_instance->SetRange(val);
    SetRange(val);
}

// The receiver may release the window while the signal is delivered, so
// nothing of it is touched afterwards.
void CwDecoderForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit CwDecoderClosed();
}
