// The media panel: REC records the receive audio into "audio.wav"; PLAY,
// rewind and forward only show their state.
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/receive_controls.h"

namespace {

void flip(int &on, QWidget *button)
{
    on = on ? 0 : 1;
    button->setStyleSheet(on ? kLookBlue : kLookGray);
}

}  // namespace

void MainWindow::RecordButtonPressed()
{
    record_on = record_pressed(calls(), run_state.device_open, record_on);
    ui->RecordButton->setStyleSheet(record_on ? kLookBlue : kLookGray);
}

void MainWindow::PlayButtonPressed() { flip(play_on, ui->PlayButton); }
void MainWindow::RewindButtonPressed() { flip(rewind_on, ui->RewindButton); }
void MainWindow::ForwardButtonPressed() { flip(forward_on, ui->ForwardButton); }
