// RIT shifts the receiver by up to 9999 Hz without moving VFO A; while XIT
// is on the same offset moves the transmitter off its VFO.
#include "control/digio.h"
#include "core/settings.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/radio_modes.h"
#include "mainwindow/txrx_switch.h"

// The receive shift keeps the old offset until VFO A next changes.
void MainWindow::RitButtonPressed()
{
    if (rit_on) {
        ui->RitButton->setStyleSheet(kLookGray);
        rit_offset = 0.0;
        rit_on = 0;
    } else {
        ui->RitButton->setStyleSheet(kLookBlue);
        rit_on = 1;
    }
}

void MainWindow::XitButtonPressed()
{
    xit_on = xit_on ? 0 : 1;
    ui->XitButton->setStyleSheet(xit_on ? kLookBlue : kLookGray);
    xit_offset = xit_on ? rit_offset : 0.0;
    if (xit_on && digio_instance)
        digio_instance->SetXitFrequency(xit_offset);
    follow_transmitter();
}

void MainWindow::ClrButtonPressed()
{
    rit_offset = 0.0;
    UpdateDisplay();
}

void MainWindow::RitFreqValueChanged(double val)
{
    rit_update(val);
}

void MainWindow::rit_update(double value)
{
    if (rit_on) {
        rit_offset = value;
        if (digio_instance)
            digio_instance->SetRitFrequency(value);
        if (run_state.device_open)
            send_freq_shift();
        show_rx_scale(vfo_a.demod_hz + rit_offset);
        UpdateSMeter();
    }
    if (xit_on) {
        xit_offset = value;
        if (digio_instance)
            digio_instance->SetXitFrequency(value);
        follow_transmitter();
    }
    UpdateDisplay();
}

// Split off, the transmitter is on the receive frequency, as any operator
// means by it.
double MainWindow::tx_frequency() const
{
    const double vfo_hz = split_on() ? vfo_b.centre_hz : vfo_a.demod_hz;
    return vfo_hz + (xit_on ? xit_offset : 0.0);
}

void MainWindow::send_tx_frequency()
{
    const TxSettings &tx1 = sdr_settings.Tx[0];
    if (run_state.running && tx1.TxEnabled)
        calls().sdrio_set_tx_frequency(tx1.TxChannel, tx_frequency());
}

void MainWindow::follow_transmitter()
{
    send_tx_frequency();
    if (tx_display_on)
        show_tx_spectrum(true);
}

void MainWindow::send_tx_mode()
{
    const TxSettings &tx1 = sdr_settings.Tx[0];
    if (!run_state.device_open || !tx1.TxEnabled)
        return;
    mode_send_tx(calls(), tx1.TxChannel, transmit_mode(sdr_settings));
    // While tuning the carrier stays, at the new transmit mode's offset.
    txrx_tune_carrier(calls());
}
