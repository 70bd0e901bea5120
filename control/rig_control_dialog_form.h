// The "Rig Control Configuration" dialog's form: the rig-file table, the
// serial line's options and the Debug switch.
#pragma once

#include "control/serial_port_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

class Ui_RigControlDialog {
public:
    QDialogButtonBox *buttonBox;
    QTableWidget *tableWidget;
    QFrame *PortFrame;
    QLabel *SettingsLabel;
    QLabel *PortLabel;
    QLabel *BaudLabel;
    QLabel *DataBitsLabel;
    QLabel *StopBitsLabel;
    QLabel *ParityLabel;
    QLabel *FlowLabel;
    QComboBox *PortComboBox;
    QComboBox *BaudComboBox;
    QComboBox *DataBitsComboBox;
    QComboBox *StopBitsComboBox;
    QComboBox *ParityComboBox;
    QComboBox *FlowComboBox;
    QCheckBox *PortEnable;
    QRadioButton *DebugButton;
    QLabel *RigFileNote;  // why a file choice was refused; empty otherwise
    QLabel *PortClashNote;  // the port is one the DIGIO control port uses; empty otherwise

    void setupUi(QDialog *RigControlDialog);
    void retranslateUi(QDialog *RigControlDialog);

    SerialCombos serial_combos() const;
};

namespace Ui {
class RigControlDialog : public Ui_RigControlDialog {};
}
