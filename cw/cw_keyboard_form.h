// The "CW Keyboard" window's form: the top row, the sent-text pane, twelve
// macro rows and the free-text line, at fixed positions.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

constexpr int kKeyboardMacroRows = 12;

class Ui_CwKeyboard {
public:
    QPushButton *ConfigButton;
    QPushButton *DxCallButton;
    QLineEdit *DxCallEdit;
    QPushButton *RstButton;
    QLineEdit *RstEdit;
    QPushButton *ClearButton;
    QPlainTextEdit *CwInput;
    QPushButton *F1Button, *F2Button, *F3Button, *F4Button, *F5Button, *F6Button;
    QPushButton *F7Button, *F8Button, *F9Button, *F10Button, *F11Button, *F12Button;
    QLineEdit *CwInput1, *CwInput2, *CwInput3, *CwInput4, *CwInput5, *CwInput6;
    QLineEdit *CwInput7, *CwInput8, *CwInput9, *CwInput10, *CwInput11, *CwInput12;
    QLineEdit *CwInput13;

    void setupUi(QWidget *CwKeyboard);
    void retranslateUi(QWidget *CwKeyboard);

    // Macro row n (0 to 11): its button and its line.
    QPushButton *macro_button(int n) const;
    QLineEdit *macro_line(int n) const;
};

namespace Ui {
class CwKeyboard : public Ui_CwKeyboard {};
}
