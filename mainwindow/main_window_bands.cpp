// Band memories, operating modes and filter presets on the front panel.
#include "control/digio.h"
#include "core/settings.h"
#include "mainwindow/band_plan.h"
#include "mainwindow/band_switch.h"
#include "mainwindow/bpf_table.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/filter_table.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/radio_modes.h"
#include "mainwindow/txrx_switch.h"

#include <QDebug>

#include <array>

namespace {

// Ties the front panel's band, mode and filter buttons to the settings, the display and the radio.
// A band change runs downward: SetBand lets band_switch work on the settings, then calls SetMode,
// SetFilter and SetBPF with what they now hold, and SetMode in turn calls SetFilter. SetMode and
// SetFilter also write the choice into the memory of the band in BandSelect, so that index has to
// be right before they run. Settings and buttons are updated even with the radio closed; calls to
// the device wait for device_open or running in run_state. The one-line slots at the end feed
// fixed numbers into these methods.
constexpr char kBandTxLook[] = "background-color: green; color:white;";
constexpr char kBandRxLook[] = "background-color: red; color:white;";

// The position in the array is the band index, so B1_Button stands at 0 and B24_Button at 23.
// SetBand and SetBandBank index it directly, so a button moved here would light or show for the
// wrong band.
std::array<QPushButton *, kNumBands> band_buttons(Ui_MainWindow *ui)
{
    return {
        ui->B1_Button,  ui->B2_Button,  ui->B3_Button,  ui->B4_Button,  ui->B5_Button,
        ui->B6_Button,  ui->B7_Button,  ui->B8_Button,  ui->B9_Button,  ui->B10_Button,
        ui->B11_Button, ui->B12_Button, ui->B13_Button, ui->B14_Button, ui->B15_Button,
        ui->B16_Button, ui->B17_Button, ui->B18_Button, ui->B19_Button, ui->B20_Button,
        ui->B21_Button, ui->B22_Button, ui->B23_Button, ui->B24_Button};
}

// Position is the preset index, F1_Button at 0 to F12_Button at 11, the same numbers the F slots
// pass to SetFilter.
std::array<QPushButton *, kFilterPresetCount> filter_buttons(Ui_MainWindow *ui)
{
    return {
        ui->F1_Button, ui->F2_Button, ui->F3_Button, ui->F4_Button,  ui->F5_Button,  ui->F6_Button,
        ui->F7_Button, ui->F8_Button, ui->F9_Button, ui->F10_Button, ui->F11_Button, ui->F12_Button};
}

// The keypad button of a mode; null for 11 and codes outside the table.
QPushButton *mode_button(Ui_MainWindow *ui, int mode)
{
    // The mode code itself is the index, so the order must follow the codes and not the layout of
    // the keypad. The null holds place 11 open, which keeps WFM_Button at 12.
    QPushButton *const buttons[kFilterModes] = {
        ui->LSB_Button, ui->USB_Button, ui->DSB_Button,  ui->CWL_Button,  ui->CWH_Button,
        ui->FM_Button,  ui->AM_Button,  ui->DIGU_Button, ui->SPEC_Button, ui->DIGL_Button,
        ui->SAM_Button, nullptr,        ui->WFM_Button};
    return mode >= 0 && mode < kFilterModes ? buttons[mode] : nullptr;
}

}  // namespace

// A snapshot of the panel as it stands at the call. SetBand takes it as an argument of
// band_switch, before it overwrites the centre frequencies and antenna boxes, so the values still
// belong to the band being left.
BandPanel MainWindow::front_panel() const
{
    BandPanel panel;
    panel.vfo_a_centre_hz = vfo_a.centre_hz;
    panel.vfo_b_centre_hz = vfo_b.centre_hz;
    panel.rx_antenna = ui->VfoAAntenna->currentIndex();
    panel.tx_antenna = ui->VfoBAntenna->currentIndex();
    return panel;
}

void MainWindow::SetBand(int channel, int band)
{
    // A refused switch returns before any button, frequency or device call, so the panel stays as
    // it was.
    if (!band_switch(sdr_settings, channel, band, front_panel()))
        return;
    band_passed = false;
    if (digio_instance)
        digio_instance->SetBandSelect(band);

    ui->BandButton->setStyleSheet(kLookGray);
    const auto buttons = band_buttons(ui);
    for (int b = 0; b < kNumBands; ++b)
        buttons[b]->setStyleSheet(kLookGray);
    buttons[band]->setStyleSheet(kLookBlue);

    // These are references into the live settings, read only after band_switch has succeeded; read
    // earlier, they could show the old band's values.
    const RxSettings &r = sdr_settings.Rx[channel];
    const TxSettings &t = sdr_settings.Tx[channel];
    const BandSettings &n = sdr_settings.Band[band];
    vfo_a.centre_hz = r.RxFrequency;
    vfo_b.centre_hz = t.TxFrequency;
    ui->VfoAAntenna->setCurrentIndex(n.RxAntenna);
    ui->VfoBAntenna->setCurrentIndex(n.TxAntenna);

    // The mode goes first because SetFilter looks up the passband by the mode stored in the
    // settings.
    SetMode(r.RxChannel, r.RxMode, t.TxMode);
    SetFilter(r.RxChannel, sdr_settings.FilterSelect);
    SetBPF(r.RxChannel, r.RxFrequency);
    VfoAFreqValueChanged(r.RxFrequency, true);
    VfoBFreqValueChanged(t.TxFrequency, true);
    // Gains go out only while the radio runs, and the transmit gain only when transmitter 0 is
    // enabled.
    if (run_state.running) {
        calls().sdrio_set_rx_gain(0, sdr_settings.Rx[0].RxGain);
        if (sdr_settings.Tx[0].TxEnabled)
            calls().sdrio_set_tx_gain(0, sdr_settings.Tx[0].TxGain);
    }
}

// Shows the buttons of one bank and hides the others. The selected band is not changed, so its
// blue button may be out of sight afterwards.
void MainWindow::SetBandBank(int bank)
{
    selected_band_bank = bank;
    const auto buttons = band_buttons(ui);
    for (int b = 0; b < kNumBands; ++b) {
        const bool shown = band_bank_of(b) == bank;
        buttons[b]->setVisible(shown);
        buttons[b]->setEnabled(shown);
    }
}

void MainWindow::BandButtonPressed()
{
    // Cycles through banks 0, 1 and 2: from 1 the next is 2, and from 2 it goes back to 0.
    SetBandBank(selected_band_bank >= 2 ? 0 : selected_band_bank + 1);
}

namespace {

// The next band in the given direction, or -1 at the end of the list.
int neighbour_band(int band, int step)
{
    const int next = band + step;
    // Both ends are checked, so an invalid current band gives -1 too. From band 5 a step of 1
    // gives 6; from band 0 a step of -1 gives -1, with no wrap to the other end.
    return band_index_valid(band) && band_index_valid(next) ? next : -1;
}

}  // namespace

// Band down moves to the next higher memory index, band up to the next
// lower one; at the end of the list the button only flashes.
void MainWindow::StepBand(QWidget *button, int step)
{
    button->setStyleSheet(kLookBlue);
    const int next = neighbour_band(sdr_settings.BandSelect, step);
    if (next >= 0) {
        SetBand(0, next);
        // SetBand leaves the bank alone, so the bank is switched here to bring the new band's
        // button into view.
        SetBandBank(band_bank_of(next));
    }
    button->setStyleSheet(kLookGray);
}

void MainWindow::BandDownButtonPressed()
{
    StepBand(ui->BandDownButton, 1);
}

void MainWindow::BandUpButtonPressed()
{
    StepBand(ui->BandUpButton, -1);
}

// VFO B's bar tells nothing about the transmitter with split off: it is
// shown as not in use, so its red does not read as transmitting out of band.
void MainWindow::UpdateBandInfo(double rx_mhz, double tx_mhz)
{
    // Both bars go through the same steps, each with its own frequency in MHz, not Hz.
    for (auto [label, mhz] : {std::pair{ui->VfoABandInfo, rx_mhz}, std::pair{ui->VfoBBandInfo, tx_mhz}}) {
        const BandPlanEntry *row = band_plan_lookup(mhz);
        const bool in_use = label == ui->VfoABandInfo || split_on();
        // The tests run in this order: a bar not in use is gray whatever its frequency, a band
        // plan row that allows transmitting is green, and the rest is red, including a frequency
        // with no row. The caption is set in all three cases.
        label->setStyleSheet(!in_use ? kLookFlatGray : row && row->tx_allowed ? kBandTxLook : kBandRxLook);
        label->setText(row ? QString::fromLatin1(row->name) : QStringLiteral("General Coverage"));
    }
}

// Picks the filter from the frequency in Hz and writes its number to the radio's GPIO. It does
// nothing when the settings say no filter board is present or while the device is closed.
void MainWindow::SetBPF(int channel, double frequency_hz)
{
    if (!sdr_settings.BpfPresent)
        return;
    const int filter = bpf_filter_for(frequency_hz);
    if (!run_state.device_open)
        return;
    calls().sdrio_gpio_write(channel, filter);
    // The log shows MHz, so 14200000 Hz is printed as 14.20.
    if (debug_enabled)
        qDebug("SetBPF: frequency: %5.2f filter: %d", frequency_hz / 1e6, filter);
}

void MainWindow::SetMode(int channel, int rx_mode, int tx_mode)
{
    // The channel indexes both the Rx and the Tx blocks below, so it must lie within both counts.
    if (channel < 0 || channel >= kNumReceivers || channel >= kNumTransmitters) {
        qWarning("SetMode: channel %d outside the receiver blocks; ignored", channel);
        return;
    }
    RxSettings &r = sdr_settings.Rx[channel];
    TxSettings &t = sdr_settings.Tx[channel];
    // The settings are written before anything else because later steps read them back: SetFilter
    // takes the receive mode from there, and transmit_mode works from the whole settings.
    sdr_settings.ModeSelect = rx_mode;
    r.RxMode = rx_mode;
    t.TxMode = tx_mode;
    // The band memory follows, so a restart comes back in this mode.
    if (band_index_valid(sdr_settings.BandSelect)) {
        BandSettings &memory = sdr_settings.Band[sdr_settings.BandSelect];
        memory.RxMode = rx_mode;
        memory.TxMode = tx_mode;
    }
    if (digio_instance) {
        digio_instance->SetRxMode(rx_mode);
        digio_instance->SetTxMode(tx_mode);
    }
    // All mode buttons are cleared first so that one at most ends up blue; code 11 has no button
    // and is skipped.
    for (int m = 0; m < kFilterModes; ++m)
        if (QPushButton *b = mode_button(ui, m))
            b->setStyleSheet(kLookGray);
    cw_keying = mode_is_cw(rx_mode);
    // The present deviation goes in along with the mode, and the result replaces it.
    fm_deviation = rx_fm_deviation(rx_mode, fm_deviation);
    QPushButton *rx_button = mode_button(ui, rx_mode);
    // The keypad shows the mode of the selected VFO only: the receive mode when vfo_select is 0,
    // the transmit mode when it is 1. After WFM, which pairs with FM on transmit, the second case
    // lights the FM button.
    if (vfo_select == 0 && rx_button)
        rx_button->setStyleSheet(kLookBlue);
    if (const char *name = mode_name(rx_mode))
        ui->VfoAModeLabel->setText(name);
    // The preset captions depend on the mode, so they are renewed before SetFilter marks one of
    // them.
    ChangeFilterSelections(channel, rx_mode);
    QPushButton *tx_button = mode_button(ui, tx_mode);
    if (vfo_select == 1 && tx_button)
        tx_button->setStyleSheet(kLookBlue);
    // VFO B's label names the mode tx_mode_sent returns, which need not be the tx_mode whose
    // button is lit.
    if (const char *name = mode_name(tx_mode_sent(tx_mode)))
        ui->VfoBModeLabel->setText(name);
    SetFilter(r.RxChannel, sdr_settings.FilterSelect);
    if (!run_state.device_open)
        return;
    ModeDspInputs in;
    in.rx_channel = r.RxChannel;
    in.rx_mode = rx_mode;
    in.tx_enabled = t.TxEnabled;
    in.tx_channel = t.TxChannel;
    // Taken from the settings and not from the tx_mode argument, because SPLT decides which VFO's
    // mode is transmitted.
    in.tx_mode = transmit_mode(sdr_settings);
    in.fm_deviation = fm_deviation;
    in.squelch_on = squelch_on;
    in.squelch_level = squelch_level;
    in.volume = sdr_settings.Volume;
    mode_send(calls(), in);
    // While tuning the carrier stays, at the new transmit mode's offset.
    txrx_tune_carrier(calls());
}

// Marks the preset, stores it in the settings and the current band's memory, redraws the passband
// and, with the device open, sends it to the DSP. The channel serves only to find the mode; one
// out of range gives mode -1 for the lookup.
void MainWindow::SetFilter(int channel, int filter)
{
    const int mode = channel >= 0 && channel < kNumReceivers ? sdr_settings.Rx[channel].RxMode : -1;
    const auto buttons = filter_buttons(ui);
    for (int f = 0; f < kFilterPresetCount; ++f)
        buttons[f]->setStyleSheet(kLookGray);
    // An index without a button leaves the whole row gray.
    if (filter >= 0 && filter < kFilterPresetCount)
        buttons[filter]->setStyleSheet(kLookBlue);
    sdr_settings.FilterSelect = filter;
    if (band_index_valid(sdr_settings.BandSelect))
        sdr_settings.Band[sdr_settings.BandSelect].RxFilter = filter;
    const FilterEntry &e = filter_preset(mode, filter);
    ui->Spectrum->setPassband(e.low_hz, e.high_hz);
    ui->Spectrum->DrawBackground();
    if (run_state.device_open)
        filter_send(calls(), sdr_settings.Rx[0].RxChannel, mode, filter);
}

// Renames the preset buttons to their widths in the given mode. The selected index stays, so the
// same button can mean another width after a mode change; callers follow up with SetFilter to
// apply it.
void MainWindow::ChangeFilterSelections(int, int mode)
{
    const auto buttons = filter_buttons(ui);
    for (int f = 0; f < kFilterPresetCount; ++f)
        buttons[f]->setText(filter_caption(filter_preset(mode, f).width_hz));
}

// The mode buttons act on channel 0 and set receive and transmit to the same mode, WFM excepted.
void MainWindow::LSB_ButtonPressed() { SetMode(0, MODE_LSB, MODE_LSB); }
void MainWindow::USB_ButtonPressed() { SetMode(0, MODE_USB, MODE_USB); }
void MainWindow::DSB_ButtonPressed() { SetMode(0, MODE_DSB, MODE_DSB); }
void MainWindow::CWL_ButtonPressed() { SetMode(0, MODE_CWL, MODE_CWL); }
void MainWindow::CWH_ButtonPressed() { SetMode(0, MODE_CWH, MODE_CWH); }
void MainWindow::FM_ButtonPressed() { SetMode(0, MODE_FM, MODE_FM); }
void MainWindow::AM_ButtonPressed() { SetMode(0, MODE_AM, MODE_AM); }
void MainWindow::SAM_ButtonPressed() { SetMode(0, MODE_SAM, MODE_SAM); }
void MainWindow::DIGL_ButtonPressed() { SetMode(0, MODE_DIGL, MODE_DIGL); }
void MainWindow::DIGU_ButtonPressed() { SetMode(0, MODE_DIGU, MODE_DIGU); }
void MainWindow::SPEC_ButtonPressed() { SetMode(0, MODE_SPEC, MODE_SPEC); }
// Wide FM is used for receiving only; the transmit side is set to plain FM.
void MainWindow::WFM_ButtonPressed() { SetMode(0, MODE_WFM, MODE_FM); }

// Button numbers start at 1 and preset indexes at 0, so F1 selects preset 0 and F12 preset 11.
void MainWindow::F1_ButtonPressed() { SetFilter(0, 0); }
void MainWindow::F2_ButtonPressed() { SetFilter(0, 1); }
void MainWindow::F3_ButtonPressed() { SetFilter(0, 2); }
void MainWindow::F4_ButtonPressed() { SetFilter(0, 3); }
void MainWindow::F5_ButtonPressed() { SetFilter(0, 4); }
void MainWindow::F6_ButtonPressed() { SetFilter(0, 5); }
void MainWindow::F7_ButtonPressed() { SetFilter(0, 6); }
void MainWindow::F8_ButtonPressed() { SetFilter(0, 7); }
void MainWindow::F9_ButtonPressed() { SetFilter(0, 8); }
void MainWindow::F10_ButtonPressed() { SetFilter(0, 9); }
void MainWindow::F11_ButtonPressed() { SetFilter(0, 10); }
void MainWindow::F12_ButtonPressed() { SetFilter(0, 11); }

// Likewise, B1 selects band 0 and B24 band 23, matching band_buttons, so the button pressed is the
// one SetBand turns blue.
void MainWindow::B1_ButtonPressed() { SetBand(0, 0); }
void MainWindow::B2_ButtonPressed() { SetBand(0, 1); }
void MainWindow::B3_ButtonPressed() { SetBand(0, 2); }
void MainWindow::B4_ButtonPressed() { SetBand(0, 3); }
void MainWindow::B5_ButtonPressed() { SetBand(0, 4); }
void MainWindow::B6_ButtonPressed() { SetBand(0, 5); }
void MainWindow::B7_ButtonPressed() { SetBand(0, 6); }
void MainWindow::B8_ButtonPressed() { SetBand(0, 7); }
void MainWindow::B9_ButtonPressed() { SetBand(0, 8); }
void MainWindow::B10_ButtonPressed() { SetBand(0, 9); }
void MainWindow::B11_ButtonPressed() { SetBand(0, 10); }
void MainWindow::B12_ButtonPressed() { SetBand(0, 11); }
void MainWindow::B13_ButtonPressed() { SetBand(0, 12); }
void MainWindow::B14_ButtonPressed() { SetBand(0, 13); }
void MainWindow::B15_ButtonPressed() { SetBand(0, 14); }
void MainWindow::B16_ButtonPressed() { SetBand(0, 15); }
void MainWindow::B17_ButtonPressed() { SetBand(0, 16); }
void MainWindow::B18_ButtonPressed() { SetBand(0, 17); }
void MainWindow::B19_ButtonPressed() { SetBand(0, 18); }
void MainWindow::B20_ButtonPressed() { SetBand(0, 19); }
void MainWindow::B21_ButtonPressed() { SetBand(0, 20); }
void MainWindow::B22_ButtonPressed() { SetBand(0, 21); }
void MainWindow::B23_ButtonPressed() { SetBand(0, 22); }
void MainWindow::B24_ButtonPressed() { SetBand(0, 23); }
