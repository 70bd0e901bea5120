// The noise-reduction dialog: ANR, ANF and NR2 parameters of both receivers,
// stored into the receive DSP channel records the moment a control changes.
// OK and Cancel only close it; at OK the main window sends the values to the
// engine, and the DSP layer sends them again when a stage is next switched on
// or the channel next opened.
#pragma once

#include "dialogs/nb_config_inputs.h"

#include <QDialog>

namespace Ui {
class NbConfigDialog;
}

class NbConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit NbConfigDialog(QWidget *parent = nullptr);
    ~NbConfigDialog() override;

public slots:
    void Rx1_ANRTapsChanged(int index);
    void Rx1_ANRDelayChanged(int index);
    void Rx1_ANRGainChanged();
    void Rx1_ANRLeakageChanged();
    void Rx1_ANFTapsChanged(int index);
    void Rx1_ANFDelayChanged(int index);
    void Rx1_ANFGainChanged();
    void Rx1_ANFLeakageChanged();
    void Rx1_NR2T1ThreshChanged();
    void Rx1_NR2T2ThreshChanged();
    void Rx1_NR2GainMethodChanged(int index);
    void Rx1_NR2NPEMethodChanged(int index);
    void Rx1_NR2AgcPositionChanged(int index);
    void Rx1_NR2AEFilterChanged(bool checked);
    void Rx2_ANRTapsChanged(int index);
    void Rx2_ANRDelayChanged(int index);
    void Rx2_ANRGainChanged();
    void Rx2_ANRLeakageChanged();
    void Rx2_ANFTapsChanged(int index);
    void Rx2_ANFDelayChanged(int index);
    void Rx2_ANFGainChanged();
    void Rx2_ANFLeakageChanged();
    void Rx2_NR2T1ThreshChanged();
    void Rx2_NR2T2ThreshChanged();
    void Rx2_NR2GainMethodChanged(int index);
    void Rx2_NR2NPEMethodChanged(int index);
    void Rx2_NR2AgcPositionChanged(int index);
    void Rx2_NR2AEFilterChanged(bool checked);

private:
    QWidget *control(int receiver, NbInputIndex input) const;
    void load(int receiver);
    void connect_controls(int receiver);
    void store_choice(int receiver, NbInputIndex input, int index);
    void store_number(int receiver, NbInputIndex input);
    void store_switch(int receiver, NbInputIndex input, bool checked);

    Ui::NbConfigDialog *ui;
};
