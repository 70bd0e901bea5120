// The DSP set-up dialog's form, written by hand in the form compiler's
// shape: the analyzer settings of RX1, RX2 and TX1 in the top row, their
// 8-band equalisers below, at fixed places.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

// Holds a pointer to every widget of the dialog, as three like sets for RX1, RX2 and TX1. The
// form's tables reach them through member pointers, and setupUi fills them in, so call it before
// using any. The widgets belong to the dialog, so deleting this object frees none of them.
class Ui_SetupDialog {
public:
    // In creation order.
    QFrame *RX1_Frame;
    // The part after the prefix must be spelled alike in all three blocks, as a macro pastes the
    // prefixes onto one stem.
    QLabel *RX1_label;
    QLabel *RX1_WinTypeLabel;
    QComboBox *RX1_WinType;
    QLabel *RX1_AverageModeLabel;
    QComboBox *RX1_AverageMode;
    QLabel *RX1_DetectorModeLabel;
    QComboBox *RX1_DetectorMode;
    QLabel *RX1_AverageNumLabel;
    QLineEdit *RX1_AverageNum;
    QFrame *RX2_Frame;
    QLabel *RX2_label;
    QLabel *RX2_WinTypeLabel;
    QComboBox *RX2_WinType;
    QLabel *RX2_AverageModeLabel;
    QComboBox *RX2_AverageMode;
    QLabel *RX2_DetectorModeLabel;
    QComboBox *RX2_DetectorMode;
    QLabel *RX2_AverageNumLabel;
    QLineEdit *RX2_AverageNum;
    QFrame *TX1_Frame;
    QLabel *TX1_label;
    QLabel *TX1_WinTypeLabel;
    QComboBox *TX1_WinType;
    QLabel *TX1_AverageModeLabel;
    QComboBox *TX1_AverageMode;
    QLabel *TX1_DetectorModeLabel;
    QComboBox *TX1_DetectorMode;
    QLabel *TX1_AverageNumLabel;
    QLineEdit *TX1_AverageNum;
    // From here the prefixes are mixed, Rx1 for frames and bars but RX1_ for the title, so the
    // tables spell these names out.
    QFrame *Rx1EqualizerFrame;
    QLabel *RX1_Equalizer_Label;
    // Child of Rx1EqualizerFrame and parent of the bars below.
    QFrame *Rx1Frame;
    // The number is the equaliser point, and so the index of the gain the bar shows.
    QScrollBar *Rx1EQ0;
    QScrollBar *Rx1EQ1;
    QScrollBar *Rx1EQ2;
    QScrollBar *Rx1EQ3;
    QScrollBar *Rx1EQ4;
    QScrollBar *Rx1EQ5;
    QScrollBar *Rx1EQ6;
    QScrollBar *Rx1EQ7;
    QFrame *Rx2EqualizerFrame;
    QLabel *RX2_Equalizer_Label;
    QFrame *Rx2Frame;
    QScrollBar *Rx2EQ0;
    QScrollBar *Rx2EQ1;
    QScrollBar *Rx2EQ2;
    QScrollBar *Rx2EQ3;
    QScrollBar *Rx2EQ4;
    QScrollBar *Rx2EQ5;
    QScrollBar *Rx2EQ6;
    QScrollBar *Rx2EQ7;
    QFrame *Tx1EqualizerFrame;
    QLabel *TX1_Equalizer_Label;
    QFrame *Tx1Frame;
    QScrollBar *Tx1EQ0;
    QScrollBar *Tx1EQ1;
    QScrollBar *Tx1EQ2;
    QScrollBar *Tx1EQ3;
    QScrollBar *Tx1EQ4;
    QScrollBar *Tx1EQ5;
    QScrollBar *Tx1EQ6;
    QScrollBar *Tx1EQ7;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *SetupDialog);
    void retranslateUi(QDialog *SetupDialog);
};

namespace Ui {
// Lets the dialog class SetupDialog hold a Ui::SetupDialog without a name clash.
class SetupDialog : public Ui_SetupDialog {};
}
