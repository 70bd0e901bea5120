/*
 * Builds the dialog's widgets from tables and fills in their texts and items. Each table row ties
 * a member pointer of the form class to a position, a size and an optional text; setupUi walks the
 * tables to create the widgets, and retranslateUi walks them again for the texts. The order of
 * combo items matters outside this code, since the dialog and the server work with the indices.
 */
#include "control/digio_dialog_form.h"

#include "core/form_font.h"
#include "control/form_rows.h"
#include "control/port_clash_label.h"

#include <QMetaObject>

namespace {

using F = Ui_DigioDialog;

// The numbers are x, y, width and height. Frames are placed in the dialog, the rows of the other
// tables inside their frame.
const FormRow<F, QFrame> kFrames[] = {
    FORM_ROW(F, DigioFrame, 10, 10, 461, 311, nullptr),
    FORM_ROW(F, PortFrame, 480, 10, 301, 311, nullptr),
};

const FormRow<F, QLabel> kAudioLabels[] = {
    FORM_ROW(F, DigioSettings, 16, 10, 431, 41, "Digital Audio Settings"),
    FORM_ROW(F, AudioInLabel, 10, 70, 81, 31, "Audio Input"),
    FORM_ROW(F, AudioOutLabel, 10, 110, 81, 31, "Audio Output"),
    FORM_ROW(F, BandwidthLabel, 10, 150, 81, 31, "Bandwidth"),
    FORM_ROW(F, BitsPerSampleLabel, 10, 190, 81, 31, "Sample Size"),
    FORM_ROW(F, NumChannelsLabel, 10, 230, 81, 31, "# Channels"),
};

const FormRow<F, QComboBox> kAudioCombos[] = {
    FORM_ROW(F, AudioInDevice, 90, 70, 281, 24, nullptr),
    FORM_ROW(F, AudioOutDevice, 90, 110, 281, 24, nullptr),
    FORM_ROW(F, AudioSampleRate, 90, 150, 91, 24, nullptr),
    FORM_ROW(F, AudioBitsPerSample, 90, 190, 91, 24, nullptr),
    FORM_ROW(F, AudioNumChannels, 90, 230, 91, 24, nullptr),
};

const FormRow<F, QCheckBox> kAudioChecks[] = {
    FORM_ROW(F, AudioInEnable, 389, 70, 71, 21, "Enabled"),
    FORM_ROW(F, AudioOutEnable, 390, 110, 70, 21, "Enabled"),
};

const FormRow<F, QLabel> kPortLabels[] = {
    FORM_ROW(F, ControlSettingsLabel, 16, 10, 271, 41, "Control Port Settings"),
    FORM_ROW(F, PortLabel, 10, 70, 71, 31, "Port"),
    FORM_ROW(F, BaudLabel, 10, 110, 71, 31, "Baud rate"),
    FORM_ROW(F, DataBitsLabel, 10, 150, 71, 31, "Data bits"),
    FORM_ROW(F, StopBitsLabel, 10, 190, 71, 31, "Stop bits"),
    FORM_ROW(F, ParityLabel, 10, 225, 71, 31, "Parity"),
    FORM_ROW(F, FlowLabel, 10, 265, 71, 31, "Flow Control"),
};

// In SerialOption order.
const FormRow<F, QComboBox> kPortCombos[] = {
    FORM_ROW(F, PortComboBox, 100, 70, 81, 24, nullptr),
    FORM_ROW(F, BaudComboBox, 100, 110, 81, 24, nullptr),
    FORM_ROW(F, DataBitsComboBox, 100, 150, 81, 24, nullptr),
    FORM_ROW(F, StopBitsComboBox, 100, 190, 81, 24, nullptr),
    FORM_ROW(F, ParityComboBox, 100, 230, 81, 24, nullptr),
    FORM_ROW(F, FlowComboBox, 100, 270, 81, 24, nullptr),
};

const FormRow<F, QCheckBox> kPortChecks[] = {
    FORM_ROW(F, PortEnable, 210, 70, 71, 21, "Enabled"),
};

// Gives a frame and its heading the look both regions share.
void region(QFrame *frame, QLabel *heading)
{
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    heading->setFont(form_font(11));
    heading->setFrameShape(QFrame::Box);
    heading->setAlignment(Qt::AlignCenter);
}

}  // namespace

void Ui_DigioDialog::setupUi(QDialog *DigioDialog)
{
    if (DigioDialog->objectName().isEmpty())
        DigioDialog->setObjectName("DigioDialog");
    DigioDialog->setFixedSize(789, 369);
    DigioDialog->setFont(form_font(9));

    buttonBox = new QDialogButtonBox(DigioDialog);
    buttonBox->setObjectName("buttonBox");
    buttonBox->setGeometry(310, 330, 161, 31);
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    // The frames come first: this call sets DigioFrame and PortFrame, which the calls below use as
    // parents.
    form_build(this, DigioDialog, kFrames);
    form_build(this, DigioFrame, kAudioLabels);
    form_build(this, DigioFrame, kAudioCombos);
    form_build(this, DigioFrame, kAudioChecks);
    form_build(this, PortFrame, kPortLabels);
    form_build(this, PortFrame, kPortCombos);
    form_build(this, PortFrame, kPortChecks);
    // Fits the gap beside the port combos, which end at x = 181, and below the PortEnable box,
    // which ends at y = 91.
    PortClashNote = port_clash_label(PortFrame, QRect(190, 100, 105, 110));
    region(DigioFrame, DigioSettings);
    region(PortFrame, ControlSettingsLabel);

    retranslateUi(DigioDialog);

    // Starting choices, set only now because retranslateUi clears and refills the combos. By the
    // server's use of the indices they mean COM4, 57600 baud and 8 data bits; the audio ones are
    // 48000, 16 bits and 2 channels. The dialog's constructor then shows the stored values over
    // them.
    PortComboBox->setCurrentIndex(3);
    BaudComboBox->setCurrentIndex(7);
    DataBitsComboBox->setCurrentIndex(1);
    AudioSampleRate->setCurrentIndex(0);
    AudioBitsPerSample->setCurrentIndex(0);
    AudioNumChannels->setCurrentIndex(1);

    QObject::connect(buttonBox, &QDialogButtonBox::accepted, DigioDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, DigioDialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(DigioDialog);
}

void Ui_DigioDialog::retranslateUi(QDialog *DigioDialog)
{
    const char *context = "DigioDialog";
    DigioDialog->setWindowTitle(
        QCoreApplication::translate(context, "Digital I/O Configuration", nullptr));
    form_texts(this, context, kAudioLabels);
    form_texts(this, context, kAudioChecks);
    form_texts(this, context, kPortLabels);
    form_texts(this, context, kPortChecks);
    // Both arrays share one order, so item list i belongs to combo i. The item order must match
    // channels_of, bits_of and rate_of in the dialog: index 1 of the sizes has to stay 24.
    const QStringList format_items[] = {{"48000", "96000", "192000"}, {"16", "24", "32"}, {"1", "2"}};
    QComboBox *format_combos[] = {AudioSampleRate, AudioBitsPerSample, AudioNumChannels};
    for (int i = 0; i < 3; ++i) {
        // Clearing first keeps a repeated call from doubling the items. It also drops the
        // selection, so the indices have to be set again afterwards.
        format_combos[i]->clear();
        format_combos[i]->addItems(format_items[i]);
    }
    const SerialCombos combos = serial_combos();
    for (int option = 0; option < kSerialOptionCount; ++option) {
        combos[size_t(option)]->clear();
        combos[size_t(option)]->addItems(serial_option_items(SerialOption(option)));
    }
}

// Collects the combos through the member pointers of kPortCombos, so slot n holds the combo of
// SerialOption n. The table needs a row for each option in that order, and the widgets must
// already be built, as the pointers are unset before setupUi creates them.
SerialCombos Ui_DigioDialog::serial_combos() const
{
    SerialCombos combos;
    for (int option = 0; option < kSerialOptionCount; ++option)
        combos[size_t(option)] = this->*kPortCombos[option].member;
    return combos;
}
