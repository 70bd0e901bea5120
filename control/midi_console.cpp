/*
 * Builds the console window's widgets through its form object, appends text to the form's pane,
 * and announces a close before accepting it.
 */
#include "control/midi_console.h"

#include "control/midi_console_form.h"

#include <QCloseEvent>

MidiConsole::MidiConsole(QWidget *parent) : QWidget(parent), ui(new Ui_MidiConsole)
{
    ui->setupUi(this);
}

MidiConsole::~MidiConsole()
{
    delete ui;
}

void MidiConsole::AppendText(const char *text)
{
    ui->midiInputText->appendPlainText(QString::fromUtf8(text));
}

void MidiConsole::closeEvent(QCloseEvent *event)
{
    emit MidiConsoleClosed();
    event->accept();
}
