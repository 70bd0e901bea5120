/*
 * Turns a macro row or the free-text line into keyed CW. Buttons, function keys and CwInput13 all
 * pass through send_line to SendText, which expands the text with station and DX fields, cuts it
 * to the keyer's queue room, queues it and shows the result in the pane. The station fields live
 * in the global cw_config_dialog, which the constructor creates and the destructor deletes, so
 * loading, saving and sending need this window alive. Settings are read at the end of construction
 * and written back first in destruction.
 */
#include "cw/cw_keyboard.h"

#include "core/settings.h"
#include "cw/cw_config_dialog.h"
#include "cw/cw_keyboard_form.h"
#include "cw/keyer.h"
#include "cw/keyer_file.h"
#include "cw/keyer_macro.h"

#include <QCloseEvent>
#include <QDebug>
#include <QKeyEvent>

CwKeyboard *keyboard_form = nullptr;

namespace {

const char kKeyboardLook[] =
    "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 black, stop: 0.9 gray, "
    "stop:1 white); color:white; border-radius:5px;";

void trace_text(const QString &text)
{
    if (debug_trace)
        qDebug("%s", keyer_latin1(text).constData());
}

}  // namespace

CwKeyboard::CwKeyboard(QWidget *parent) : QWidget(parent), ui(new Ui::CwKeyboard)
{
    ui->setupUi(this);
    for (QWidget *w : {static_cast<QWidget *>(ui->ConfigButton), static_cast<QWidget *>(ui->DxCallButton),
                       static_cast<QWidget *>(ui->RstButton), static_cast<QWidget *>(ui->ClearButton),
                       static_cast<QWidget *>(ui->DxCallEdit), static_cast<QWidget *>(ui->RstEdit)})
        w->setStyleSheet(kKeyboardLook);
    for (int n = 0; n < kKeyboardMacroRows; ++n)
        ui->macro_button(n)->setStyleSheet(kKeyboardLook);

    // SIGNAL and SLOT names are matched as strings at run time, so a renamed slot still compiles
    // and only gives a warning when the window is built.
    connect(ui->ConfigButton, SIGNAL(pressed()), this, SLOT(ConfigButtonPressed()));
    connect(ui->ClearButton, SIGNAL(pressed()), this, SLOT(ClearButtonPressed()));
    connect(ui->DxCallEdit, SIGNAL(editingFinished()), this, SLOT(DxCallChanged()));
    connect(ui->RstEdit, SIGNAL(editingFinished()), this, SLOT(RstChanged()));
    connect(ui->CwInput1, SIGNAL(editingFinished()), this, SLOT(CwInput1Changed()));
    connect(ui->CwInput2, SIGNAL(editingFinished()), this, SLOT(CwInput2Changed()));
    connect(ui->CwInput3, SIGNAL(editingFinished()), this, SLOT(CwInput3Changed()));
    connect(ui->CwInput4, SIGNAL(editingFinished()), this, SLOT(CwInput4Changed()));
    connect(ui->CwInput5, SIGNAL(editingFinished()), this, SLOT(CwInput5Changed()));
    connect(ui->CwInput6, SIGNAL(editingFinished()), this, SLOT(CwInput6Changed()));
    connect(ui->CwInput7, SIGNAL(editingFinished()), this, SLOT(CwInput7Changed()));
    connect(ui->CwInput8, SIGNAL(editingFinished()), this, SLOT(CwInput8Changed()));
    connect(ui->CwInput9, SIGNAL(editingFinished()), this, SLOT(CwInput9Changed()));
    connect(ui->CwInput10, SIGNAL(editingFinished()), this, SLOT(CwInput10Changed()));
    connect(ui->CwInput11, SIGNAL(editingFinished()), this, SLOT(CwInput11Changed()));
    connect(ui->CwInput12, SIGNAL(editingFinished()), this, SLOT(CwInput12Changed()));
    connect(ui->CwInput13, SIGNAL(editingFinished()), this, SLOT(CwInput13Changed()));
    connect(ui->F1Button, SIGNAL(pressed()), this, SLOT(F1ButtonPressed()));
    connect(ui->F2Button, SIGNAL(pressed()), this, SLOT(F2ButtonPressed()));
    connect(ui->F3Button, SIGNAL(pressed()), this, SLOT(F3ButtonPressed()));
    connect(ui->F4Button, SIGNAL(pressed()), this, SLOT(F4ButtonPressed()));
    connect(ui->F5Button, SIGNAL(pressed()), this, SLOT(F5ButtonPressed()));
    connect(ui->F6Button, SIGNAL(pressed()), this, SLOT(F6ButtonPressed()));
    connect(ui->F7Button, SIGNAL(pressed()), this, SLOT(F7ButtonPressed()));
    connect(ui->F8Button, SIGNAL(pressed()), this, SLOT(F8ButtonPressed()));
    connect(ui->F9Button, SIGNAL(pressed()), this, SLOT(F9ButtonPressed()));
    connect(ui->F10Button, SIGNAL(pressed()), this, SLOT(F10ButtonPressed()));
    connect(ui->F11Button, SIGNAL(pressed()), this, SLOT(F11ButtonPressed()));
    connect(ui->F12Button, SIGNAL(pressed()), this, SLOT(F12ButtonPressed()));

    delete cw_config_dialog;  // only one exists, with the open keyboard
    // Made without a parent, so no other widget deletes it, and made before LoadSettings, which
    // fills its edits.
    cw_config_dialog = new CwConfigDialog(nullptr);
    LoadSettings(QStringLiteral("CwKeyer.ini"));
}

CwKeyboard::~CwKeyboard()
{
    // Saving comes first because it reads the line edits of both this form and the dialog deleted
    // below.
    SaveSettings(QStringLiteral("CwKeyer.ini"));
    delete cw_config_dialog;
    // Null again, so the delete in the next window's constructor does not free it twice.
    cw_config_dialog = nullptr;
    // Frees only the struct of pointers; the widgets are children of this window and go with it.
    delete ui;
}

void CwKeyboard::LoadSettings(const QString &file_name)
{
    settings_note_.clear();
    const KeyerFileData data = keyer_file_read(settings_folder() + file_name, &settings_note_);
    // kKeyerMacroCount must not exceed the form's twelve rows, as macro_line returns null beyond
    // them.
    for (int n = 0; n < kKeyerMacroCount; ++n)
        ui->macro_line(n)->setText(data.macros[n]);
    for (int i = 0; i < kKeyerStationCount; ++i)
        cw_config_dialog->ui->station_edit(KeyerStation(i))->setText(data.station[i]);
}

void CwKeyboard::SaveSettings(const QString &file_name)
{
    KeyerFileData data;
    for (int n = 0; n < kKeyerMacroCount; ++n)
        data.macros[n] = ui->macro_line(n)->text();
    for (int i = 0; i < kKeyerStationCount; ++i)
        data.station[i] = cw_config_dialog->ui->station_edit(KeyerStation(i))->text();
    QString problem;
    // A failed write is only reported; the texts stay in the edits. In the destructor the signal
    // still reaches directly connected receivers, as QObject drops its connections later.
    if (!keyer_file_write(settings_folder() + file_name, data, &problem))
        emit SettingsNotSaved(problem);
}

void CwKeyboard::SendText(const char *text)
{
    const Ui::CwConfigDialog *station = cw_config_dialog->ui;
    // Fetched anew for each text, so a change in the dialog or the DX call counts from the next
    // send, without saving.
    QByteArray fields[kKeyerFieldCount];
    fields[kFieldCall] = keyer_latin1(station->CallsignEdit->text());
    fields[kFieldGrid] = keyer_latin1(station->GridEdit->text());
    fields[kFieldName] = keyer_latin1(station->NameEdit->text());
    fields[kFieldQth] = keyer_latin1(station->LocationEdit->text());
    fields[kFieldRig] = keyer_latin1(station->RigEdit->text());
    fields[kFieldWeather] = keyer_latin1(station->WeatherEdit->text());
    fields[kFieldDx] = keyer_latin1(ui->DxCallEdit->text());
    fields[kFieldRst] = keyer_latin1(ui->RstEdit->text());
    fields[kFieldInfo] = keyer_latin1(station->InfoEdit->text());
    fields[kFieldAntenna] = keyer_latin1(station->AntennaEdit->text());

    // Upper-casing follows the expansion because the inserted fields, such as a name typed in
    // mixed case, need it too.
    QByteArray expanded = keyer_upper(keyer_expand(QByteArray(text), fields));
    if (keyer_instance) {
        // What the queue cannot take whole is not sent, rather than keyed
        // with characters missing from its middle.
        const QByteArray fits = keyer_fit_queue(expanded, keyer_instance->GetQueueRoom());
        if (fits.size() < expanded.size()) {
            qDebug("CW keyboard: keyer queue full, %d of %d characters sent", int(fits.size()),
                   int(expanded.size()));
            // The shortened text replaces the whole one, so the pane below shows what was queued,
            // not what was asked for. Without a keyer the pane gets the full text.
            expanded = fits;
        }
        keyer_instance->SendString(expanded.constData());
    }
    ui->CwInput->appendPlainText(QString::fromLatin1(expanded));
}

void CwKeyboard::send_line(const QString &line)
{
    // Upper-casing before the expansion lets field codes typed in lower case reach keyer_expand in
    // upper case. The temporary byte array lives until SendText returns, so the pointer stays
    // valid during the call.
    SendText(keyer_upper(keyer_latin1(line)).constData());
}

void CwKeyboard::send_macro(int n)
{
    send_line(ui->macro_line(n)->text());
}

void CwKeyboard::trace_macro(int n)
{
    trace_text(ui->macro_line(n)->text());
}

void CwKeyboard::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Qt numbers F1 to F12 consecutively, so F5 less F1 gives 4, the row of CwInput5. Keys arrive
    // here when the focused child has ignored them.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        send_macro(key - Qt::Key_F1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CwKeyboard::closeEvent(QCloseEvent *event)
{
    // Settings are not written here but in the destructor, so they are saved when the window is
    // deleted, not when it closes.
    emit CwKeyboardClosed();
    event->accept();
}

void CwKeyboard::ConfigButtonPressed()
{
    cw_config_dialog->show();
}

void CwKeyboard::ClearButtonPressed()
{
    ui->CwInput->clear();
}

// These edits need no storing, since sending and saving read the widgets themselves; a finished
// edit is only traced. CwInput1 to CwInput12 are rows 0 to 11.
void CwKeyboard::DxCallChanged() { trace_text(ui->DxCallEdit->text()); }
void CwKeyboard::RstChanged() { trace_text(ui->RstEdit->text()); }
void CwKeyboard::CwInput1Changed() { trace_macro(0); }
void CwKeyboard::CwInput2Changed() { trace_macro(1); }
void CwKeyboard::CwInput3Changed() { trace_macro(2); }
void CwKeyboard::CwInput4Changed() { trace_macro(3); }
void CwKeyboard::CwInput5Changed() { trace_macro(4); }
void CwKeyboard::CwInput6Changed() { trace_macro(5); }
void CwKeyboard::CwInput7Changed() { trace_macro(6); }
void CwKeyboard::CwInput8Changed() { trace_macro(7); }
void CwKeyboard::CwInput9Changed() { trace_macro(8); }
void CwKeyboard::CwInput10Changed() { trace_macro(9); }
void CwKeyboard::CwInput11Changed() { trace_macro(10); }
void CwKeyboard::CwInput12Changed() { trace_macro(11); }

void CwKeyboard::CwInput13Changed()
{
    trace_text(ui->CwInput13->text());
    send_line(ui->CwInput13->text());
    // Cleared after sending, so a further editingFinished, as when focus leaves the line after
    // Enter, finds no text to send again.
    ui->CwInput13->clear();
}

void CwKeyboard::F1ButtonPressed() { send_macro(0); }
void CwKeyboard::F2ButtonPressed() { send_macro(1); }
void CwKeyboard::F3ButtonPressed() { send_macro(2); }
void CwKeyboard::F4ButtonPressed() { send_macro(3); }
void CwKeyboard::F5ButtonPressed() { send_macro(4); }
void CwKeyboard::F6ButtonPressed() { send_macro(5); }
void CwKeyboard::F7ButtonPressed() { send_macro(6); }
void CwKeyboard::F8ButtonPressed() { send_macro(7); }
void CwKeyboard::F9ButtonPressed() { send_macro(8); }
void CwKeyboard::F10ButtonPressed() { send_macro(9); }
void CwKeyboard::F11ButtonPressed() { send_macro(10); }
void CwKeyboard::F12ButtonPressed() { send_macro(11); }
