// Receive/transmit switching on the front panel: MOX, Tune and the switch
// the CAT server asks for.
#include "control/digio.h"
#include "core/settings.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/tx_vfo_looks.h"
#include "mainwindow/txrx_switch.h"

class MainWindow::TxRxLooks final : public TxRxHooks {
public:
    explicit TxRxLooks(MainWindow *w) : w(w) {}

    void keyer_cleared() override { w->SetKeyer(-1); w->flush_keyer(); }
    void mox_shown(bool on) override { w->ui->MoxButton->setStyleSheet(on ? kLookBlue : kLookGray); }
    void tune_shown(bool on) override { w->ui->TuneButton->setStyleSheet(on ? kLookBlue : kLookGray); }
    void transmitter_keyed(bool keyed) override { w->show_transmit_vfo(keyed); }
    void tx_display(bool on) override { w->show_tx_spectrum(on); }

private:
    MainWindow *w;
};

// The transmit analyzer sees the transmitter's own stream, which is centred
// on the transmit frequency at the transmit rate: while it is shown, the
// panadapter's scale is the transmitter's, so the signal is drawn where it
// goes out; back on receive, VFO A's.
void MainWindow::show_tx_spectrum(bool on)
{
    SpectrumPlot *spectrum = ui->Spectrum;
    tx_display_on = on;
    spectrum->setTxDisplay(on ? 1 : 0);
    if (!on) {
        spectrum->setSampleRate(sdr_settings.Rx[0].RxSampleRate);
        show_rx_scale(vfo_a.demod_hz + (rit_on ? rit_offset : 0.0));
        return;
    }
    const double tx_hz = tx_frequency();
    spectrum->setSampleRate(sdr_settings.Tx[0].TxSampleRate);
    spectrum->setFrequencies(tx_hz, tx_hz);
    spectrum->DrawBackground();
}

// Tuning VFO A while keyed must not put its scale under the transmitter's
// trace: the receive scale comes back with receive.
void MainWindow::show_rx_scale(double demod_hz)
{
    if (tx_display_on)
        return;
    ui->Spectrum->setFrequencies(vfo_a.centre_hz, demod_hz);
    ui->Spectrum->DrawBackground();
}

void MainWindow::show_transmit_vfo(bool keyed)
{
    const TxVfoLooks looks = tx_vfo_looks(split_on(), keyed, sdr_settings.Rx[0].RxEnabled,
                                          sdr_settings.Tx[0].TxEnabled);
    ui->VfoAButton->setStyleSheet(looks.rx_badge);
    ui->VfoAButton->setText(looks.rx_badge_caption);
    ui->VfoBButton->setStyleSheet(looks.tx_badge);
    const char *vfo_b_look = looks.vfo_b_in_use ? "" : kLookNotInUse;
    ui->VfoBFrequency->setStyleSheet(vfo_b_look);
    ui->VfoBModeLabel->setStyleSheet(vfo_b_look);
    UpdateBandInfo(vfo_a.demod_hz / 1e6, vfo_b.demod_hz / 1e6);
}

// Whatever keyed the radio, CAT reports what the SDR thread does.
template <typename Step>
void MainWindow::with_txrx(Step step)
{
    TxRxLooks looks(this);
    TxRxState state;
    state.device_open = run_state.device_open;
    state.mox_on = mox_on;
    state.mute_on = rx_switches.mute_on;
    step(calls(), looks, state);
    mox_on = state.mox_on;
    if (digio_instance)
        digio_instance->SetTransmitting(!receiving);
}

void MainWindow::SetTxRx(int mode)
{
    with_txrx([mode](RadioCalls &c, TxRxHooks &h, TxRxState &s) { txrx_switch(c, h, s, mode); });
}

// The operator's MOX and Tune take the keying over from a CAT client.
void MainWindow::MoxButtonPressed()
{
    cat_keyed = false;
    with_txrx(txrx_mox_pressed);
}

void MainWindow::TuneButtonPressed()
{
    cat_keyed = false;
    with_txrx(txrx_tune_pressed);
}
