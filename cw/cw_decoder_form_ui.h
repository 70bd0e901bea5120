// The form of the "CW Decoder" window: statistics and configuration blocks,
// the decoder's spectrum, the decoded text and a CLEAR button, placed at
// fixed positions from one table.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

class CwSpectrumPlot;

class Ui_CwDecoderForm {
public:
    QFrame *StatsFrame;
    QPushButton *WpmButton;
    QPushButton *AgcButton;
    QPushButton *DitButton;
    QPushButton *PeakButton;
    QPushButton *AvgButton;
    QPushButton *ThresholdButton;
    QLabel *WpmValue;
    QLabel *AgcValue;
    QLabel *DitValue;
    QLabel *PeakValue;
    QLabel *AvgValue;
    QLabel *ThresholdValue;
    QPushButton *DahButton;
    QLabel *DahValue;
    QLabel *StatisticsLabel;
    QPushButton *FreqButton;
    QLabel *PeakFreqValue;
    QFrame *ConfigurationFrame;
    QPushButton *ToneButton;
    QPushButton *BandwidthButton;
    QPushButton *SpeedButton;
    QPushButton *RangeButton;
    QLabel *AudioFrequency;
    QLabel *AudioBandwidth;
    QLabel *CwSpeed;
    QLabel *SpeedRange;
    QLabel *ConfigurationLabel;
    QSlider *ToneSlider;
    QSlider *BandwidthSlider;
    QSlider *SpeedSlider;
    QSlider *RangeSlider;
    CwSpectrumPlot *CwSpectrum;
    QPlainTextEdit *CwText;
    QPushButton *ClearButton;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
