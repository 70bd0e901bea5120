/*
 * Builds the noise-reduction dialog from one table of rows, each describing a widget that exists
 * once for each of two receivers. setupUi makes the buttons, then each receiver's frame followed
 * by its rows, and lets form_build store every widget in its form member. retranslateUi walks the
 * same table to set captions and combo items, so it can run only after the widgets exist. The
 * object names made here are the ones NbConfigDialog later searches for.
 */
#include "dialogs/nb_config_dialog_form.h"

#include "core/form_font.h"
#include "dialogs/form_palette.h"
#include "dialogs/form_rows.h"

#include <QMetaObject>

namespace {

using Ui = Ui_NbConfigDialog;
using Row = FormRow<Ui, 2>;

// Set on the dialog and inherited by its children where they set no role of their own. The
// near-white WindowText also colours the plain borders of the two receiver frames; titles, labels
// and group frames replace it through label_palette.
QPalette window_palette()
{
    const QColor gray(198, 198, 198), window(197, 197, 197), text(49, 55, 57);
    const QColor placeholder(49, 55, 57, 128);
    return form_palette({
        {QPalette::WindowText, QColor(254, 254, 254), gray},
        {QPalette::Dark, gray, gray},
        {QPalette::Text, text, gray},
        {QPalette::ButtonText, text, gray},
        {QPalette::Base, QColor(255, 255, 255), window},
        {QPalette::Window, window, window},
        {QPalette::PlaceholderText, placeholder, placeholder, false},
    });
}

// Sets one role only; the others still come from the dialog.
QPalette label_palette()
{
    return form_palette({{QPalette::WindowText, QColor(0, 0, 0), QColor(198, 198, 198)}});
}

const Qt::Alignment kLeft = Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kCentred = Qt::AlignCenter;

// The position in each list is the code stored in the channel record, so changing the order
// changes what stored settings mean. The lengths are repeated as item_count in the looks below.
const char *const kGainMethods[] = {"Linear", "Log", "Gamma", "Trained"};
const char *const kNpeMethods[] = {"OSMS", "MMSE", "NSTAT"};
const char *const kPositions[] = {"Pre-AGC", "Post-AGC"};

// Designated initialisers have to follow the order in which FormLook declares its members.
const FormLook kTitle{.point_size = 12, .alignment = kCentred, .plain_text = true,
                      .palette = label_palette};
const FormLook kGroup{.palette = label_palette, .framed = true, .shape = QFrame::StyledPanel,
                      .shadow = QFrame::Plain};
const FormLook kRowLabel{.point_size = 9, .alignment = kLeft, .palette = label_palette};
const FormLook kRowLabelPlain{.point_size = 9, .alignment = kLeft, .plain_text = true,
                              .palette = label_palette};
const FormLook kHeading{.point_size = 9, .alignment = kCentred, .plain_text = true,
                        .palette = label_palette};
// With no item list the boxes are filled with "0" to "100", so the index equals the number shown.
const FormLook kNumbers{.item_count = 101};
// Being editable, the three method and position boxes get a ListChoice when the dialog loads them.
const FormLook kGainMethodBox{.palette = method_box_palette, .editable = true, .items = kGainMethods,
                              .item_count = 4};
const FormLook kNpeMethodBox{.palette = method_box_palette, .editable = true, .items = kNpeMethods,
                             .item_count = 3};
const FormLook kPositionBox{.palette = method_box_palette, .editable = true, .items = kPositions,
                            .item_count = 2};
// For the line edits and the check box, which take font and palette from the dialog.
const FormLook kPlain{};

// Index 0 is RX1 and index 1 is RX2 in each pair, matching the receiver numbers used elsewhere.
// FORM_SLOT also turns the joined name into the object name, so BOTH(ANRTaps) gives "Rx1_ANRTaps"
// and "Rx2_ANRTaps".
#define BOTH(stem) {FORM_SLOT(Ui, Rx1_##stem), FORM_SLOT(Ui, Rx2_##stem)}
#define IN(stem) {&Ui::Rx1_##stem, &Ui::Rx2_##stem}
#define SAME(text) {text, text}
// The row keeps the address of the look, so a look has to be a named constant that lives as long
// as the table.
#define ROW(stem, parent, x, y, w, h, text, look) \
    Row{BOTH(stem), IN(parent), QRect(x, y, w, h), SAME(text), &look}

// The ANR and ANF groups: taps, delay, gain and leakage of an adaptive filter.
#define LMS_GROUP(g, heading) \
    ROW(g##GainLabel, g##GainFrame, 10, 120, 51, 31, "Gain", kRowLabel), \
    ROW(g##TapsLabel, g##GainFrame, 10, 40, 51, 31, "Taps", kRowLabel), \
    ROW(g##DelayLabel, g##GainFrame, 10, 80, 51, 31, "Delay", kRowLabelPlain), \
    ROW(g##LeakageLabel, g##GainFrame, 10, 160, 51, 31, "Leak", kRowLabel), \
    ROW(g##Label, g##GainFrame, 10, 0, 121, 31, heading, kHeading), \
    ROW(g##Taps, g##GainFrame, 60, 40, 71, 31, nullptr, kNumbers), \
    ROW(g##Delay, g##GainFrame, 60, 80, 71, 31, nullptr, kNumbers), \
    ROW(g##Gain, g##GainFrame, 60, 120, 71, 31, nullptr, kPlain), \
    ROW(g##Leakage, g##GainFrame, 60, 160, 71, 31, nullptr, kPlain)

// The contents of one receiver frame, in RX1's creation order.
const Row kReceiverRows[] = {
    Row{BOTH(ConfigurationLabel), IN(Frame), QRect(10, 10, 591, 31),
        {"RX1 Noise Reduction Configuration", "RX2 Noise Reduction Configuration"}, &kTitle},
    ROW(ANRGainFrame, Frame, 10, 50, 141, 201, nullptr, kGroup),
    ROW(ANFGainFrame, Frame, 160, 50, 141, 201, nullptr, kGroup),
    ROW(NR2GainFrame, Frame, 310, 50, 141, 201, nullptr, kGroup),
    ROW(NPEGainFrame, Frame, 460, 50, 141, 201, nullptr, kGroup),

    LMS_GROUP(ANR, "ANR Settings"),
    LMS_GROUP(ANF, "ANF Settings"),

    ROW(NR2T1ThreshLabel, NR2GainFrame, 10, 120, 51, 31, "T1", kRowLabel),
    ROW(NR2T2ThreshLabel, NR2GainFrame, 10, 160, 51, 31, "T2", kRowLabel),
    ROW(NR2GainLabel, NR2GainFrame, 10, 0, 121, 31, "NR2 Gain Method", kHeading),
    ROW(NR2GainMethod, NR2GainFrame, 10, 40, 121, 31, nullptr, kGainMethodBox),
    ROW(NR2ThreshLabel, NR2GainFrame, 10, 80, 121, 31, "Trained Threshold", kHeading),
    ROW(NR2T1Thresh, NR2GainFrame, 60, 120, 71, 31, nullptr, kPlain),
    ROW(NR2T2Thresh, NR2GainFrame, 60, 160, 71, 31, nullptr, kPlain),

    ROW(NR2NPELabel, NPEGainFrame, 10, 0, 121, 31, "NR2 NPE Method", kHeading),
    ROW(NR2NPEMethod, NPEGainFrame, 10, 40, 121, 31, nullptr, kNpeMethodBox),
    ROW(NR2AEFilter, NPEGainFrame, 10, 90, 121, 20, "AE Filter", kPlain),
    ROW(NR2AgcPosition, NPEGainFrame, 10, 160, 121, 31, nullptr, kPositionBox),
    ROW(NR2PositionLabel, NPEGainFrame, 10, 120, 121, 31, "Filter Position", kHeading),
};
// 35 rows. In the table a group frame has to stand before the widgets inside it, because
// form_build reads the parent from the form member that the frame's own row fills.
constexpr size_t kRows = std::size(kReceiverRows);

// RX2 makes its position label before its position box.
size_t creation_index(size_t receiver, size_t i)
{
    // Swaps the last two rows: with 35 rows, 67 - 33 gives 34 and 67 - 34 gives 33.
    if (receiver == 1 && i >= kRows - 2)
        return 2 * kRows - 3 - i;
    return i;
}

// Takes the form's pointer by reference, so the member is set before any row uses it as a parent.
// With a height of 261, the frame at y 10 ends above the one at 280.
void receiver_frame(QFrame *&frame, const char *name, QDialog *dialog, int y)
{
    frame = new QFrame(dialog);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(10, y, 611, 261);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
}

}  // namespace

void Ui_NbConfigDialog::setupUi(QDialog *NbConfigDialog)
{
    // A name the caller has already given is kept.
    if (NbConfigDialog->objectName().isEmpty())
        NbConfigDialog->setObjectName("NbConfigDialog");
    NbConfigDialog->setWindowModality(Qt::ApplicationModal);
    NbConfigDialog->resize(634, 594);
    NbConfigDialog->setPalette(window_palette());
    NbConfigDialog->setFont(form_font(9));

    // Qt's tab order follows creation, so the buttons come before the controls of both receivers.
    buttonBox = new QDialogButtonBox(NbConfigDialog);
    buttonBox->setObjectName("buttonBox");
    buttonBox->setGeometry(205, 555, 221, 31);
    buttonBox->setFont(form_font(10));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    buttonBox->setCenterButtons(true);

    // The frame has to exist before its rows, which are created inside it.
    receiver_frame(Rx1_Frame, "Rx1_Frame", NbConfigDialog, 10);
    for (size_t i = 0; i < kRows; ++i)
        form_build(this, kReceiverRows[creation_index(0, i)], 0);
    receiver_frame(Rx2_Frame, "Rx2_Frame", NbConfigDialog, 280);
    for (size_t i = 0; i < kRows; ++i)
        form_build(this, kReceiverRows[creation_index(1, i)], 1);

    // Until this call the combo items exist but are empty.
    retranslateUi(NbConfigDialog);

    QObject::connect(buttonBox, &QDialogButtonBox::accepted, NbConfigDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, NbConfigDialog, &QDialog::reject);

    // Only a starting position; NbConfigDialog replaces it with the stored codes, and its slots
    // are not connected yet.
    for (QComboBox *box : {Rx1_NR2GainMethod, Rx1_NR2NPEMethod, Rx1_NR2AgcPosition,
                           Rx2_NR2GainMethod, Rx2_NR2NPEMethod, Rx2_NR2AgcPosition})
        box->setCurrentIndex(0);

    QMetaObject::connectSlotsByName(NbConfigDialog);
}

void Ui_NbConfigDialog::retranslateUi(QDialog *NbConfigDialog)
{
    NbConfigDialog->setWindowTitle(
        QCoreApplication::translate("NbConfigDialog", "Noise Blanker Configuration", nullptr));
    // Plain table order is enough here, since setting texts does not affect the tab order.
    for (size_t receiver = 0; receiver < 2; ++receiver)
        for (const Row &row : kReceiverRows)
            form_texts(this, row, receiver, "NbConfigDialog");
}
