// The About dialog's form, written by hand in the form compiler's shape.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QTextEdit>

class Ui_AboutDialog {
public:
    QDialogButtonBox *buttonBox;
    QFrame *frame;
    QLabel *label;
    QTextEdit *textEdit;

    void setupUi(QDialog *AboutDialog);
};

namespace Ui {
class AboutDialog : public Ui_AboutDialog {};
}
