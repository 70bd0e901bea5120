// The MIDI control surface on the front panel: what the device merged since
// the window's last turn acts through the panel's own controls.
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
    void digit_change(int steps) override { w->step_marked_digits(steps, steps, steps); }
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

// One call per signal, and one signal per burst: each press in its order,
// each control once with its merged turn or last value.
void MainWindow::MidiMessageHandler()
{
    if (!midi_device || !midi_mapper)
        return;
    midi_device->TakeMessages(midi_taken);
    midi_surface.debug = sdr_settings.MidiDebug;
    MidiControls controls(this);
    for (const MidiMerged &message : midi_taken)
        midi_surface_handle(midi_surface, controls, *midi_mapper, message);
    const long dropped = midi_device->DroppedMessages();
    if (dropped != midi_dropped_logged) {
        qWarning("MIDI: %ld messages dropped in a burst of more than %d presses and controls",
                 dropped - midi_dropped_logged, kMidiMergeCapacity);
        midi_dropped_logged = dropped;
    }
}
