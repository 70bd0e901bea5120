/*
 * Connects the form's controls to the receive channel records through the nb_inputs table, which
 * gives each input its kind, its record field and the names of its control, signal and slot. The
 * constructor builds the form, loads the stored values and only then connects the signals. From
 * there a change runs through a named slot to store_choice, store_number or store_switch, which
 * writes rx_channels at once or puts the stored value back.
 */
#include "dialogs/nb_config_dialog.h"

#include "dialogs/list_choice.h"
#include "dialogs/nb_config_dialog_form.h"
#include "dialogs/number_text.h"

#include <QDebug>
#include <QSignalBlocker>

namespace {

// Begins both the object names of the controls and the names of the slots, so the two have to be
// spelled alike. Receiver 0 is "Rx1_".
QString prefix(int receiver)
{
    return receiver == 0 ? QStringLiteral("Rx1_") : QStringLiteral("Rx2_");
}

}  // namespace

NbConfigDialog::NbConfigDialog(QWidget *parent) : QDialog(parent), ui(new Ui::NbConfigDialog())
{
    ui->setupUi(this);
    // Loading comes before connecting, so that filling the controls does not call the slots and
    // write the records back.
    for (int receiver = 0; receiver < kNumRxChannels; ++receiver) {
        load(receiver);
        connect_controls(receiver);
    }
}

NbConfigDialog::~NbConfigDialog()
{
    // Frees only the structure holding the pointers; the widgets are children of the dialog and go
    // with it.
    delete ui;
}

QWidget *NbConfigDialog::control(int receiver, NbInputIndex input) const
{
    // Searches all levels below the dialog for the object name form_build gave, such as "Rx1_"
    // plus the stem. A stem that differs from the form member's name yields null.
    return findChild<QWidget *>(prefix(receiver) + QLatin1String(nb_inputs[input].stem));
}

void NbConfigDialog::load(int receiver)
{
    const DspRxChannel &record = rx_channels[receiver];
    for (int i = 0; i < kNbInputs; ++i) {
        const NbInput &input = nb_inputs[i];
        QWidget *widget = control(receiver, NbInputIndex(i));
        // The kind decides both the cast and the member pointer used, so a table row has to agree
        // with the widget class in the form. Choices and switches use int_field, numbers use
        // double_field.
        switch (input.kind) {
        case NbInputKind::Choice: {
            auto *box = static_cast<QComboBox *>(widget);
            box->setCurrentIndex(record.*input.int_field);
            // Lists that are not editable cannot hold foreign text and need no helper. The helper
            // is owned by its box.
            if (box->isEditable())
                new ListChoice(box);
            break;
        }
        case NbInputKind::Number:
            static_cast<QLineEdit *>(widget)->setText(nb_number_text(record.*input.double_field));
            break;
        case NbInputKind::Switch:
            static_cast<QCheckBox *>(widget)->setChecked(record.*input.int_field != 0);
            break;
        }
    }
}

void NbConfigDialog::connect_controls(int receiver)
{
    for (NbInputIndex i : nb_connect_order) {
        // "2" and "1" are the marks that Qt's SIGNAL and SLOT macros put before a signature. The
        // names are resolved at run time, so a misspelt one compiles and only gives a warning when
        // connecting. The arrays are kept in variables because connect takes plain pointers into
        // them.
        const QByteArray signal = QByteArray("2") + nb_inputs[i].signal;
        const QByteArray slot = QByteArray("1") + prefix(receiver).toLatin1() + nb_inputs[i].slot;
        connect(control(receiver, i), signal.constData(), this, slot.constData());
    }
}

// A code outside the list is refused and the box shows the stored one again.
void NbConfigDialog::store_choice(int receiver, NbInputIndex input, int index)
{
    int &field = rx_channels[receiver].*nb_inputs[input].int_field;
    // The bound comes from the table and not from the length of the list. Qt reports -1 when no
    // item is current, which is refused as well.
    if (index >= 0 && index < nb_inputs[input].codes) {
        field = index;
        return;
    }
    auto *box = static_cast<QComboBox *>(control(receiver, input));
    // Without the blocker, putting the index back would signal a change and enter this function
    // again.
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(field);
}

// A text that is no number or out of the field's range is refused and the
// field shows the stored value again. A field still showing its stored value
// keeps it as stored, finer than the four decimals shown.
void NbConfigDialog::store_number(int receiver, NbInputIndex input)
{
    const NbInput &in = nb_inputs[input];
    double &field = rx_channels[receiver].*in.double_field;
    auto *edit = static_cast<QLineEdit *>(control(receiver, input));
    const QString text = edit->text();
    // Both sides are trimmed, so blanks around an unchanged number do not count as an edit.
    if (text.trimmed() == nb_number_text(field).trimmed())
        return;
    // An accepted text is left in the field as it was typed.
    if (const auto value = number_in_range(text, in.minimum, in.maximum)) {
        field = *value;
        return;
    }
    qInfo("Noise reduction: \"%s\" refused for %s%s (a number from %g to %g)",
          qUtf8Printable(text), qUtf8Printable(prefix(receiver)), in.stem, in.minimum, in.maximum);
    // Should this call the slot again, the text equals the stored value's and the comparison above
    // ends it.
    edit->setText(nb_number_text(field));
}

void NbConfigDialog::store_switch(int receiver, NbInputIndex input, bool checked)
{
    rx_channels[receiver].*nb_inputs[input].int_field = checked ? 1 : 0;
}

// The slots are found by name and parameter list, so renaming one means changing its nb_inputs row
// too. Each only adds the receiver index, 0 for "Rx1_", and the table index of its input.
void NbConfigDialog::Rx1_ANRTapsChanged(int index) { store_choice(0, kNbAnrTaps, index); }
void NbConfigDialog::Rx1_ANRDelayChanged(int index) { store_choice(0, kNbAnrDelay, index); }
void NbConfigDialog::Rx1_ANRGainChanged() { store_number(0, kNbAnrGain); }
void NbConfigDialog::Rx1_ANRLeakageChanged() { store_number(0, kNbAnrLeakage); }
void NbConfigDialog::Rx1_ANFTapsChanged(int index) { store_choice(0, kNbAnfTaps, index); }
void NbConfigDialog::Rx1_ANFDelayChanged(int index) { store_choice(0, kNbAnfDelay, index); }
void NbConfigDialog::Rx1_ANFGainChanged() { store_number(0, kNbAnfGain); }
void NbConfigDialog::Rx1_ANFLeakageChanged() { store_number(0, kNbAnfLeakage); }
void NbConfigDialog::Rx1_NR2T1ThreshChanged() { store_number(0, kNbNr2T1); }
void NbConfigDialog::Rx1_NR2T2ThreshChanged() { store_number(0, kNbNr2T2); }
void NbConfigDialog::Rx1_NR2GainMethodChanged(int index) { store_choice(0, kNbNr2GainMethod, index); }
void NbConfigDialog::Rx1_NR2NPEMethodChanged(int index) { store_choice(0, kNbNr2NpeMethod, index); }
void NbConfigDialog::Rx1_NR2AgcPositionChanged(int index) { store_choice(0, kNbNr2Position, index); }
void NbConfigDialog::Rx1_NR2AEFilterChanged(bool checked) { store_switch(0, kNbNr2AeFilter, checked); }
// The same inputs for receiver index 1.
void NbConfigDialog::Rx2_ANRTapsChanged(int index) { store_choice(1, kNbAnrTaps, index); }
void NbConfigDialog::Rx2_ANRDelayChanged(int index) { store_choice(1, kNbAnrDelay, index); }
void NbConfigDialog::Rx2_ANRGainChanged() { store_number(1, kNbAnrGain); }
void NbConfigDialog::Rx2_ANRLeakageChanged() { store_number(1, kNbAnrLeakage); }
void NbConfigDialog::Rx2_ANFTapsChanged(int index) { store_choice(1, kNbAnfTaps, index); }
void NbConfigDialog::Rx2_ANFDelayChanged(int index) { store_choice(1, kNbAnfDelay, index); }
void NbConfigDialog::Rx2_ANFGainChanged() { store_number(1, kNbAnfGain); }
void NbConfigDialog::Rx2_ANFLeakageChanged() { store_number(1, kNbAnfLeakage); }
void NbConfigDialog::Rx2_NR2T1ThreshChanged() { store_number(1, kNbNr2T1); }
void NbConfigDialog::Rx2_NR2T2ThreshChanged() { store_number(1, kNbNr2T2); }
void NbConfigDialog::Rx2_NR2GainMethodChanged(int index) { store_choice(1, kNbNr2GainMethod, index); }
void NbConfigDialog::Rx2_NR2NPEMethodChanged(int index) { store_choice(1, kNbNr2NpeMethod, index); }
void NbConfigDialog::Rx2_NR2AgcPositionChanged(int index) { store_choice(1, kNbNr2Position, index); }
void NbConfigDialog::Rx2_NR2AEFilterChanged(bool checked) { store_switch(1, kNbNr2AeFilter, checked); }
