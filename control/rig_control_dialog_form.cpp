#include "control/rig_control_dialog_form.h"

#include "core/form_font.h"
#include "control/form_rows.h"
#include "control/port_clash_label.h"

#include <QHeaderView>
#include <QMetaObject>

namespace {

using F = Ui_RigControlDialog;

const FormRow<F, QLabel> kPortLabels[] = {
    FORM_ROW(F, SettingsLabel, 16, 10, 271, 41, "Port Settings"),
    FORM_ROW(F, PortLabel, 10, 70, 81, 31, "Port"),
    FORM_ROW(F, BaudLabel, 10, 110, 81, 31, "Baud rate"),
    FORM_ROW(F, DataBitsLabel, 10, 150, 81, 31, "Data bits"),
    FORM_ROW(F, StopBitsLabel, 10, 190, 81, 31, "Stop bits"),
    FORM_ROW(F, ParityLabel, 10, 230, 81, 31, "Parity"),
    FORM_ROW(F, FlowLabel, 10, 260, 91, 41, "Flow Control"),
};

// In SerialOption order.
const FormRow<F, QComboBox> kPortCombos[] = {
    FORM_ROW(F, PortComboBox, 100, 70, 91, 24, nullptr),
    FORM_ROW(F, BaudComboBox, 100, 110, 91, 24, nullptr),
    FORM_ROW(F, DataBitsComboBox, 100, 150, 91, 24, nullptr),
    FORM_ROW(F, StopBitsComboBox, 100, 190, 91, 24, nullptr),
    FORM_ROW(F, ParityComboBox, 100, 230, 91, 24, nullptr),
    FORM_ROW(F, FlowComboBox, 100, 270, 91, 24, nullptr),
};

const FormRow<F, QCheckBox> kPortChecks[] = {
    FORM_ROW(F, PortEnable, 210, 70, 81, 21, "Enabled"),
};

const FormRow<F, QRadioButton> kDialogButtons[] = {
    FORM_ROW(F, DebugButton, 10, 330, 118, 26, "Debug"),
};

}  // namespace

void Ui_RigControlDialog::setupUi(QDialog *RigControlDialog)
{
    if (RigControlDialog->objectName().isEmpty())
        RigControlDialog->setObjectName("RigControlDialog");
    RigControlDialog->resize(620, 370);
    RigControlDialog->setFont(form_font(9));

    buttonBox = form_widget<QDialogButtonBox>(RigControlDialog, "buttonBox", QRect(230, 330, 161, 32));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    tableWidget = form_widget<QTableWidget>(RigControlDialog, "tableWidget", QRect(10, 10, 291, 311));
    tableWidget->setColumnCount(2);
    tableWidget->setHorizontalHeaderItem(0, new QTableWidgetItem());
    tableWidget->setHorizontalHeaderItem(1, new QTableWidgetItem());
    tableWidget->setFont(form_font(10));
    tableWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    PortFrame = form_widget<QFrame>(RigControlDialog, "PortFrame", QRect(310, 10, 301, 311));
    PortFrame->setFrameShape(QFrame::StyledPanel);
    PortFrame->setFrameShadow(QFrame::Plain);
    form_build(this, PortFrame, kPortLabels);
    SettingsLabel->setFont(form_font(11));
    SettingsLabel->setFrameShape(QFrame::Box);
    SettingsLabel->setFrameShadow(QFrame::Plain);
    SettingsLabel->setAlignment(Qt::AlignCenter);
    form_build(this, PortFrame, kPortCombos);
    form_build(this, PortFrame, kPortChecks);
    PortClashNote = port_clash_label(PortFrame, QRect(200, 100, 95, 110));
    form_build(this, RigControlDialog, kDialogButtons);

    RigFileNote = form_widget<QLabel>(RigControlDialog, "RigFileNote", QRect(400, 330, 211, 32));
    RigFileNote->setWordWrap(true);
    RigFileNote->setFont(form_font(8));

    retranslateUi(RigControlDialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, RigControlDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, RigControlDialog, &QDialog::reject);

    BaudComboBox->setCurrentIndex(3);
    DataBitsComboBox->setCurrentIndex(1);
    QMetaObject::connectSlotsByName(RigControlDialog);
}

void Ui_RigControlDialog::retranslateUi(QDialog *RigControlDialog)
{
    const char *context = "RigControlDialog";
    auto tr = [context](const char *text) { return QCoreApplication::translate(context, text, nullptr); };
    RigControlDialog->setWindowTitle(tr("Rig Control Configuration"));
    tableWidget->horizontalHeaderItem(0)->setText(tr("Filename"));
    tableWidget->horizontalHeaderItem(1)->setText(tr("Size"));
    form_texts(this, context, kPortLabels);
    form_texts(this, context, kPortChecks);
    form_texts(this, context, kDialogButtons);
    const SerialCombos combos = serial_combos();
    for (int option = 0; option < kSerialOptionCount; ++option) {
        combos[size_t(option)]->clear();
        combos[size_t(option)]->addItems(serial_option_items(SerialOption(option)));
    }
    PortComboBox->setCurrentText(QStringLiteral("COM1"));
}

SerialCombos Ui_RigControlDialog::serial_combos() const
{
    SerialCombos combos;
    for (int option = 0; option < kSerialOptionCount; ++option)
        combos[size_t(option)] = this->*kPortCombos[option].member;
    return combos;
}
