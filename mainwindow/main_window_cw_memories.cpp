// The keyer panel: sixteen CW memories in two banks, BANK, RPT and the
// keyer speed.
#include "core/settings.h"
#include "cw/keyer.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"

#include <array>

namespace {

// Dividing a zero-based memory index by this gives its bank: 0 to 7 give 0, and 8 to 15 give 1.
constexpr int kMemoriesPerBank = 8;

// Element n is the button of memory n, counted from zero. SetKeyer and SetKeyerBank index this
// array with the same number the keyer gets, so the order must not change.
std::array<QPushButton *, kNumCwMessages> memory_buttons(Ui_MainWindow *ui)
{
    return {ui->CW1_Button,  ui->CW2_Button,  ui->CW3_Button,  ui->CW4_Button,
            ui->CW5_Button,  ui->CW6_Button,  ui->CW7_Button,  ui->CW8_Button,
            ui->CW9_Button,  ui->CW10_Button, ui->CW11_Button, ui->CW12_Button,
            ui->CW13_Button, ui->CW14_Button, ui->CW15_Button, ui->CW16_Button};
}

}  // namespace

// Lights button n and has the keyer send that memory. An n outside 0 to 15 leaves the buttons gray
// and sends nothing.
void MainWindow::SetKeyer(int n)
{
    const auto buttons = memory_buttons(ui);
    // Which button was lit is not recorded, so all are put back to gray before one turns blue.
    for (QPushButton *b : buttons)
        b->setStyleSheet(kLookGray);
    if (n >= 0 && n < kNumCwMessages)
        buttons[n]->setStyleSheet(kLookBlue);
    else
        return;
    // Outside the CW modes a memory only lights up.
    if (cw_keying && keyer_instance)
        keyer_instance->SendMemory(n);
}

void MainWindow::flush_keyer()
{
    if (keyer_instance)
        keyer_instance->Flush();
}

// The two banks share the panel's eight places, so only one is shown.
void MainWindow::SetKeyerBank(int bank)
{
    // Kept for BankButtonPressed, which picks the other bank from it.
    selected_keyer_bank = bank;
    const auto buttons = memory_buttons(ui);
    for (int k = 0; k < kNumCwMessages; ++k) {
        // With bank 1, k = 7 gives 0 and is hidden, while k = 8 gives 1 and is shown.
        const bool shown = k / kMemoriesPerBank == bank;
        buttons[k]->setVisible(shown);
        buttons[k]->setEnabled(shown);
    }
}

void MainWindow::BankButtonPressed()
{
    SetKeyerBank(selected_keyer_bank == 0 ? 1 : 0);
}

void MainWindow::RepeatButtonPressed()
{
    repeat_on = repeat_on ? 0 : 1;
    ui->RepeatButton->setStyleSheet(repeat_on ? kLookBlue : kLookGray);
}

void MainWindow::CwSpeedChanged(int val)
{
    // Stored even when there is no keyer to take the speed.
    sdr_settings.KeyerSpeed = val;
    if (keyer_instance)
        keyer_instance->SetSpeed(val);
    UpdateDisplay();
}

// The button names count from 1 and SetKeyer from 0, so each slot passes its number less one.
void MainWindow::CW1_ButtonPressed() { SetKeyer(0); }
void MainWindow::CW2_ButtonPressed() { SetKeyer(1); }
void MainWindow::CW3_ButtonPressed() { SetKeyer(2); }
void MainWindow::CW4_ButtonPressed() { SetKeyer(3); }
void MainWindow::CW5_ButtonPressed() { SetKeyer(4); }
void MainWindow::CW6_ButtonPressed() { SetKeyer(5); }
void MainWindow::CW7_ButtonPressed() { SetKeyer(6); }
void MainWindow::CW8_ButtonPressed() { SetKeyer(7); }
void MainWindow::CW9_ButtonPressed() { SetKeyer(8); }
void MainWindow::CW10_ButtonPressed() { SetKeyer(9); }
void MainWindow::CW11_ButtonPressed() { SetKeyer(10); }
void MainWindow::CW12_ButtonPressed() { SetKeyer(11); }
void MainWindow::CW13_ButtonPressed() { SetKeyer(12); }
void MainWindow::CW14_ButtonPressed() { SetKeyer(13); }
void MainWindow::CW15_ButtonPressed() { SetKeyer(14); }
void MainWindow::CW16_ButtonPressed() { SetKeyer(15); }
