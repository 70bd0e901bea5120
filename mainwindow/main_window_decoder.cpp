// The panel's CW decoder button and the decoder window's life: opened by the
// button, closed by the button, by its own close box, by power-off and by
// the main window's close.
#include "mainwindow/main_window_decoder.h"

#include "core/settings.h"
#include "cw/cw_decoder_form.h"
#include "cw/cw_keyboard.h"
#include "mainwindow/main_window_cw_place.h"
#include "mainwindow/main_window.h"
#include "mainwindow/sdr_thread.h"

CwDecoderForm *decoder_form = nullptr;

namespace {

// Detaches the window from the SDR thread and the main window; returns it.
CwDecoderForm *detach()
{
    CwDecoderForm *form = decoder_form;
    decoder_form = nullptr;
    remember_cw_window(form, sdr_settings.DecoderWindowX, sdr_settings.DecoderWindowY);
    sdr_thread_set_decoder_feed(nullptr);
    return form;
}

}  // namespace

void decoder_window_close()
{
    if (!decoder_form)
        return;
    decoder_form->StopSpectrum();
    delete detach();
}

void MainWindow::CwDecoderButtonPressed()
{
    if (decoder_form) {
        decoder_window_close();
        return;
    }
    decoder_form = new CwDecoderForm(nullptr);
    // An open decoder window must not keep the program running.
    decoder_form->setAttribute(Qt::WA_QuitOnClose, false);
    place_cw_window(decoder_form, sdr_settings.DecoderWindowX, sdr_settings.DecoderWindowY,
                    keyboard_form);
    decoder_form->show();
    connect(decoder_form, SIGNAL(CwDecoderClosed()), this, SLOT(CwDecoderClosed()));
    decoder_form->SetTone(sdr_settings.DecoderTone);
    decoder_form->SetBandwidth(sdr_settings.DecoderBandwidth);
    decoder_form->SetSpeed(sdr_settings.DecoderSpeed);
    decoder_form->SetRange(sdr_settings.DecoderAutospeedRange);
    decoder_form->StartDecoder();
    sdr_thread_set_decoder_feed(&CwDecoderForm::ProcessSamples);
}

// Reached during the window's close event: it goes once the event is done.
void MainWindow::CwDecoderClosed()
{
    if (CwDecoderForm *form = decoder_form ? detach() : nullptr)
        form->deleteLater();
}
