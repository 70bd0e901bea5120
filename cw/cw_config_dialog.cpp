/*
 * Wires the station data form to its dialog. The form builds the widgets, and each edit's
 * editingFinished signal reaches a slot that logs the text under a caption. Nothing is copied or
 * stored here, so readers of the station data must go to the edits.
 */
#include "cw/cw_config_dialog.h"

#include "cw/keyer_macro.h"

#include <QDebug>

CwConfigDialog *cw_config_dialog = nullptr;

CwConfigDialog::CwConfigDialog(QWidget *parent) : QDialog(parent), ui(new Ui::CwConfigDialog)
{
    ui->setupUi(this);
    // These string-based connections are matched at run time: renaming a slot still compiles, but
    // its connection then fails with a warning.
    connect(ui->CallsignEdit, SIGNAL(editingFinished()), this, SLOT(CallChanged()));
    connect(ui->GridEdit, SIGNAL(editingFinished()), this, SLOT(GridChanged()));
    connect(ui->NameEdit, SIGNAL(editingFinished()), this, SLOT(NameChanged()));
    connect(ui->LocationEdit, SIGNAL(editingFinished()), this, SLOT(LocationChanged()));
    connect(ui->WeatherEdit, SIGNAL(editingFinished()), this, SLOT(WeatherChanged()));
    connect(ui->RigEdit, SIGNAL(editingFinished()), this, SLOT(RigChanged()));
    connect(ui->InfoEdit, SIGNAL(editingFinished()), this, SLOT(InfoChanged()));
    connect(ui->AntennaEdit, SIGNAL(editingFinished()), this, SLOT(AntennaChanged()));
}

CwConfigDialog::~CwConfigDialog()
{
    // Frees only the struct of pointers; the widgets belong to the dialog's object tree and go
    // with it.
    delete ui;
}

void CwConfigDialog::log_edit(const char *caption, KeyerStation field)
{
    // station_edit gives null for a field without a row, so each slot must pass a field listed in
    // the form's table.
    qDebug("%s: %s", caption, keyer_latin1(ui->station_edit(field)->text()).constData());
}

void CwConfigDialog::CallChanged() { log_edit("Callsign", kStationCall); }
void CwConfigDialog::GridChanged() { log_edit("Grid", kStationGrid); }
void CwConfigDialog::NameChanged() { log_edit("Name", kStationName); }
void CwConfigDialog::LocationChanged() { log_edit("Location", kStationLocation); }
void CwConfigDialog::RigChanged() { log_edit("Rig", kStationRig); }
void CwConfigDialog::WeatherChanged() { log_edit("Weather", kStationWeather); }
void CwConfigDialog::InfoChanged() { log_edit("Info", kStationInfo); }
void CwConfigDialog::AntennaChanged() { log_edit("Antenna", kStationAntenna); }
