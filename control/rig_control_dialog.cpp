#include "control/rig_control_dialog.h"

#include "control/port_clash.h"
#include "control/rig_control_dialog_form.h"
#include "core/settings.h"
#include "radio/rigfile/omnirig.h"

#include <QDebug>
#include <QDir>

RigControlDialog::RigControlDialog(QWidget *parent) : RigControlDialog(parent, omnirig_files_folder()) {}

RigControlDialog::RigControlDialog(QWidget *parent, const QString &folder)
    : QDialog(parent), ui(new Ui::RigControlDialog)
{
    ui->setupUi(this);
    list_files(folder);

    serial_options_show(cat_options.Serial, ui->serial_combos());
    ui->PortEnable->setChecked(cat_options.Serial.PortEnabled);
    ui->DebugButton->setChecked(cat_options.OmniRigDebug != 0);
    show_port_clash();

    connect(ui->DebugButton, SIGNAL(clicked()), this, SLOT(DebugChanged()));
    connect(ui->tableWidget, SIGNAL(itemClicked(QTableWidgetItem*)), this, SLOT(rigSelected(QTableWidgetItem*)));
    connect(ui->PortEnable, SIGNAL(clicked()), this, SLOT(PortEnableChanged()));
    serial_options_connect(ui->serial_combos(), this);
}

RigControlDialog::~RigControlDialog()
{
    delete ui;
}

void RigControlDialog::list_files(const QString &folder)
{
    QDir dir(folder);
    dir.setNameFilters(QStringLiteral("*.ini").split(' '));
    dir.setFilter(QDir::Files | QDir::NoSymLinks);  // no folders, no hidden files
    dir.setSorting(QDir::Name);                      // character-code order
    const QFileInfoList files = dir.entryInfoList();

    QTableWidget *table = ui->tableWidget;
    table->setSortingEnabled(false);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setColumnWidth(0, 160);
    table->setColumnWidth(1, 100);
    // The cells are not editable: a file name is chosen, never typed.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto cell = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        return item;
    };
    for (int i = 0; i < files.size(); ++i) {
        table->setRowCount(i + 1);
        table->setItem(i, 0, cell(files[i].fileName()));
        table->setItem(i, 1, cell(QString::asprintf("%lld", qlonglong(files[i].size()))));
    }
}

void RigControlDialog::rigSelected(QTableWidgetItem *item)
{
    // Whichever cell of a row was clicked, the row's file name is the choice.
    const QTableWidgetItem *name_cell = item ? ui->tableWidget->item(item->row(), 0) : nullptr;
    if (!name_cell)
        return;
    const QByteArray name = name_cell->text().toUtf8();
    if (name.size() >= qsizetype(sizeof(cat_options.OmniRigFilename))) {
        // A cut name would name no file of the folder.
        const QString note = QStringLiteral("%1 not chosen: rig file names hold at most %2 bytes")
                                 .arg(name_cell->text())
                                 .arg(sizeof(cat_options.OmniRigFilename) - 1);
        ui->RigFileNote->setText(note);
        qDebug().noquote() << note;
        return;
    }
    ui->RigFileNote->clear();
    cat_options.OmniRigActive = 1;
    settings_copy_text(cat_options.OmniRigFilename, int(sizeof(cat_options.OmniRigFilename)), name);
}

void RigControlDialog::DebugChanged() { cat_options.OmniRigDebug = ui->DebugButton->isChecked() ? 1 : 0; }
void RigControlDialog::PortEnableChanged() { cat_options.Serial.PortEnabled = ui->PortEnable->isChecked(); }
void RigControlDialog::show_port_clash()
{
    ui->PortClashNote->setText(port_clash_note(PortChooser::RigControl));
}

void RigControlDialog::PortChanged(int index)
{
    cat_options.Serial.Port = index;
    show_port_clash();
}

void RigControlDialog::BaudRateChanged(int index) { cat_options.Serial.BaudRate = index; }
void RigControlDialog::DataBitsChanged(int index) { cat_options.Serial.DataBits = index; }
void RigControlDialog::StopBitsChanged(int index) { cat_options.Serial.StopBits = index; }
void RigControlDialog::ParityChanged(int index) { cat_options.Serial.Parity = index; }
void RigControlDialog::FlowControlChanged(int index) { cat_options.Serial.FlowControl = index; }
