// "Rig Control Configuration": the rig-description file from the folder
// "OmniRigFiles" beside the program and the serial line of the rig-control
// engine. Edits cat_options in place as the operator changes a control; OK
// and Cancel only close the dialog.
#pragma once

#include <QDialog>

class QTableWidgetItem;

namespace Ui {
class RigControlDialog;
}

class RigControlDialog : public QDialog {
    Q_OBJECT
public:
    explicit RigControlDialog(QWidget *parent = nullptr);
    // The same, listing the rig files of `folder`.
    RigControlDialog(QWidget *parent, const QString &folder);
    ~RigControlDialog() override;

private slots:
    void DebugChanged();
    void rigSelected(QTableWidgetItem *item);
    void PortEnableChanged();
    void PortChanged(int index);
    void BaudRateChanged(int index);
    void DataBitsChanged(int index);
    void StopBitsChanged(int index);
    void ParityChanged(int index);
    void FlowControlChanged(int index);

private:
    void list_files(const QString &folder);
    // Whether the chosen port is one the DIGIO control port uses (the choice stays).
    void show_port_clash();

    Ui::RigControlDialog *ui;
};
