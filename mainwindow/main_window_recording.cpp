// The media panel: REC records the receive audio into "audio.wav"; PLAY,
// rewind and forward only show their state.
#include "core/settings.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/receive_controls.h"

#include <QDir>
#include <QLabel>

namespace {

void flip(int &on, QWidget *button)
{
    on = on ? 0 : 1;
    button->setStyleSheet(on ? kLookBlue : kLookGray);
}

}  // namespace

void MainWindow::RecordButtonPressed()
{
    int failure = 0;
    record_on = record_pressed(calls(), run_state.device_open, record_on, &failure);
    ui->RecordButton->setStyleSheet(record_on ? kLookBlue : kLookGray);
    recording_note(failure);
}

// A recording the disk could not take has ended by itself: REC goes out,
// and the status bar says why and what the file holds.
void MainWindow::check_recording()
{
    const QString why = calls().dsprx_record_stopped_by(sdr_settings.Rx[0].RxChannel);
    if (why.isEmpty())
        return;
    record_on = record_pressed(calls(), run_state.device_open, record_on);
    ui->RecordButton->setStyleSheet(record_on ? kLookBlue : kLookGray);
    audio_notes.record_stopped = why;
    show_audio_notes();
}

void MainWindow::recording_note(int failure)
{
    audio_notes.record_failure = failure;
    audio_notes.record_stopped.clear();
    audio_notes.record_path = QDir::toNativeSeparators(settings_folder() + QStringLiteral("audio.wav"));
    show_audio_notes();
}

void MainWindow::show_audio_notes()
{
    const QString text = audio_notes_text(audio_notes);
    audio_note->setText(text);
    audio_note->setVisible(!text.isEmpty());
}

void MainWindow::PlayButtonPressed() { flip(play_on, ui->PlayButton); }
void MainWindow::RewindButtonPressed() { flip(rewind_on, ui->RewindButton); }
void MainWindow::ForwardButtonPressed() { flip(forward_on, ui->ForwardButton); }
