// The MIDI console: a window with an inert picture of the DJ controller and a
// text pane in which the main window's MIDI handler writes its lines.
#pragma once

#include <QWidget>

class Ui_MidiConsole;

class MidiConsole : public QWidget {
    Q_OBJECT
public:
    explicit MidiConsole(QWidget *parent = nullptr);
    ~MidiConsole() override;

    // Appends the UTF-8 text as a new paragraph of the text pane.
    void AppendText(const char *text);

signals:
    // Emitted from inside the close event; the window still closes.
    void MidiConsoleClosed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui_MidiConsole *ui;
};
