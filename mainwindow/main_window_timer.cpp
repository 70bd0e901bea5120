// The window's two clocks: the status line once a second, and one display
// frame per display interval while the radio runs. Each wakes the GUI
// thread only when it has something to draw.
#include "control/digio.h"
#include "core/settings.h"
#include "cw/keyer.h"
#include "cw/cw_decoder_form.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_decoder.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/rig_notes.h"
#include "mainwindow/sdr_thread.h"
#include "radio/sdrio.h"
#include "radio/sdrio_types.h"
#include "radio/rigfile/omnirig.h"

#include <QLabel>
#include <QStatusBar>
#include <QThread>

#include <cmath>
#include <ctime>

namespace {

constexpr char kRadioLostText[] = "Radio lost: the radio stopped sending, power is off";
constexpr char kStillClosingText[] = "   The radio is still closing; power-on waits for it";

// A radio without a reading (none of its sensor yet, or none at all) shows
// none rather than a number that was never measured.
void read_device_temperature()
{
    double celsius = 0.0;
    device_temperature = sdrio_get_temperature(0, &celsius) == SDRIO_OK ? celsius : std::nan("");
}

}  // namespace

void MainWindow::StatusTick()
{
    if (run_state.running &&
        (sdrio_radio_lost(sdr_settings.Rx[0].RxChannel) || sdr_thread_stream_lost()))
        GiveUpLostRadio();
    last_load = cpu_meter.get_cpu_load();
    if (record_on)
        check_recording();
    if (run_state.running) {
        read_device_temperature();
        const int ch1 = sdr_settings.Rx[0].RxChannel;
        lost_frames_text = lost_frames.update(sdrio_stream_damage(ch1));
        stream_stops_text = stream_stops.update(sdrio_stream_stops(ch1));
        // The rig-control thread tries its port again; a port that went
        // away is told as such rather than as one that does not open.
        const OmniRigReport rig = omnirig_report();
        port_notes.set_rig_control(rig.port_lost ? SerialOpenFailure{} : omnirig_port_failure());
        rig_control_text = rig_notes(rig);
    } else {
        lost_frames_text.clear();
        stream_stops_text.clear();
        rig_control_text.clear();
    }
    show_status_line();
    // The memory's highlight goes once the keyer has sent it all.
    if (cw_keying && keyer_instance && keyer_instance->GetQueueLength() == 0)
        SetKeyer(-1);
}

void MainWindow::DisplayTick()
{
    if (!run_state.running)
        return;
    ui->Spectrum->UpdateSpectrum();
    UpdateSMeter();
    if (decoder_form)
        decoder_form->UpdateStatistics();
}

// The radio stopped sending: the stream is given up, the power button shows
// the radio off, and the status line says why until the next power-on. The
// line says the power is off once it is: a stop that waits for the SDR
// thread ends when that thread does, and a press before then would only
// stop the radio again instead of starting it.
void MainWindow::GiveUpLostRadio()
{
    qWarning("Radio lost: no samples from the radio; the radio is switched off");
    RunButtonPressed();
    const auto show_lost = [this] { show_status_note(QLatin1String(kRadioLostText)); };
    if (!run_state.running || !sdr_thread_worker || !sdr_thread_worker->thread ||
        sdr_thread_worker->thread->isFinished()) {
        show_lost();
        return;
    }
    connect(sdr_thread_worker->thread, &QThread::finished, this, show_lost,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void MainWindow::show_status_note(const QString &note)
{
    status_note = note;
    show_status_line();
}

void MainWindow::add_status_note(const QString &note)
{
    // Told beside what the status line already tells, once.
    if (!note.isEmpty() && !status_note.contains(note))
        show_status_note(status_note.isEmpty() ? note : status_note + QLatin1Char(' ') + note);
}

void MainWindow::tell_antenna(bool transmit, const std::string &refused)
{
    antenna_notes[transmit] =
        refused.empty() ? QString() : QString::fromLatin1(antenna_refused_text(transmit, refused));
    show_status_line();
}

// The clock, temperature and load, then what the operator must know.
void MainWindow::show_status_line()
{
    if (!statusBar()->isEnabled())
        return;
    QString text = status_line_text(std::time(nullptr), device_temperature, last_load);
    for (const QString &note : {status_note, frequency_note, midi_map_note, antenna_notes[0], antenna_notes[1],
                                lost_frames_text, stream_stops_text, port_notes.text(), rig_control_text})
        if (!note.isEmpty())
            text += QLatin1String("   ") + note;
    if (start_after_close)
        text += QLatin1String(kStillClosingText);
    // The clock's text ends in a line feed: the line reads on after it.
    status_line->setText(text.replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

// The meters follow the panadapter's pass band; the CAT server reports the
// same reading.
void MainWindow::UpdateSMeter()
{
    PeakInfo peak{};
    ui->Spectrum->GetPeakInfo(&peak);
    const double level = smeter_level(run_state.device_open, smeter_mode, peak);
    const std::optional<int> value = smeters->UpdateSMeter(level);
    if (value && digio_instance) {
        digio_instance->SetSMeter(*value);
        digio_instance->SetSMeterDbm(level);
    }
}
