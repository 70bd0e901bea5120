// The CAT server's set commands, applied on the GUI thread as if the operator
// had used the control. The window keeps the server's copy of the state
// current where that state changes (VFOs, modes, S-meter, offsets).
#include "control/digio.h"
#include "core/settings.h"
#include "mainwindow/band_switch.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/vfo.h"
#include "radio/sdrio_types.h"

#include <QDebug>

namespace {

constexpr char kCatGoneWhileTransmittingText[] = "CAT port gone while transmitting: back to receive";

}  // namespace

// A VFO A set into another band, with the set waiting right behind it into
// a third: applied one by one, the band it enters is left at once, and all
// that visit leaves is what leaving stores. That is stored without the
// switch's work on the panel, radio and DSP, so a client stepping through
// bands costs the window one switch per turn, not one per set. Where the
// switch does more (linked VFOs, keyed, a Lime's bandwidth) it is made.
bool MainWindow::pass_through_band(int band, double hz)
{
    const std::optional<double> next = digio_instance ? digio_instance->NextVfoA() : std::nullopt;
    const bool linked = vfo_link == 1 || vfo_link == 2;
    if (!next || linked || !receiving || sdr_settings.SdrDevice == SDRIO_LIME)
        return false;
    const int next_band = band_holding(sdr_settings, *next);
    if (next_band < 0 || next_band == band)
        return false;
    band_save_panel(sdr_settings, 0, front_panel());
    // As the band's load and the leave store them: the VFOs tuned to its
    // frequencies, and its transmit mode its receive mode.
    BandSettings &m = sdr_settings.Band[band];
    m.RxFrequency = vfo_round(hz);
    m.TxFrequency = vfo_round(m.TxFrequency);
    m.TxMode = m.RxMode;
    // The panel still holds the band it was on: the next set switches even
    // back into that band, as it would from the one passed through.
    band_passed = true;
    qDebug("DigioSetVfoAFrequency passed through band %d", band);
    return true;
}

void MainWindow::DigioSetVfoAFrequency(double val)
{
    const int band = band_holding(sdr_settings, val);
    const bool switches = band >= 0 && (band != sdr_settings.BandSelect || band_passed);
    band_passed = false;
    if (switches && pass_through_band(band, val))
        return;
    if (band >= 0) {
        sdr_settings.Band[band].RxFrequency = val;
        if (switches) {
            // Back into the band the panel holds: its memory was saved when
            // the set before passed through another band.
            if (band == sdr_settings.BandSelect)
                sdr_settings.BandSelect = -1;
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
    cat_keyed = mode == 1 && !receiving;
}

// A client that keyed the radio and went (its program ended, the cable was
// pulled) can no longer unkey it: the radio goes back to receive.
void MainWindow::DigioPortClosed()
{
    if (!cat_keyed)
        return;
    cat_keyed = false;
    if (receiving)
        return;
    SetTxRx(0);
    qDebug("%s", kCatGoneWhileTransmittingText);
    show_status_note(QLatin1String(kCatGoneWhileTransmittingText));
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
