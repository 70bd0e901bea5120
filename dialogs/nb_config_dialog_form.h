// The noise-reduction dialog's form, written by hand in the form compiler's
// shape: one frame per receiver, RX1 above RX2, each with the ANR, ANF, NR2
// gain and NR2 NPE groups, at fixed places.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

// Holds a pointer to every widget of the form, with the same set of stems after Rx1_ and Rx2_. The
// table nb_inputs describes a control by its stem alone, so one row serves both receivers as long
// as the two sets stay alike. No member has an initialiser here, so run setupUi before using any
// of them.
class Ui_NbConfigDialog {
public:
    // In creation order.
    QDialogButtonBox *buttonBox;
    QFrame *Rx1_Frame;
    QLabel *Rx1_ConfigurationLabel;
    QFrame *Rx1_ANRGainFrame;
    QFrame *Rx1_ANFGainFrame;
    QFrame *Rx1_NR2GainFrame;
    QFrame *Rx1_NPEGainFrame;
    QLabel *Rx1_ANRGainLabel;
    QLabel *Rx1_ANRTapsLabel;
    QLabel *Rx1_ANRDelayLabel;
    QLabel *Rx1_ANRLeakageLabel;
    QLabel *Rx1_ANRLabel;
    QComboBox *Rx1_ANRTaps;
    QComboBox *Rx1_ANRDelay;
    QLineEdit *Rx1_ANRGain;
    QLineEdit *Rx1_ANRLeakage;
    QLabel *Rx1_ANFGainLabel;
    QLabel *Rx1_ANFTapsLabel;
    QLabel *Rx1_ANFDelayLabel;
    QLabel *Rx1_ANFLeakageLabel;
    QLabel *Rx1_ANFLabel;
    QComboBox *Rx1_ANFTaps;
    QComboBox *Rx1_ANFDelay;
    QLineEdit *Rx1_ANFGain;
    QLineEdit *Rx1_ANFLeakage;
    QLabel *Rx1_NR2T1ThreshLabel;
    QLabel *Rx1_NR2T2ThreshLabel;
    QLabel *Rx1_NR2GainLabel;
    // Its slot receives the item's position, and nb_inputs lists codes 0 to 3 for it, so the items
    // have to stand in code order.
    QComboBox *Rx1_NR2GainMethod;
    QLabel *Rx1_NR2ThreshLabel;
    // T1 is accepted from -10 to 10, while T2 below it takes only 0 to 1.
    QLineEdit *Rx1_NR2T1Thresh;
    QLineEdit *Rx1_NR2T2Thresh;
    QLabel *Rx1_NR2NPELabel;
    QComboBox *Rx1_NR2NPEMethod;
    // Wired through clicked(bool), which Qt emits when the user acts but not on setChecked, so
    // setting the box from code stores nothing.
    QCheckBox *Rx1_NR2AEFilter;
    QComboBox *Rx1_NR2AgcPosition;
    QLabel *Rx1_NR2PositionLabel;
    QFrame *Rx2_Frame;
    QLabel *Rx2_ConfigurationLabel;
    QFrame *Rx2_ANRGainFrame;
    QFrame *Rx2_ANFGainFrame;
    QFrame *Rx2_NR2GainFrame;
    QFrame *Rx2_NPEGainFrame;
    QLabel *Rx2_ANRGainLabel;
    QLabel *Rx2_ANRTapsLabel;
    QLabel *Rx2_ANRDelayLabel;
    QLabel *Rx2_ANRLeakageLabel;
    QLabel *Rx2_ANRLabel;
    QComboBox *Rx2_ANRTaps;
    QComboBox *Rx2_ANRDelay;
    QLineEdit *Rx2_ANRGain;
    QLineEdit *Rx2_ANRLeakage;
    QLabel *Rx2_ANFGainLabel;
    QLabel *Rx2_ANFTapsLabel;
    QLabel *Rx2_ANFDelayLabel;
    QLabel *Rx2_ANFLeakageLabel;
    QLabel *Rx2_ANFLabel;
    QComboBox *Rx2_ANFTaps;
    QComboBox *Rx2_ANFDelay;
    QLineEdit *Rx2_ANFGain;
    QLineEdit *Rx2_ANFLeakage;
    QLabel *Rx2_NR2T1ThreshLabel;
    QLabel *Rx2_NR2T2ThreshLabel;
    QLabel *Rx2_NR2GainLabel;
    QComboBox *Rx2_NR2GainMethod;
    QLabel *Rx2_NR2ThreshLabel;
    QLineEdit *Rx2_NR2T1Thresh;
    QLineEdit *Rx2_NR2T2Thresh;
    QLabel *Rx2_NR2NPELabel;
    QComboBox *Rx2_NR2NPEMethod;
    QCheckBox *Rx2_NR2AEFilter;
    QLabel *Rx2_NR2PositionLabel;
    QComboBox *Rx2_NR2AgcPosition;

    void setupUi(QDialog *NbConfigDialog);
    void retranslateUi(QDialog *NbConfigDialog);
};

namespace Ui {
// Puts the form's name into namespace Ui, so that a dialog class called NbConfigDialog can exist
// outside it without a clash.
class NbConfigDialog : public Ui_NbConfigDialog {};
}
