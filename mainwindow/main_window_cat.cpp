// The CAT server's set commands, applied on the GUI thread as if the operator
// had used the control. The window keeps the server's copy of the state
// current where that state changes (VFOs, modes, S-meter, offsets).
#include "core/settings.h"
#include "mainwindow/band_switch.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_globals.h"

#include <QDebug>

void MainWindow::DigioSetVfoAFrequency(double val)
{
    const int band = band_holding(sdr_settings, val);
    if (band >= 0) {
        sdr_settings.Band[band].RxFrequency = val;
        if (band != sdr_settings.BandSelect) {
            SetBand(0, band);
            qDebug("DigioSetVfoAFrequency resulted in a band change");
            SetBandBank(band_bank_of(band));
        }
    }
    qDebug("DigioSetVfoAFrequency change: %9.5f", val);
    VfoAFreqValueChanged(val, false);
}

void MainWindow::DigioSetVfoBFrequency(double val)
{
    qDebug("DigioSetVfoBFrequency change: %9.5f", val);
    VfoBFreqValueChanged(val, true);
}

void MainWindow::DigioSetVfoAMode(int mode)
{
    qDebug("DigioSetVfoAMode change: %d", mode);
    SetMode(0, mode, mode);
}

// The server never asks for it: VFO B's mode follows VFO A's.
void MainWindow::DigioSetVfoBMode(int mode)
{
    qDebug("DigioSetVfoBMode change: %d", mode);
}

void MainWindow::DigioBandChange(int direction)
{
    if (direction == 1)
        BandUpButtonPressed();
    else if (direction == -1)
        BandDownButtonPressed();
    qDebug("DigioBandChange change: %d", sdr_settings.BandSelect);
}

// A "TX;" while the radio already transmits (keyed by MOX, Tune or an
// earlier "TX;") keeps it keyed as it is: switching again would empty the
// CW keyer's queue under a memory being sent.
void MainWindow::DigioSetTxRx(int mode)
{
    qDebug("DigioSetTxRx mode: %d", mode);
    if (mode == 1 && !receiving)
        return;
    SetTxRx(mode);
}

// As the SPLT button would: pressed only when split is to change.
void MainWindow::DigioSetSplit(bool on)
{
    if (on != (vfo_link == 3))
        SplitButtonPressed();
    qDebug("DigioSetSplit change: %d", on ? 1 : 0);
}

// The server thread's word on its port, queued to the GUI thread.
void MainWindow::DigioPortFailure(int com, const QString &reason)
{
    if (port_notes.set_digio({com, reason}))
        show_status_line();
}
