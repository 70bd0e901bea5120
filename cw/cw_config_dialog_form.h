// The "CW Configuration" dialog's form: eight rows of station data, each a
// caption, the keyword that stands for it and a line edit.
#pragma once

#include "cw/keyer_file.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

class Ui_CwConfigDialog {
public:
    QFrame *CwConfigFrame;
    QLabel *CallsignLabel;
    QLabel *CallAcronym;
    QLineEdit *CallsignEdit;
    QLabel *GridLabel;
    QLabel *GridAcronym;
    QLineEdit *GridEdit;
    QLabel *NameLabel;
    QLabel *NameAcronym;
    QLineEdit *NameEdit;
    QLabel *LocationLabel;
    QLabel *QthAcronym;
    QLineEdit *LocationEdit;
    QLabel *WeatherLabel;
    QLabel *WeatherAcronym;
    QLineEdit *WeatherEdit;
    QLabel *RigLabel;
    QLabel *RigAcronym;
    QLineEdit *RigEdit;
    QLabel *InfoLabel;
    QLabel *InfoAcronym;
    QLineEdit *InfoEdit;
    QLabel *AntennaLabel;
    QLabel *AntennaAcronym;
    QLineEdit *AntennaEdit;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *CwConfigDialog);
    void retranslateUi(QDialog *CwConfigDialog);

    // The edit of one station field of "CwKeyer.ini".
    QLineEdit *station_edit(KeyerStation field) const;
};

namespace Ui {
class CwConfigDialog : public Ui_CwConfigDialog {};
}
