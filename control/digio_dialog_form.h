// The "Digital I/O Configuration" dialog's form: the audio region (virtual
// audio cable devices and format) and the CAT server's serial port region.
#pragma once

#include "control/serial_port_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>

class Ui_DigioDialog {
public:
    QDialogButtonBox *buttonBox;
    QFrame *DigioFrame;
    QLabel *DigioSettings;
    QLabel *AudioInLabel;
    QComboBox *AudioInDevice;
    QCheckBox *AudioInEnable;
    QLabel *AudioOutLabel;
    QComboBox *AudioOutDevice;
    QCheckBox *AudioOutEnable;
    QLabel *BandwidthLabel;
    QComboBox *AudioSampleRate;
    QLabel *BitsPerSampleLabel;
    QComboBox *AudioBitsPerSample;
    QLabel *NumChannelsLabel;
    QComboBox *AudioNumChannels;
    QFrame *PortFrame;
    QLabel *ControlSettingsLabel;
    QLabel *PortLabel;
    QComboBox *PortComboBox;
    QCheckBox *PortEnable;
    QLabel *BaudLabel;
    QComboBox *BaudComboBox;
    QLabel *DataBitsLabel;
    QComboBox *DataBitsComboBox;
    QLabel *StopBitsLabel;
    QComboBox *StopBitsComboBox;
    QLabel *ParityLabel;
    QComboBox *ParityComboBox;
    QLabel *FlowLabel;
    QComboBox *FlowComboBox;
    QLabel *PortClashNote;  // the port is one rig control uses; empty otherwise

    void setupUi(QDialog *DigioDialog);
    void retranslateUi(QDialog *DigioDialog);

    SerialCombos serial_combos() const;
};

namespace Ui {
class DigioDialog : public Ui_DigioDialog {};
}
