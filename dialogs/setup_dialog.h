// The DSP set-up dialog: the analyzer settings of RX1, RX2 and TX1 (in the
// settings record) and their three 8-band equalisers (in the DSP channel
// records), stored the moment a control changes. OK and Cancel only close
// it; the main window applies what it must when it is accepted.
#pragma once

#include <QDialog>

class QComboBox;

namespace Ui {
class SetupDialog;
}

class SetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit SetupDialog(QWidget *parent = nullptr);
    ~SetupDialog() override;

    // The three blocks the dialog edits, in its order.
    enum Block { kRx1, kRx2, kTx1, kBlocks };
    enum Setting { kWindow, kDetector, kAverage, kSettings };

public slots:
    void Rx1WinTypeChanged(int index);
    void Rx1DetectorModeChanged(int index);
    void Rx1AverageModeChanged(int index);
    void Rx1AverageNumChanged();
    void Rx1EqualizerChanged(int value);
    void Rx2WinTypeChanged(int index);
    void Rx2DetectorModeChanged(int index);
    void Rx2AverageModeChanged(int index);
    void Rx2AverageNumChanged();
    void Rx2EqualizerChanged(int value);
    void Tx1WinTypeChanged(int index);
    void Tx1DetectorModeChanged(int index);
    void Tx1AverageModeChanged(int index);
    void Tx1AverageNumChanged();
    void Tx1EqualizerChanged(int value);

private:
    QComboBox *setting_box(Block block, Setting setting) const;
    void load_analyzer(Block block);
    void connect_analyzer(Block block);
    void load_equalizer(Block block);
    void store_setting(Block block, Setting setting, int index);
    void store_count(Block block);
    void store_gains(Block block);

    Ui::SetupDialog *ui;
};
