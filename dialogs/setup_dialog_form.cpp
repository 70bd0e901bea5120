/*
 * Builds the dialog from tables. One Row describes the same widget for RX1, RX2 and TX1, with a
 * shared rectangle and look, and build_group makes each block's outer frame and then the rows
 * inside it. setupUi does this for the analyzer group and the equaliser group, adds the buttons,
 * and calls retranslateUi, which walks the same rows again for their texts. Rows name their parent
 * through a member pointer, so a parent must be created before its children.
 */
#include "dialogs/setup_dialog_form.h"

#include "core/form_font.h"
#include "dialogs/form_palette.h"
#include "dialogs/form_rows.h"

#include <QMetaObject>

namespace {

using Ui = Ui_SetupDialog;
using Row = FormRow<Ui, 3>;

// Item positions are the codes of the analyzer's window, averaging and detector settings.
const char *const kWindows[] = {"Rectangular", "Harris-4", "Hann", "Flat-top",
                                "Hamm",        "Kaiser",   "Harris-7"};
// An added item also needs the item_count below and the code count in SetupDialog's own table
// raised, as all of these are written out by hand.
const char *const kAverages[] = {"Peak", "None", "Recursive", "Time", "Log"};
const char *const kDetectors[] = {"Peak", "Rosenfell", "Avg", "Sample"};

// Rows hold the address of a look, so the looks must last as long as the tables do.
const FormLook kTitle{.alignment = Qt::AlignCenter};
const FormLook kPlain{};
const FormLook kWindowBox{.palette = method_box_palette, .editable = true, .items = kWindows,
                          .item_count = 7};
const FormLook kAverageBox{.palette = method_box_palette, .editable = true, .items = kAverages,
                           .item_count = 5};
const FormLook kDetectorBox{.palette = method_box_palette, .editable = true, .items = kDetectors,
                            .item_count = 4};
const FormLook kInnerFrame{.framed = true, .shape = QFrame::NoFrame, .shadow = QFrame::Plain};
const FormLook kBar{.vertical = true, .page_step = 2};

// EACH(WinType) yields the RX1_, RX2_ and TX1_ members in that order, which is the order the index
// "which" counts in.
#define EACH(stem) {FORM_SLOT(Ui, RX1_##stem), FORM_SLOT(Ui, RX2_##stem), FORM_SLOT(Ui, TX1_##stem)}
#define SAME(text) {text, text, text}
#define ROW(stem, x, y, w, h, text, look) \
    Row{EACH(stem), {&Ui::RX1_Frame, &Ui::RX2_Frame, &Ui::TX1_Frame}, QRect(x, y, w, h), \
        SAME(text), &look}

// The title is written out in full because its text differs by block, while ROW repeats one text
// for all three.
const Row kAnalyzerRows[] = {
    Row{EACH(label), {&Ui::RX1_Frame, &Ui::RX2_Frame, &Ui::TX1_Frame}, QRect(10, 0, 181, 31),
        {"RX1 Configuration", "RX2 Configuration", "TX1 Configuration"}, &kTitle},
    ROW(WinTypeLabel, 10, 40, 91, 31, "Window Type", kPlain),
    ROW(WinType, 100, 40, 91, 31, nullptr, kWindowBox),
    ROW(AverageModeLabel, 10, 80, 91, 31, "Averaging Mode", kPlain),
    ROW(AverageMode, 100, 80, 91, 31, nullptr, kAverageBox),
    ROW(DetectorModeLabel, 10, 120, 91, 31, "Detector Mode", kPlain),
    ROW(DetectorMode, 100, 120, 91, 31, nullptr, kDetectorBox),
    ROW(AverageNumLabel, 10, 160, 91, 31, "Averaging #", kPlain),
    ROW(AverageNum, 100, 160, 91, 31, nullptr, kPlain),
};

// Bars stand 25 pixels apart: bar 0 starts at x = 5 and bar 7 at 180, ending at 195 inside the 201
// pixel wide frame.
#define BAR(i) \
    Row{{FORM_SLOT(Ui, Rx1EQ##i), FORM_SLOT(Ui, Rx2EQ##i), FORM_SLOT(Ui, Tx1EQ##i)}, \
        {&Ui::Rx1Frame, &Ui::Rx2Frame, &Ui::Tx1Frame}, QRect(5 + 25 * i, 10, 15, 131), \
        SAME(nullptr), &kBar}

// Order matters here: the second row creates the inner frame that the bars name as their parent,
// so it has to stay ahead of them.
const Row kEqualizerRows[] = {
    Row{{FORM_SLOT(Ui, RX1_Equalizer_Label), FORM_SLOT(Ui, RX2_Equalizer_Label),
         FORM_SLOT(Ui, TX1_Equalizer_Label)},
        {&Ui::Rx1EqualizerFrame, &Ui::Rx2EqualizerFrame, &Ui::Tx1EqualizerFrame},
        QRect(0, 0, 201, 31), {"RX1 Equalizer", "RX2 Equalizer", "TX1 Equalizer"}, &kTitle},
    Row{{FORM_SLOT(Ui, Rx1Frame), FORM_SLOT(Ui, Rx2Frame), FORM_SLOT(Ui, Tx1Frame)},
        {&Ui::Rx1EqualizerFrame, &Ui::Rx2EqualizerFrame, &Ui::Tx1EqualizerFrame},
        QRect(0, 30, 201, 151), SAME(nullptr), &kInnerFrame},
    BAR(0), BAR(1), BAR(2), BAR(3), BAR(4), BAR(5), BAR(6), BAR(7),
};

// Unlike a Row, an entry stands for a single widget, because the outer frames differ in position
// from block to block.
struct TopFrame {
    QFrame *Ui::*member;
    const char *name;
    int x, y, w, h;
    QFrame::Shape shape;
    QFrame::Shadow shadow;
};

// Columns start 220 pixels apart, which leaves 19 between frames 201 wide. The entries must follow
// the block order of the rows.
const TopFrame kAnalyzerFrames[] = {
    {&Ui::RX1_Frame, "RX1_Frame", 30, 10, 201, 211, QFrame::StyledPanel, QFrame::Plain},
    {&Ui::RX2_Frame, "RX2_Frame", 250, 10, 201, 211, QFrame::StyledPanel, QFrame::Plain},
    {&Ui::TX1_Frame, "TX1_Frame", 470, 10, 201, 211, QFrame::StyledPanel, QFrame::Plain},
};
// These start at y = 230, just below the analyzer frames, which end at 10 + 211 = 221.
const TopFrame kEqualizerFrames[] = {
    {&Ui::Rx1EqualizerFrame, "Rx1EqualizerFrame", 30, 230, 201, 181, QFrame::Box, QFrame::Raised},
    {&Ui::Rx2EqualizerFrame, "Rx2EqualizerFrame", 250, 230, 201, 181, QFrame::Box, QFrame::Raised},
    {&Ui::Tx1EqualizerFrame, "Tx1EqualizerFrame", 470, 230, 201, 181, QFrame::Box, QFrame::Raised},
};

// Taking the arrays by reference lets the compiler work out N and reject a frame table that has
// not exactly three entries.
template <size_t N>
void build_group(Ui *form, QDialog *dialog, const TopFrame (&frames)[3], const Row (&rows)[N])
{
    for (size_t which = 0; which < 3; ++which) {
        const TopFrame &f = frames[which];
        QFrame *frame = new QFrame(dialog);
        // Must be set before the rows are built, since they find their parent through this member.
        form->*f.member = frame;
        frame->setObjectName(QString::fromLatin1(f.name));
        frame->setGeometry(f.x, f.y, f.w, f.h);
        frame->setFrameShape(f.shape);
        frame->setFrameShadow(f.shadow);
        for (const Row &row : rows)
            form_build(form, row, which);
    }
}

}  // namespace

void Ui_SetupDialog::setupUi(QDialog *SetupDialog)
{
    if (SetupDialog->objectName().isEmpty())
        SetupDialog->setObjectName("SetupDialog");
    SetupDialog->resize(705, 469);
    SetupDialog->setFont(form_font(9));

    // Qt's default tab order follows creation, so focus passes through the RX1, RX2 and TX1
    // settings before it reaches the buttons.
    build_group(this, SetupDialog, kAnalyzerFrames, kAnalyzerRows);
    build_group(this, SetupDialog, kEqualizerFrames, kEqualizerRows);

    buttonBox = new QDialogButtonBox(SetupDialog);
    buttonBox->setObjectName("buttonBox");
    buttonBox->setGeometry(250, 430, 201, 31);
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    buttonBox->setCenterButtons(true);

    // Has to wait until the widgets exist, because it goes through the rows of both tables.
    retranslateUi(SetupDialog);

    QObject::connect(buttonBox, &QDialogButtonBox::accepted, SetupDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, SetupDialog, &QDialog::reject);

    // This joins only slots named on_<object>_<signal>. SetupDialog's slots are named otherwise,
    // so its constructor connects them itself.
    QMetaObject::connectSlotsByName(SetupDialog);
}

void Ui_SetupDialog::retranslateUi(QDialog *SetupDialog)
{
    SetupDialog->setWindowTitle(
        QCoreApplication::translate("SetupDialog", "DSP Configuration", nullptr));
    for (size_t which = 0; which < 3; ++which) {
        for (const Row &row : kAnalyzerRows)
            form_texts(this, row, which, "SetupDialog");
        for (const Row &row : kEqualizerRows)
            form_texts(this, row, which, "SetupDialog");
    }
}
