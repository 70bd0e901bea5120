// The MIDI control surface on the front panel: each message the device
// signals is taken from its ring and acts through the panel's own controls.
#include "control/midi_console.h"
#include "control/midi_device.h"
#include "core/settings.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"

#include <QDebug>

class MainWindow::MidiControls final : public MidiPanel {
public:
    explicit MidiControls(MainWindow *w) : w(w) {}

    void band_up() override { w->BandUpButtonPressed(); }
    void band_down() override { w->BandDownButtonPressed(); }
    void rit_pressed() override { w->RitButtonPressed(); }
    void xit_pressed() override { w->XitButtonPressed(); }
    // The marks stay until the pointer next moves over the window.
    void mark_digit(int display, int digit) override
    {
        w->vfo_a_digit = display == MidiDisplayVfoA ? digit : -1;
        w->vfo_b_digit = display == MidiDisplayVfoB ? digit : -1;
        w->rit_digit = display == MidiDisplayRit ? digit : -1;
    }
    void digit_change(int direction) override { w->VfoDigitChange(direction); }
    void volume(int value) override
    {
        QSlider *slider = w->ui->VolGainSlider;
        const int span = slider->maximum() - slider->minimum();
        slider->setValue(slider->minimum() + (value * span + 63) / 127);
    }
    void step_log(const char *text) override
    {
        if (w->midi_console)
            w->midi_console->AppendText(text);
        else
            qDebug("%s", text);
    }

private:
    MainWindow *w;
};

// A signal for a message the full ring dropped finds the ring empty: nothing
// is done for it.
void MainWindow::MidiMessageHandler()
{
    unsigned char status = 0, data1 = 0, data2 = 0;
    if (!midi_device || !midi_mapper || !midi_device->GetMessage(&status, &data1, &data2))
        return;
    midi_surface.debug = sdr_settings.MidiDebug;
    MidiControls controls(this);
    midi_surface_handle(midi_surface, controls, *midi_mapper, status, data1, data2);
}
