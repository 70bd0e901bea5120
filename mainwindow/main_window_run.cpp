// The power, RX2 and DIV buttons and the diversity pane's settings.
#include "core/settings.h"
#include "core/worker.h"
#include "cw/keyer.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/diversity_pane.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_hooks.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/sdr_thread.h"

#include <QIcon>

namespace {

// Long enough for a pass that waits on a device read or a sound read.
constexpr unsigned long kWorkerExitWaitMs = 5000;

void start_worker(std::unique_ptr<Worker> &slot, int kind, Worker *&global)
{
    if (slot) {
        // It never acknowledged its last stop and its thread may still be
        // inside a call: it stays allocated rather than being waited for here.
        qDebug("Worker kind %d from the last start is still running; a new one takes its place", kind);
        [[maybe_unused]] Worker *still_running = slot.release();
    }
    slot = std::make_unique<Worker>(kind);
    global = slot.get();
    slot->start();
}

// A stopped worker is released once its thread has ended, and its global
// pointer cleared; one whose body did not acknowledge is kept, as its thread
// may still be inside a call.
bool stop_worker(std::unique_ptr<Worker> &worker, Worker *&global)
{
    if (!worker)
        return true;
    if (!worker->stop() && !worker->wait_for_thread(kWorkerExitWaitMs))
        return false;
    worker->wait_for_thread(kWorkerExitWaitMs);
    if (global == worker.get())
        global = nullptr;
    worker.reset();
    return true;
}

}  // namespace

void MainWindow::Hooks::start_workers()
{
    start_worker(w->sdr_thread_worker, WORKER_SDR, sdr_worker);
    start_worker(w->digio_thread_worker, WORKER_DIGIO, digio_worker);
    // The CW decoder's worker runs only where its body is part of the program.
    if (worker_body(WORKER_DECODER))
        start_worker(w->decoder_thread_worker, WORKER_DECODER, decoder_worker);
}

bool MainWindow::Hooks::stop_workers()
{
    stop_worker(w->digio_thread_worker, digio_worker);
    stop_worker(w->decoder_thread_worker, decoder_worker);
    return stop_worker(w->sdr_thread_worker, sdr_worker);
}

void MainWindow::Hooks::radio_started()
{
    const int ch1 = sdr_settings.Rx[0].RxChannel;
    w->SetBPF(ch1, sdr_settings.Rx[0].RxFrequency);
    // What the panel was set to while the radio was off: VFO A's offset and
    // RIT, the operator's mute and the XIT offset.
    w->send_freq_shift();
    w->calls().dsprx_set_mute(ch1, w->rx_switches.mute_on);
    const TxSettings &tx1 = sdr_settings.Tx[0];
    if (w->xit_on && tx1.TxEnabled)
        w->calls().sdrio_set_tx_frequency(tx1.TxChannel, w->tx_frequency());
    w->ui->Spectrum->Start();
    power_look(w->power_on_icon);
}

void MainWindow::Hooks::radio_stopped()
{
    w->ui->Spectrum->Stop();
    power_look(w->power_off_icon);
    // The CW decoder and keyboard windows are not part of the program yet;
    // their feed is cleared so no block reaches a window that went away.
    sdr_thread_set_decoder_feed(nullptr);
}

void MainWindow::Hooks::returned_to_receive()
{
    w->mox_on = 0;
    w->ui->MoxButton->setStyleSheet(kLookGray);
    w->ui->TuneButton->setStyleSheet(kLookGray);
    w->ui->VfoBButton->setStyleSheet(kLookFlatGreen);
    w->ui->Spectrum->setTxDisplay(0);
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
    if (run_state.running)
        run_stop(calls(), *hooks, run_state);
    else
        run_start(calls(), *hooks, run_state, run_inputs());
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
