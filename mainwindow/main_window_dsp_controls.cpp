// The receive-DSP switches, the level sliders, squelch, monitor and the
// virtual audio cable.
#include "core/settings.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/receive_controls.h"

#include <QDebug>

// Common path of the receive switches. The slot's name is the key to its table row, which tells
// which button to colour and whether VFO A's attributes change; a name without a row does nothing.
void MainWindow::receive_switch_pressed(const char *slot)
{
    const ReceiveSwitchRow *row = receive_switch_row(slot);
    if (!row)
        return;
    // The press hands back the new state, and the button's look follows that result.
    const int on = receive_switch_press(*row, rx_switches, calls(), run_state.device_open);
    // Looked up by object name, so the row's text must match the name the form gave the button. If
    // none is found, the switch has still acted and only the colour is left.
    if (auto *button = findChild<QPushButton *>(row->button))
        button->setStyleSheet(on ? kLookBlue : kLookGray);
    if (row->attribute)
        UpdateVfoAAttributes();
}

// Each string must be spelled as in the switch table, since the compiler cannot check it.
void MainWindow::NR_ButtonPressed() { receive_switch_pressed("NR_ButtonPressed"); }
void MainWindow::NR2_ButtonPressed() { receive_switch_pressed("NR2_ButtonPressed"); }
void MainWindow::ANF_ButtonPressed() { receive_switch_pressed("ANF_ButtonPressed"); }
void MainWindow::NB1_ButtonPressed() { receive_switch_pressed("NB1_ButtonPressed"); }
void MainWindow::NB2_ButtonPressed() { receive_switch_pressed("NB2_ButtonPressed"); }
void MainWindow::SNB_ButtonPressed() { receive_switch_pressed("SNB_ButtonPressed"); }
void MainWindow::BIN_ButtonPressed() { receive_switch_pressed("BIN_ButtonPressed"); }
void MainWindow::MuteButtonPressed() { receive_switch_pressed("MuteButtonPressed"); }

// The running state goes along with the value, so the row's handler can tell a live radio from a
// stopped one.
void MainWindow::level_slider_changed(const char *slot, int value)
{
    if (const LevelSliderRow *row = level_slider_row(slot))
        level_slider_moved(*row, calls(), run_state.running, value);
}

void MainWindow::VolGainValueChanged(int val) { level_slider_changed("VolGainValueChanged", val); }
void MainWindow::MicGainValueChanged(int val) { level_slider_changed("MicGainValueChanged", val); }
void MainWindow::RxVacGainValueChanged(int val) { level_slider_changed("RxVacGainValueChanged", val); }
void MainWindow::TxVacGainValueChanged(int val) { level_slider_changed("TxVacGainValueChanged", val); }

void MainWindow::MonGainValueChanged(int val)
{
    if (debug_trace)
        qDebug("MonGainChanged: val=%d", val);
    level_slider_changed("MonGainValueChanged", val);
}

// The new state reaches the DSP with the next level, mode or radio start.
void MainWindow::SquelchButtonPressed()
{
    squelch_on = squelch_on ? 0 : 1;
    sdr_settings.Squelch = squelch_on;
    ui->SquelchButton->setStyleSheet(squelch_on ? kLookBlue : kLookGray);
}

void MainWindow::SquelchValueChanged(int val)
{
    // The slider's 0 to 100 becomes 0.0 to 1.0, so 35 gives 0.35; the settings keep the whole
    // number.
    squelch_level = val / 100.0;
    sdr_settings.SquelchSetting = val;
    if (run_state.running)
        calls().dsprx_set_squelch(sdr_settings.Rx[0].RxChannel, squelch_on, squelch_level);
}

// Switching on also sends the stored monitor gain, after the monitor itself; switching off returns
// before that.
void MainWindow::MonButtonPressed()
{
    const int t = sdr_settings.Tx[0].TxChannel;
    monitor_on = monitor_on ? 0 : 1;
    ui->MonButton->setStyleSheet(monitor_on ? kLookBlue : kLookGray);
    if (!monitor_on) {
        calls().dsptx_monitor_off(t);
        return;
    }
    calls().dsptx_monitor_on(t);
    calls().dsptx_mon_gain(t, sdr_settings.MonGain);
}

void MainWindow::VAC_ButtonPressed()
{
    // The returned state is kept and shown, not simply the opposite of the old one.
    vac_on = vac_pressed(calls(), vac_on);
    ui->VAC_Button->setStyleSheet(vac_on ? kLookBlue : kLookGray);
}
