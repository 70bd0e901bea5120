// The "CW Keyboard" window: twelve macro lines sent by their buttons or the
// function keys, a free-text line, the DX call and RST fields, and a pane of
// every text sent. Texts are expanded with the station data of the CW
// Configuration dialog and queued on the keyer.
#pragma once

#include <QWidget>

namespace Ui {
class CwKeyboard;
}

class CwKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit CwKeyboard(QWidget *parent = nullptr);
    ~CwKeyboard() override;

    // Expands, upper-cases, queues and shows one text (Latin-1, upper-cased).
    void SendText(const char *text);
    // "CwKeyer.ini" (a file name inside the settings folder).
    void LoadSettings(const QString &file_name);
    void SaveSettings(const QString &file_name);
    // What the operator must know of the file the last load read (a damaged
    // file); empty when there is nothing to tell.
    const QString &settings_note() const { return settings_note_; }

signals:
    void CwKeyboardClosed();
    // The file could not be written (also when the window goes): why, for
    // the operator.
    void SettingsNotSaved(const QString &problem);

private slots:
    void ConfigButtonPressed();
    void ClearButtonPressed();
    void DxCallChanged();
    void RstChanged();
    void CwInput1Changed();
    void CwInput2Changed();
    void CwInput3Changed();
    void CwInput4Changed();
    void CwInput5Changed();
    void CwInput6Changed();
    void CwInput7Changed();
    void CwInput8Changed();
    void CwInput9Changed();
    void CwInput10Changed();
    void CwInput11Changed();
    void CwInput12Changed();
    void CwInput13Changed();
    void F1ButtonPressed();
    void F2ButtonPressed();
    void F3ButtonPressed();
    void F4ButtonPressed();
    void F5ButtonPressed();
    void F6ButtonPressed();
    void F7ButtonPressed();
    void F8ButtonPressed();
    void F9ButtonPressed();
    void F10ButtonPressed();
    void F11ButtonPressed();
    void F12ButtonPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void send_line(const QString &line);
    void send_macro(int n);
    void trace_macro(int n);

    Ui::CwKeyboard *ui;
    QString settings_note_;
};

// The open keyboard window; null while it is closed.
extern CwKeyboard *keyboard_form;
