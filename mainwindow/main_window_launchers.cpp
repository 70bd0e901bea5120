/*
 * Toggles the CW keyboard window and runs the DIGIO and CAT dialogs, logging their options once
 * accepted. The global keyboard_form tells whether the keyboard is open: the button creates or
 * closes it, and the window's own close signal ends it on a second path. Both paths clear the
 * pointer first, then store the window's place in the settings, then delete the window.
 */
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_launchers.h"

#include "control/digio_dialog.h"
#include "control/rig_control_dialog.h"
#include "core/settings.h"
#include "cw/cw_decoder_form.h"
#include "cw/cw_keyboard.h"
#include "mainwindow/main_window_cw_place.h"
#include "mainwindow/main_window_decoder.h"

#include <QDebug>

void close_cw_keyboard()
{
    if (!keyboard_form)
        return;
    CwKeyboard *window = keyboard_form;
    // Cleared before hide(), so a CwKeyboardClosed signal raised on the way would find null and
    // return instead of deleting the window again.
    keyboard_form = nullptr;
    remember_cw_window(window, sdr_settings.KeyboardWindowX, sdr_settings.KeyboardWindowY);
    window->hide();
    delete window;
}

void MainWindow::CwKeyboardButtonPressed()
{
    if (keyboard_form) {
        close_cw_keyboard();
        return;
    }
    keyboard_form = new CwKeyboard(nullptr);
    place_cw_window(keyboard_form, sdr_settings.KeyboardWindowX, sdr_settings.KeyboardWindowY,
                    decoder_form);
    keyboard_form->show();
    connect(keyboard_form, SIGNAL(CwKeyboardClosed()), this, SLOT(CwKeyboardClosed()));
    connect(keyboard_form, &CwKeyboard::SettingsNotSaved, this, &MainWindow::add_status_note);
    // Asked for directly because the signal above was connected only after construction and would
    // miss a note from before.
    add_status_note(keyboard_form->settings_note());
}

void MainWindow::CwKeyboardClosed()
{
    // Reached from the window's close handler: the window goes once the
    // close has been handled, not under its own feet.
    if (!keyboard_form)
        return;
    CwKeyboard *window = keyboard_form;
    keyboard_form = nullptr;
    remember_cw_window(window, sdr_settings.KeyboardWindowX, sdr_settings.KeyboardWindowY);
    window->deleteLater();
}

void MainWindow::DigioConfig()
{
    DigioDialog dialog(nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const DigioOptions &d = digio_options;
    qDebug("Digio Configuration:");
    // Port counts from zero: a stored 2 is logged as COM3.
    qDebug("Port:  COM%d enabled=%s", d.Serial.Port + 1, d.Serial.PortEnabled ? "true" : "false");
    qDebug("AudioInDevice:  %s, enable:%d", d.AudioInDevice, d.AudioInEnabled);
    qDebug("AudioOutDevice: %s, enable:%d", d.AudioOutDevice, d.AudioOutEnabled);
    qDebug("AudioSampleRate: %d", d.AudioSampleRate);
    qDebug("AudioNumChannels: %d", d.AudioNumChannels);
    qDebug("AudioBitsPerSample: %d", d.AudioBitsPerSample);
}

void MainWindow::CatConfig()
{
    RigControlDialog dialog(nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    qDebug("CAT parameters:");
    qDebug("OmniRigActive: %d", cat_options.OmniRigActive);
    qDebug("OmniRigFilename: %s", cat_options.OmniRigFilename);
    qDebug("OmniRigDebug: %d", cat_options.OmniRigDebug);
    qDebug("Port:  COM%d", cat_options.Serial.Port + 1);
}
