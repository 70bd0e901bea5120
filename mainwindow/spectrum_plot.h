// The panadapter's frame. For now it only reserves the area and carries the
// two requests the main window connects to; it draws nothing yet.
#pragma once

#include <QFrame>

class SpectrumPlot : public QFrame {
    Q_OBJECT
public:
    explicit SpectrumPlot(QWidget *parent = nullptr);

signals:
    void CenterFrequencyChanged(double freq);
    void DemodFrequencyChanged(double freq, bool resync);
};
