// The diversity pane: a dial on which one drag picks the mixer's gain
// (distance from the centre) and phase (angle, in degrees), and the choice
// of the reference receiver. Every change emits SettingsChanged; the owner
// reads the values through the getters.
#pragma once

#include <QColor>
#include <QWidget>

class Ui_DiversityClass;

class DiversityClass : public QWidget {
    Q_OBJECT
public:
    explicit DiversityClass(QWidget *parent = nullptr);
    ~DiversityClass() override;

    void GetGain(double *gain) const;
    void GetPhase(double *phase) const;
    int GetRxSelect(int *rx) const;
    void SetGain(double gain);
    void SetPhase(double phase);

    Ui_DiversityClass *form() const { return ui; }

signals:
    void SettingsChanged();

public slots:
    void Rx1SelectChanged();
    void Rx2SelectChanged();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void DrawScale(QPainter &painter);
    void DrawPointer(QPainter &painter);

    Ui_DiversityClass *ui;
    int dial_cx = 0;
    int dial_cy = 0;
    int dial_radius = 0;
    const QColor pointer_colour{Qt::green};
    double dial_gain = 1.0;
    double dial_phase = 0.0;
    int rx_select = 1;
};
