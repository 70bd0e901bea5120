// The power, RX2 and DIV buttons and the diversity pane's settings.
#include "control/digio.h"
#include "core/band_memory_check.h"
#include "core/settings.h"
#include "core/worker.h"
#include "cw/decoder_thread.h"
#include "cw/keyer.h"
#include "mainwindow/band_switch.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/diversity_pane.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_decoder.h"
#include "mainwindow/main_window_hooks.h"
#include "mainwindow/main_window_launchers.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/sdr_thread.h"
#include "mainwindow/tuning_limits.h"
#include "platform/serial/serial_open_failure.h"
#include "radio/rigfile/omnirig.h"
#include "radio/sdrio_ranges.h"

#include <QIcon>
#include <QThread>

#include <chrono>
#include <limits>

namespace {

void start_worker(WorkerHandle &slot, int kind, Worker *&global)
{
    // One that never acknowledged its last stop was detached when it was
    // let go; a new one takes its place.
    slot.reset();
    slot.reset(new Worker(kind));
    global = slot.get();
    slot->start();
}

// Lets a worker go once its stop was asked for: deleted when its thread ends
// by the deadline, otherwise detached (logged) to end on its own.
void let_go(WorkerHandle &worker, Worker *&global)
{
    if (global == worker.get())
        global = nullptr;
    worker.reset();
}

using Clock = std::chrono::steady_clock;

unsigned long ms_left(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<unsigned long>(left.count()) : 0;
}

}  // namespace

void MainWindow::Hooks::start_workers()
{
    sdr_thread_stream_watch_reset();
    start_worker(w->sdr_thread_worker, WORKER_SDR, sdr_worker);
    // CAT clients are refused what the radio just opened cannot tune.
    if (digio_instance) {
        const SdrioFrequencyRange range = sdrio_settings_frequency_range(sdr_settings);
        digio_instance->SetTuningRange(range.lowest, range.highest);
    }
    start_worker(w->digio_thread_worker, WORKER_DIGIO, digio_worker);
    // The CW decoder's worker runs only where its body is part of the program.
    if (worker_body(WORKER_DECODER))
        start_worker(w->decoder_thread_worker, WORKER_DECODER, decoder_worker);
    w->display_timer.start();
}

// Every worker is asked at once and all share one wait of kWorkerGuiWaitMs,
// so the GUI thread never waits longer on a stop. The CAT server and the CW
// decoder are let go either way; the SDR thread is kept while it has not
// acknowledged, as it may still be inside a call on the device.
bool MainWindow::Hooks::stop_workers()
{
    w->display_timer.stop();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWorkerGuiWaitMs);
    for (WorkerHandle *slot : {&w->digio_thread_worker, &w->decoder_thread_worker, &w->sdr_thread_worker})
        if (*slot)
            (*slot)->request_stop();
    // The CW decoder thread waits for its frames, not on the handshake.
    decoder_thread_wake();
    if (w->digio_thread_worker)
        w->digio_thread_worker->wait_stopped(ms_left(deadline));
    let_go(w->digio_thread_worker, digio_worker);
    if (w->decoder_thread_worker)
        w->decoder_thread_worker->wait_stopped(ms_left(deadline));
    let_go(w->decoder_thread_worker, decoder_worker);
    if (w->sdr_thread_worker && !w->sdr_thread_worker->wait_stopped(ms_left(deadline)))
        return false;
    let_go(w->sdr_thread_worker, sdr_worker);
    return true;
}

void MainWindow::Hooks::radio_started()
{
    const int ch1 = sdr_settings.Rx[0].RxChannel;
    // The mcHF opened its rig-control port with the radio, or failed to; the
    // status line below shows which.
    w->port_notes.set_rig_control(omnirig_port_failure());
    w->midi_map_note.clear();  // told since the start
    w->show_status_note({});
    w->tell_antenna(false, w->run_state.refused_antennas.rx);
    w->tell_antenna(true, w->run_state.refused_antennas.tx);
    w->lost_frames.reset();
    w->stream_stops.reset();
    w->SetBPF(ch1, sdr_settings.Rx[0].RxFrequency);
    // What the panel was set to while the radio was off, or while it opened:
    // VFO A's offset and RIT, the operator's mute and the transmit frequency
    // (the start tuned the transmitter to VFO B; split off or XIT move it).
    w->send_freq_shift();
    w->calls().dsprx_set_mute(ch1, w->rx_switches.mute_on);
    const TxSettings &tx1 = sdr_settings.Tx[0];
    if (tx1.TxEnabled)
        w->calls().sdrio_set_tx_frequency(tx1.TxChannel, w->tx_frequency());
    w->send_pixel_power();
    // A recording armed while the radio was off started with it, or not.
    if (w->record_on) {
        if (w->run_state.record_status != 0) {
            w->record_on = 0;
            w->ui->RecordButton->setStyleSheet(kLookGray);
        }
        w->recording_note(w->run_state.record_status);
    }
    w->ui->Spectrum->Start();
    power_look(w->power_on_icon);
}

void MainWindow::Hooks::radio_stopped()
{
    w->port_notes.set_rig_control({});  // the radio closes its rig-control port
    w->rig_control_text.clear();        // and ends its rig-control thread
    // A radio that is off has no temperature: its last reading is no news.
    device_temperature = std::numeric_limits<double>::quiet_NaN();
    w->tell_antenna(false, {});
    w->tell_antenna(true, {});
    w->ui->Spectrum->Stop();
    // The device is closed: the meters fall to rest.
    w->smeters->ClearHold();
    w->UpdateSMeter();
    power_look(w->power_off_icon);
    decoder_window_close();
    close_cw_keyboard();
}

void MainWindow::Hooks::start_failed(const std::string &why)
{
    w->show_status_note(QStringLiteral("Power-on failed: ") + QString::fromStdString(why));
}

void MainWindow::Hooks::returned_to_receive()
{
    w->mox_on = 0;
    w->ui->MoxButton->setStyleSheet(kLookGray);
    w->ui->TuneButton->setStyleSheet(kLookGray);
    w->show_transmit_vfo(false);
    if (digio_instance)
        digio_instance->SetTransmitting(false);
    w->show_tx_spectrum(false);
    w->SetKeyer(-1);
    w->flush_keyer();
}

void MainWindow::Hooks::rx2_shown(bool on)
{
    w->ui->Rx2Button->setStyleSheet(on ? kLookBlue : kLookGray);
}

void MainWindow::Hooks::diversity_shown(bool on)
{
    w->ui->DiversityButton->setStyleSheet(on ? kLookOrange : kLookGray);
    if (diversity_pane)
        diversity_pane->setVisible(on);
}

void MainWindow::Hooks::power_look(const QPixmap &icon)
{
    QPushButton *run = w->ui->RunButton;
    run->setStyleSheet(kLookGray);
    run->setIcon(QIcon(icon));
    run->setIconSize(QSize(run->width() * 8 / 10, run->height() * 8 / 10));
}

RunInputs MainWindow::run_inputs()
{
    RunInputs in;
    int top = 0;
    int bottom = 0;
    ui->Spectrum->GetSpectrumGeometry(&top, &bottom, &in.width, &in.height);
    in.pan = ui->PanSlider->value() / 100.0;
    in.zoom = ui->ZoomSlider->value() / 100.0;
    in.rx_antenna = ui->VfoAAntenna->currentText().toLatin1().toStdString();
    in.tx_antenna = ui->VfoBAntenna->currentText().toLatin1().toStdString();
    in.fm_deviation = fm_deviation;
    in.squelch_on = squelch_on;
    in.squelch_level = squelch_level;
    in.record_on = record_on != 0;
    return in;
}

void MainWindow::RunButtonPressed()
{
    if (run_state.starting) {
        run_call_off(calls(), run_state);
        show_status_note(QStringLiteral("Power-on called off"));
        return;
    }
    if (!run_state.running) {
        // A new attempt: what the last one (or a lost radio) left is stale.
        show_status_note({});
        start_when_closed();
        return;
    }
    if (run_stop(calls(), *hooks, run_state) || !sdr_thread_worker || !sdr_thread_worker->thread)
        return;
    // The SDR thread has not acknowledged yet: the stop is finished when its
    // thread ends, instead of the GUI thread waiting for it.
    connect(sdr_thread_worker->thread, &QThread::finished, this, [this] {
        if (run_state.running)
            run_stop(calls(), *hooks, run_state);
    }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

// The last radio may still be closing on the closer's thread: the start
// waits for that close without holding the window, and a second press while
// it waits calls the start off.
void MainWindow::start_when_closed()
{
    DeviceCloser &closer = DeviceCloser::instance();
    if (start_after_close) {
        start_after_close = false;
        disconnect(close_watch);
        qDebug("Power-on called off while the radio was still closing");
        return;
    }
    if (!closer.pending()) {
        start_now();
        return;
    }
    qWarning("The radio is still closing; it starts once the close has ended");
    start_after_close = true;
    close_watch = connect(&closer, &DeviceCloser::closed, this, [this] { start_if_closed(); }, Qt::QueuedConnection);
    // A close that ended before the watch was made has sent its signal
    // already: the start goes ahead here.
    start_if_closed();
}

// The start that waits for the close goes ahead once no close is left.
void MainWindow::start_if_closed()
{
    if (!start_after_close || DeviceCloser::instance().pending())
        return;
    start_after_close = false;
    disconnect(close_watch);
    start_now();
}

// The radio may take seconds to answer; the window tells it is waiting.
void MainWindow::start_now()
{
    frequency_note = tune_within_radio();
    if (!frequency_note.isEmpty())
        qWarning("%s", qUtf8Printable(frequency_note));
    run_start(calls(), *hooks, run_state, run_inputs());
    if (run_state.starting)
        show_status_note(QStringLiteral("Power-on: opening the radio \"%1\"...")
                             .arg(QString::fromUtf8(sdr_settings.DeviceName)));
}

// A radio refuses a frequency beyond it, and the power-on would fail until
// the operator retuned by hand; the radio starts where it can instead. A band
// it cannot tune at all gives way to the first band it can, so this ends.
QString MainWindow::tune_within_radio()
{
    const FrequencyRange radio = sdrio_settings_frequency_range(sdr_settings);
    const auto takes = [&radio] {
        return radio.contains(sdr_settings.Rx[0].RxFrequency) && radio.contains(sdr_settings.Tx[0].TxFrequency);
    };
    if (takes() || !band_index_valid(sdr_settings.BandSelect))
        return {};
    const double refused =
        radio.contains(sdr_settings.Rx[0].RxFrequency) ? sdr_settings.Tx[0].TxFrequency : sdr_settings.Rx[0].RxFrequency;
    const QString band = QString::fromUtf8(sdr_settings.Band[sdr_settings.BandSelect].Name);
    // What the radio cannot take is not kept for the close to write back.
    tune_band_defaults();
    if (!takes()) {
        const int within = first_band_within_radio(radio);
        if (within < 0)
            return {};  // no band at all: the radio says what it refuses
        SetBand(0, within);
        SetBandBank(band_bank_of(within));
        if (!takes())
            tune_band_defaults();
    }
    return start_retuned_note(sdr_settings.DeviceName, radio, refused, band,
                              QString::fromUtf8(sdr_settings.Band[sdr_settings.BandSelect].Name),
                              sdr_settings.Rx[0].RxFrequency);
}

void MainWindow::tune_band_defaults()
{
    BandSettings &memory = sdr_settings.Band[sdr_settings.BandSelect];
    const BandFrequencies d = band_default_frequencies(sdr_settings.BandSelect);
    memory.RxFrequency = d.rx;
    memory.TxFrequency = d.tx;
    VfoAFreqValueChanged(d.rx, true);
    VfoBFreqValueChanged(d.tx, true);
}

void MainWindow::Rx2ButtonPressed()
{
    run_rx2_button(calls(), *hooks, vfo_b.demod_hz);
}

void MainWindow::DiversityButtonPressed()
{
    run_diversity_button(calls(), *hooks, run_state, vfo_a.demod_hz, diversity);
}

void MainWindow::DiversitySettingsChanged()
{
    if (diversity_pane) {
        diversity_pane->GetGain(&diversity.gain);
        diversity_pane->GetPhase(&diversity.phase_deg);
        diversity_pane->GetRxSelect(&diversity.ref);
    }
    run_diversity_settings(calls(), run_state, diversity);
}
