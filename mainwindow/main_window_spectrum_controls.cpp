// The S-meter reading switch, CENTER, pan, zoom and the two level sliders of
// the panadapter, and the one routine that applies the display geometry to
// the panadapter and the analyzers.
#include "core/settings.h"
#include "dsp/analyzer.h"
#include "dsp/dsprx.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"

#include <QDebug>

void MainWindow::AvgButtonPressed()
{
    ui->PeakButton->setStyleSheet(kLookGray);
    smeter_mode = 0;
    ui->AvgButton->setStyleSheet(kLookBlue);
}

void MainWindow::PeakButtonPressed()
{
    ui->AvgButton->setStyleSheet(kLookGray);
    smeter_mode = 1;
    ui->PeakButton->setStyleSheet(kLookBlue);
}

void MainWindow::CenterButtonPressed()
{
    VfoAFreqValueChanged(vfo_a.demod_hz, true);
}

void MainWindow::PanValueChanged(int val)
{
    if (debug_trace)
        qDebug("PanValueChanged val=%d", val);
    sdr_settings.PanSlider = val;
    UpdateAnalyzer(0);
}

void MainWindow::ZoomValueChanged(int val)
{
    if (!zoom_on)
        return;
    if (debug_trace)
        qDebug("ZoomValueChanged val=%d", val);
    sdr_settings.ZoomSlider = val;
    UpdateAnalyzer(0);
}

void MainWindow::SpectrumLevelChanged(int val)
{
    sdr_settings.SpectrumSlider = val;
    if (run_state.running)
        ui->Spectrum->setSpectrumRange(val);
}

void MainWindow::WaterfallLevelChanged(int val)
{
    sdr_settings.WaterfallSlider = val;
    if (run_state.running)
        ui->Spectrum->setWaterfallLevel(val);
}

void MainWindow::ZoomButtonPressed()
{
    zoom_on = zoom_on ? 0 : 1;
    ui->ZoomButton->setStyleSheet(zoom_on ? kLookBlue : kLookGray);
}

void MainWindow::PanButtonPressed()
{
    pan_on = pan_on ? 0 : 1;
    ui->PanButton->setStyleSheet(pan_on ? kLookBlue : kLookGray);
}

// The analyzers deliver one value per pixel column of the spectrum picture
// over the span pan and zoom select; the panadapter's axis follows the same.
void MainWindow::UpdateAnalyzer(int block)
{
    if (block < 0 || block >= kNumReceivers || block >= kNumTransmitters)
        return;
    const RxSettings &rx = sdr_settings.Rx[block];
    const TxSettings &tx = sdr_settings.Tx[block];
    int top = 0, bottom = 0, width = 0, height = 0;
    ui->Spectrum->GetSpectrumGeometry(&top, &bottom, &width, &height);
    const double pan = sdr_settings.PanSlider / 100.0;
    const double zoom = sdr_settings.ZoomSlider / 100.0;
    ui->Spectrum->setNumPixels(rx.RxNumSamples);
    ui->Spectrum->setPanZoom(pan, zoom);
    ui->Spectrum->setFrequencies(vfo_a.centre_hz, vfo_a.demod_hz);
    ui->Spectrum->DrawBackground();
    if (!run_state.running)
        return;
    calls().dsprx_set_analyzer(rx.RxChannel, width, height, pan, zoom, rx.RxWindowType);
    calls().dsprx_reconfig_analyzer(rx.RxChannel, rx.RxDetectorMode, rx.RxAverageMode,
                                    rx.RxAverageNum, rx.RxAverageMult);
    send_pixel_power();
    if (!tx.TxEnabled)
        return;
    calls().dsptx_set_analyzer(tx.TxChannel, width, height, pan, zoom, tx.TxWindowType);
    calls().dsptx_reconfig_analyzer(tx.TxChannel, tx.TxDetectorMode, tx.TxAverageMode,
                                    tx.TxAverageNum, tx.TxAverageMult);
}

// What one pixel of the receive analyzer stands for, so the S-meter's
// average reads the power in the pass band. Exact for the averaging
// detector, the one the settings choose unless the operator changes it.
void MainWindow::send_pixel_power()
{
    const AnalyzerBlock &a = rx_channels[0].analyzer;
    PixelPower power;
    const double bins = a.fft - a.span_clip_l - a.span_clip_h;
    if (a.pixels > 0 && bins > 0)
        power.bins_per_pixel = bins / a.pixels;
    power.noise_bandwidth_bins = analyzer_noise_bandwidth(a.wintype, a.fft, a.kaiser_pi);
    ui->Spectrum->setPixelPower(power);
}
