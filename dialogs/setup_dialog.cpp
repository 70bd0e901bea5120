/*
 * Ties the form's widgets to the stored settings by name. A block and a setting select the strings
 * for findChild and connect, and the block also selects the record to read or write. The
 * constructor builds the form, loads and then connects the analyzer controls, and does the same
 * for the equalisers. From then on each slot hands its block to a store method, which writes
 * straight into sdr_settings or a channel record. No old values are kept here, so this class has
 * nothing to restore on Cancel.
 */
#include "dialogs/setup_dialog.h"

#include "core/settings.h"
#include "dialogs/eq_bars.h"
#include "dialogs/list_choice.h"
#include "dialogs/number_text.h"
#include "dialogs/setup_dialog_form.h"
#include "dsp/analyzer.h"
#include "dsp/dsprx.h"
#include "dsp/dsptx.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

// eq_gains returns receive and transmit gains as one array type, which works only if the sizes
// agree.
static_assert(kTxEqPoints == kEqPoints, "the three equalisers have the same points");

// One block needs three prefixes because the spellings differ: RX1_WinType, Rx1EQ0 and
// Rx1WinTypeChanged all belong to kRx1.
struct BlockNames {
    const char *controls;  // prefix of the analyzer controls
    const char *bars;      // prefix of the equaliser bars
    const char *slot_prefix;  // prefix of the dialog's slots
};
const BlockNames kBlockNames[SetupDialog::kBlocks] = {
    {"RX1_", "Rx1EQ", "Rx1"}, {"RX2_", "Rx2EQ", "Rx2"}, {"TX1_", "Tx1EQ", "Tx1"}};

struct SettingControl {
    const char *control;
    const char *slot;
    int codes;  // the listed codes 0 .. codes - 1
};
// Follows enum Setting, with the detector before averaging, although the form shows them the other
// way round. Each count must equal the number of items the form puts in that box.
const SettingControl kSettingControls[SetupDialog::kSettings] = {
    {"WinType", "WinTypeChanged(int)", 7},
    {"DetectorMode", "DetectorModeChanged(int)", 4},
    {"AverageMode", "AverageModeChanged(int)", 5},
};

struct AnalyzerFields {
    int *setting[SetupDialog::kSettings];
    int *count;
};

// kRx1 and kRx2 are 0 and 1 and index the Rx array directly; kTx1 is 2, so it has to be dealt with
// first. The pointers lead into the global record, so writing through them is the store itself.
AnalyzerFields analyzer_fields(SetupDialog::Block block)
{
    if (block == SetupDialog::kTx1) {
        TxSettings &tx = sdr_settings.Tx[0];
        return {{&tx.TxWindowType, &tx.TxDetectorMode, &tx.TxAverageMode}, &tx.TxAverageNum};
    }
    RxSettings &rx = sdr_settings.Rx[block];
    return {{&rx.RxWindowType, &rx.RxDetectorMode, &rx.RxAverageMode}, &rx.RxAverageNum};
}

double (&eq_gains(SetupDialog::Block block))[kEqPoints]
{
    return block == SetupDialog::kTx1 ? tx_channel.eq_gain : rx_channels[block].eq_gain;
}

QByteArray slot_of(SetupDialog::Block block, const char *name)
{
    // The leading 1 is the code SLOT() puts before a signature. For kRx2 and "WinTypeChanged(int)"
    // the result is "1Rx2WinTypeChanged(int)".
    return QByteArray("1") + kBlockNames[block].slot_prefix + name;
}

QLineEdit *count_edit(const QDialog *dialog, SetupDialog::Block block)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(kBlockNames[block].controls) +
                                          QLatin1String("AverageNum"));
}

QScrollBar *eq_bar(const QDialog *dialog, SetupDialog::Block block, int point)
{
    return dialog->findChild<QScrollBar *>(QLatin1String(kBlockNames[block].bars) +
                                           QString::number(point));
}

}  // namespace

SetupDialog::SetupDialog(QWidget *parent) : QDialog(parent), ui(new Ui::SetupDialog())
{
    ui->setupUi(this);
    // Loading comes before connecting, so setCurrentIndex does not call store_setting while the
    // boxes are being filled.
    for (int block = 0; block < kBlocks; ++block)
        load_analyzer(Block(block));
    for (int block = 0; block < kBlocks; ++block)
        connect_analyzer(Block(block));
    for (int block = 0; block < kBlocks; ++block)
        load_equalizer(Block(block));
}

SetupDialog::~SetupDialog()
{
    // Frees only the set of pointers; the widgets are children of the dialog, and Qt deletes them
    // with it.
    delete ui;
}

QComboBox *SetupDialog::setting_box(Block block, Setting setting) const
{
    return findChild<QComboBox *>(QLatin1String(kBlockNames[block].controls) +
                                  QLatin1String(kSettingControls[setting].control));
}

void SetupDialog::load_analyzer(Block block)
{
    const AnalyzerFields fields = analyzer_fields(block);
    for (Setting setting : {kWindow, kAverage, kDetector}) {
        QComboBox *box = setting_box(block, setting);
        box->setCurrentIndex(*fields.setting[setting]);
        new ListChoice(box);
    }
    count_edit(this, block)->setText(QString::asprintf("%d", *fields.count));
}

void SetupDialog::connect_analyzer(Block block)
{
    // The QByteArray from slot_of lives until the connect call has returned, so its constData
    // stays valid for that long.
    for (Setting setting : {kWindow, kDetector, kAverage})
        connect(setting_box(block, setting), SIGNAL(currentIndexChanged(int)), this,
                slot_of(block, kSettingControls[setting].slot).constData());
    connect(count_edit(this, block), SIGNAL(editingFinished()), this,
            slot_of(block, "AverageNumChanged()").constData());
}

void SetupDialog::load_equalizer(Block block)
{
    const double(&gains)[kEqPoints] = eq_gains(block);
    for (int point = 0; point < kEqPoints; ++point) {
        QScrollBar *bar = eq_bar(this, block, point);
        bar->setStyleSheet("background-color: blue; color:white;");
        // The range has to come before the value, because a scroll bar clamps its value to the
        // range it has at that moment.
        bar->setRange(kEqBarMinimum, kEqBarMaximum);
        bar->setValue(eq_bar_position(gains[point]));
    }
    // Waits until every bar is loaded. The slot stores all bars together, so a bar connected
    // earlier would write the unloaded positions of the others over the stored gains.
    for (int point = 0; point < kEqPoints; ++point)
        connect(eq_bar(this, block, point), SIGNAL(valueChanged(int)), this,
                slot_of(block, "EqualizerChanged(int)").constData());
}

// A code outside the list is refused and the box shows the stored one again.
void SetupDialog::store_setting(Block block, Setting setting, int index)
{
    int &field = *analyzer_fields(block).setting[setting];
    // For the window box 6 is the last code accepted. The lower test catches -1, which Qt sends
    // when no item is current.
    if (index >= 0 && index < kSettingControls[setting].codes) {
        field = index;
        return;
    }
    QComboBox *box = setting_box(block, setting);
    // Without the blocker, putting the old index back would emit currentIndexChanged and enter
    // this method again.
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(field);
}

// A count outside what the analyzer accepts is brought to its nearest end; a
// text that is no whole number is refused. Either way the field shows what
// is stored.
void SetupDialog::store_count(Block block)
{
    int &field = *analyzer_fields(block).count;
    QLineEdit *edit = count_edit(this, block);
    if (const auto typed = whole_number(edit->text()))
        field = std::clamp(*typed, kAnalyzerMinAverageNum, kAnalyzerMaxAverageNum);
    else
        qInfo("DSP setup: \"%s\" refused for %sAverageNum (a whole number from %d to %d)",
              qUtf8Printable(edit->text()), kBlockNames[block].controls, kAnalyzerMinAverageNum,
              kAnalyzerMaxAverageNum);
    const QString shown = QString::asprintf("%d", field);
    // Accepted text may still differ from its stored form: "012" is read as 12 and rewritten as
    // "12".
    if (edit->text() != shown)
        edit->setText(shown);
}

void SetupDialog::store_gains(Block block)
{
    // Moving one bar stores the whole set, since eq_store_bars takes the positions of all points.
    int bars[kEqPoints];
    for (int point = 0; point < kEqPoints; ++point)
        bars[point] = eq_bar(this, block, point)->value();
    eq_store_bars(bars, eq_gains(block));
}

// These slots are looked up by name at run time, from strings joined in slot_of. Renaming one
// without its table entry still compiles, but the connect then fails.
void SetupDialog::Rx1WinTypeChanged(int index) { store_setting(kRx1, kWindow, index); }
void SetupDialog::Rx1DetectorModeChanged(int index) { store_setting(kRx1, kDetector, index); }
void SetupDialog::Rx1AverageModeChanged(int index) { store_setting(kRx1, kAverage, index); }
void SetupDialog::Rx1AverageNumChanged() { store_count(kRx1); }
void SetupDialog::Rx1EqualizerChanged(int) { store_gains(kRx1); }
void SetupDialog::Rx2WinTypeChanged(int index) { store_setting(kRx2, kWindow, index); }
void SetupDialog::Rx2DetectorModeChanged(int index) { store_setting(kRx2, kDetector, index); }
void SetupDialog::Rx2AverageModeChanged(int index) { store_setting(kRx2, kAverage, index); }
void SetupDialog::Rx2AverageNumChanged() { store_count(kRx2); }
void SetupDialog::Rx2EqualizerChanged(int) { store_gains(kRx2); }
void SetupDialog::Tx1WinTypeChanged(int index) { store_setting(kTx1, kWindow, index); }
void SetupDialog::Tx1DetectorModeChanged(int index) { store_setting(kTx1, kDetector, index); }
void SetupDialog::Tx1AverageModeChanged(int index) { store_setting(kTx1, kAverage, index); }
void SetupDialog::Tx1AverageNumChanged() { store_count(kTx1); }
void SetupDialog::Tx1EqualizerChanged(int) { store_gains(kTx1); }
