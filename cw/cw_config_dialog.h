// "CW Configuration": the station data the CW keyboard's keywords stand for.
// It keeps the data only in its edits; OK and Cancel both just hide it.
#pragma once

#include "cw/cw_config_dialog_form.h"

#include <QDialog>

class CwConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit CwConfigDialog(QWidget *parent = nullptr);
    ~CwConfigDialog() override;

    Ui::CwConfigDialog *ui;

private slots:
    void CallChanged();
    void GridChanged();
    void NameChanged();
    void LocationChanged();
    void RigChanged();
    void WeatherChanged();
    void InfoChanged();
    void AntennaChanged();

private:
    void log_edit(const char *caption, KeyerStation field);
};

// The dialog of the open CW keyboard window; null while none is open.
extern CwConfigDialog *cw_config_dialog;
