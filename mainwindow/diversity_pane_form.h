// The form of the diversity pane: the dial's frame, the gain and phase
// read-outs and the reference receiver's check boxes.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QWidget>

class Ui_DiversityClass {
public:
    QFrame *DialFrame;
    QSlider *GainSlider;
    QSlider *PhaseSlider;
    QLabel *GainLabel;
    QLabel *PhaseLabel;
    QLabel *GainValue;
    QLabel *PhaseValue;
    QLabel *RefLabel;
    QCheckBox *Rx1Select;
    QCheckBox *Rx2Select;

    void setupUi(QWidget *pane);
};
