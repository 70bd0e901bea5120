// RIT shifts the receiver by up to 9999 Hz without moving VFO A; while XIT
// is on the same offset moves the transmitter off VFO B.
#include "control/digio.h"
#include "core/settings.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"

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
    send_tx_frequency();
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
        ui->Spectrum->setFrequencies(vfo_a.centre_hz, vfo_a.demod_hz + rit_offset);
        if (run_state.device_open)
            send_freq_shift();
        ui->Spectrum->DrawBackground();
        UpdateSMeter();
    }
    if (xit_on) {
        xit_offset = value;
        if (digio_instance)
            digio_instance->SetXitFrequency(value);
        send_tx_frequency();
    }
    UpdateDisplay();
}

double MainWindow::tx_frequency() const
{
    return vfo_b.centre_hz + (xit_on ? xit_offset : 0.0);
}

void MainWindow::send_tx_frequency()
{
    const TxSettings &tx1 = sdr_settings.Tx[0];
    if (run_state.running && tx1.TxEnabled)
        calls().sdrio_set_tx_frequency(tx1.TxChannel, tx_frequency());
}
