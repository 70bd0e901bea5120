// The DSP set-up dialog edits the analyzer settings of RX1, RX2 and TX1 and
// their equalisers as the operator works its controls.
#include "dialog_test_support.h"

#include "core/settings.h"
#include "dialogs/setup_dialog.h"
#include "dsp/dsprx.h"
#include "dsp/dsptx.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <array>
#include <string>

namespace {

// Everything the dialog can write: four analyzer fields and eight gains of
// RX1, RX2 and TX1.
struct SetupFields {
    // The outer index is the block, 0 for RX1, 1 for RX2 and 2 for TX1, and kPrefixes and kBars
    // follow the same order.
    std::array<std::array<int, 4>, 3> analyzer;  // window, detector, average mode, count
    std::array<std::array<double, 8>, 3> gains;
    bool operator==(const SetupFields &) const = default;
};

// Takes a snapshot of the global state the dialog writes to: the analyzer fields come from
// sdr_settings, the gains from rx_channels and tx_channel. Tests take one, change the single field
// they expect to move, and compare it with a later one, so a stray write to any other field in it
// shows up as well.
SetupFields current()
{
    SetupFields f{};
    for (int b = 0; b < 2; ++b) {
        const RxSettings &rx = sdr_settings.Rx[b];
        f.analyzer[b] = {rx.RxWindowType, rx.RxDetectorMode, rx.RxAverageMode, rx.RxAverageNum};
    }
    const TxSettings &tx = sdr_settings.Tx[0];
    f.analyzer[2] = {tx.TxWindowType, tx.TxDetectorMode, tx.TxAverageMode, tx.TxAverageNum};
    for (int i = 0; i < 8; ++i) {
        f.gains[0][i] = rx_channels[0].eq_gain[i];
        f.gains[1][i] = rx_channels[1].eq_gain[i];
        f.gains[2][i] = tx_channel.eq_gain[i];
    }
    return f;
}

// Gives the snapshot as text, so a failed comparison prints all three blocks side by side. %g
// keeps six significant digits, so smaller differences in a gain don't show here; tests that need
// the exact value compare the doubles themselves.
std::string describe(const SetupFields &f)
{
    std::string s;
    for (int b = 0; b < 3; ++b) {
        s += QString::asprintf("[%d %d %d %d |", f.analyzer[b][0], f.analyzer[b][1],
                               f.analyzer[b][2], f.analyzer[b][3]).toStdString();
        for (double g : f.gains[b])
            s += QString::asprintf(" %g", g).toStdString();
        s += "] ";
    }
    return s;
}

class SetupDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_application(); }
    // The settings and channels are globals that outlive each dialog and each test, so they are
    // put back to known values here. Tests that loop over cases call this again themselves, before
    // they build the next dialog, because the dialog reads the stored values when it opens.
    void SetUp() override
    {
        // Only the DspRxValues part of a receiver channel is reset, by assigning to its base
        // class; the rest of the channel stays as it is. The transmit channel is replaced whole.
        for (DspRxChannel &rx : rx_channels)
            static_cast<DspRxValues &>(rx) = DspRxValues{};
        tx_channel = DspTxChannel{};
        for (RxSettings &rx : sdr_settings.Rx) {
            rx.RxWindowType = 1, rx.RxDetectorMode = 2, rx.RxAverageMode = 0;
            rx.RxAverageNum = 3, rx.RxAverageMult = 1;
        }
        TxSettings &tx = sdr_settings.Tx[0];
        tx.TxWindowType = 1, tx.TxDetectorMode = 2, tx.TxAverageMode = 0;
        tx.TxAverageNum = 3, tx.TxAverageMult = 1;
    }

    // Looks a control up by object name and type. A missing one is reported by name, but with
    // EXPECT, since ASSERT can't be used in a function that returns a value; the caller then gets
    // null.
    template <class W>
    static W *in(SetupDialog &dialog, const QString &name)
    {
        W *widget = dialog.findChild<W *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
};

const char *const kPrefixes[3] = {"RX1_", "RX2_", "TX1_"};
// The scroll bars are named without the underscore of the other controls, and a point number from
// 0 to 7 follows, as in "Rx1EQ3".
const char *const kBars[3] = {"Rx1EQ", "Rx2EQ", "Tx1EQ"};

TEST_F(SetupDialogTest, EachAnalyzerControlStoresIntoItsBlockOnly)
{
    struct Case {
        const char *control;
        int index;          // combo boxes; -1 for the count
        const char *text;   // the count
        int field;          // position in SetupFields::analyzer
        int value;
    };
    // Each value differs from the one SetUp stores (window 1, detector 2, average mode 0, count
    // 3). This matters because a combo box sends no change signal when it is set to the index it
    // already has.
    const Case cases[] = {
        {"WinType", 5, nullptr, 0, 5},      {"WinType", 0, nullptr, 0, 0},
        {"DetectorMode", 3, nullptr, 1, 3}, {"AverageMode", 4, nullptr, 2, 4},
        {"AverageNum", -1, "8", 3, 8},
    };
    for (int block = 0; block < 3; ++block)
        for (const Case &c : cases) {
            const QString name = QString(kPrefixes[block]) + c.control;
            SCOPED_TRACE(name.toStdString());
            SetUp();
            SetupDialog dialog;
            // Taken after the dialog is built, so the comparison covers only what the edit below
            // stores.
            SetupFields expected = current();
            if (c.text)
                type_into(in<QLineEdit>(dialog, name), c.text);
            else
                in<QComboBox>(dialog, name)->setCurrentIndex(c.index);
            expected.analyzer[block][c.field] = c.value;
            EXPECT_EQ(describe(current()), describe(expected));
        }
    // The item positions are the codes.
    SetupDialog dialog;
    // "Kaiser" is looked up by its text and must store 5, which ties the visible name to the code
    // and not just to a position.
    QComboBox *window = in<QComboBox>(dialog, "TX1_WinType");
    window->setCurrentIndex(window->findText("Kaiser"));
    EXPECT_EQ(sdr_settings.Tx[0].TxWindowType, 5);
}

TEST_F(SetupDialogTest, OpeningShowsStoredSettingsAndBarsAtTheDefaults)
{
    // RX2 gets values that differ from SetUp's in all four fields, while RX1 and TX1 keep theirs,
    // so a control that reads the wrong block shows the wrong text.
    sdr_settings.Rx[1].RxWindowType = 6, sdr_settings.Rx[1].RxAverageMode = 3;
    sdr_settings.Rx[1].RxDetectorMode = 1, sdr_settings.Rx[1].RxAverageNum = 17;
    SetupDialog dialog;
    EXPECT_EQ(in<QComboBox>(dialog, "RX2_WinType")->currentText(), "Harris-7");
    EXPECT_EQ(in<QComboBox>(dialog, "RX2_AverageMode")->currentText(), "Time");
    EXPECT_EQ(in<QComboBox>(dialog, "RX2_DetectorMode")->currentText(), "Rosenfell");
    EXPECT_EQ(in<QLineEdit>(dialog, "RX2_AverageNum")->text(), "17");
    for (const char *prefix : {"RX1_", "TX1_"}) {
        EXPECT_EQ(in<QComboBox>(dialog, QString(prefix) + "WinType")->currentText(), "Harris-4");
        EXPECT_EQ(in<QComboBox>(dialog, QString(prefix) + "DetectorMode")->currentText(), "Avg");
        EXPECT_EQ(in<QComboBox>(dialog, QString(prefix) + "AverageMode")->currentText(), "Peak");
        EXPECT_EQ(in<QLineEdit>(dialog, QString(prefix) + "AverageNum")->text(), "3");
    }
    for (const char *bars : kBars)
        for (int i = 0; i < 8; ++i) {
            QScrollBar *bar = in<QScrollBar>(dialog, QString(bars) + QString::number(i));
            // A bar shows ten times its gain, so the default gains appear as 0 for the first point
            // and as 10, a gain of 1.0, for the other seven.
            EXPECT_EQ(bar->value(), i == 0 ? 0 : 10) << bars << i;
            EXPECT_EQ(bar->minimum(), 0);
            EXPECT_EQ(bar->maximum(), 100);
            EXPECT_EQ(bar->styleSheet(), "background-color: blue; color:white;");
        }
}

TEST_F(SetupDialogTest, MovingABarStoresItsPointOfItsEqualizerOnly)
{
    for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(kBars[block]);
        SetUp();
        SetupDialog dialog;
        // The expectation carries on through both moves: after bar 7 is moved, point 3 must still
        // hold the 2.5 stored by the first move.
        SetupFields expected = current();
        in<QScrollBar>(dialog, QString(kBars[block]) + "3")->setValue(25);
        expected.gains[block][3] = 2.5;
        EXPECT_EQ(describe(current()), describe(expected));
        // The top of the bar's range, 100, stands for a gain of 10.0.
        in<QScrollBar>(dialog, QString(kBars[block]) + "7")->setValue(100);
        expected.gains[block][7] = 10.0;
        EXPECT_EQ(describe(current()), describe(expected));
    }
}

TEST_F(SetupDialogTest, GainsLoadWithoutTruncationAndOtherBarsNeverRewriteThem)
{
    const double stored[8] = {1.7, 1.75, 2.04, 0.05, -3.0, 12.0, 9.99, 0.0};
    // Gains are multiplied by ten, rounded to the nearest step and held to 0..100: 1.75 gives 17.5
    // and shows 18, 0.05 shows 1, and 9.99 shows 100 where truncation would give 99. -3.0 and 12.0
    // lie outside the range and show as 0 and 100.
    const int shown[8] = {17, 18, 20, 1, 0, 100, 100, 0};
    std::copy(std::begin(stored), std::end(stored), rx_channels[0].eq_gain);
    SetupDialog dialog;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(in<QScrollBar>(dialog, "Rx1EQ" + QString::number(i))->value(), shown[i]) << i;
    // Moving one bar must not write back what the others show. Otherwise the stored 1.75 would
    // turn into 1.8, and -3.0 into 0.
    in<QScrollBar>(dialog, "Rx1EQ7")->setValue(40);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rx_channels[0].eq_gain[i], stored[i]) << i;
    EXPECT_EQ(rx_channels[0].eq_gain[7], 4.0);
    // A bar moved back where it showed the stored gain leaves the stored gain.
    in<QScrollBar>(dialog, "Rx1EQ0")->setValue(20);
    // The check below is exact, so the gain has to come back as the very double 1.7. A product
    // such as 17 * 0.1 gives 1.7000000000000002 and would fail.
    in<QScrollBar>(dialog, "Rx1EQ0")->setValue(17);
    EXPECT_EQ(rx_channels[0].eq_gain[0], 1.7);
}

TEST_F(SetupDialogTest, AveragingCountIsKeptToWhatTheAnalyzerAccepts)
{
    struct Case {
        const char *text;
        int stored;
        const char *shown;
    };
    // Whole numbers are held to 1..64, so 65 and 2000 store 64, while 0 and -5 store 1. Text that
    // isn't a whole number, or is too large for an int like 99999999999, leaves the 3 from SetUp
    // in place.
    const Case cases[] = {{"12", 12, "12"}, {"64", 64, "64"}, {"65", 64, "64"}, {"2000", 64, "64"},
                          {"0", 1, "1"},    {"-5", 1, "1"},   {"1", 1, "1"},    {"ab", 3, "3"},
                          {"", 3, "3"},     {"2.5", 3, "3"},  {"99999999999", 3, "3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        SetupDialog dialog;
        QLineEdit *edit = in<QLineEdit>(dialog, "TX1_AverageNum");
        type_into(edit, c.text);
        EXPECT_EQ(sdr_settings.Tx[0].TxAverageNum, c.stored);
        // The field must show the stored count again, not the text that was typed.
        EXPECT_EQ(edit->text(), c.shown);
    }
}

TEST_F(SetupDialogTest, AnalyzerBoxesStoreOnlyListedCodes)
{
    SetupDialog dialog;
    QComboBox *box = in<QComboBox>(dialog, "RX1_AverageMode");
    // The box is editable, so text outside its list can be entered. "Median" must neither be added
    // as a sixth item nor stored, and the box returns to the text of code 0.
    type_into(box->lineEdit(), "Median");
    EXPECT_EQ(box->count(), 5);
    EXPECT_EQ(box->currentText(), "Peak");
    EXPECT_EQ(sdr_settings.Rx[0].RxAverageMode, 0);
    // Calls the slot by name with 5, one past the last index of the five items, a value the list
    // itself can't send. It has to be ignored.
    QMetaObject::invokeMethod(&dialog, "Rx1AverageModeChanged", Q_ARG(int, 5));
    EXPECT_EQ(sdr_settings.Rx[0].RxAverageMode, 0);
    // Typed text that names a listed item is taken like a choice from the list, here the one at
    // index 4.
    type_into(box->lineEdit(), "log");
    EXPECT_EQ(sdr_settings.Rx[0].RxAverageMode, 4);
}

TEST_F(SetupDialogTest, CancelKeepsEveryEditAndOpeningStoresNothing)
{
    const SetupFields before = current();
    {
        SetupDialog dialog;
        // Return in an untouched count field finishes an edit without changing the text, and this
        // must not alter the stored settings.
        for (const char *prefix : kPrefixes)
            QTest::keyClick(in<QLineEdit>(dialog, QString(prefix) + "AverageNum"), Qt::Key_Return);
        press(&dialog, QDialogButtonBox::Cancel);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(describe(current()), describe(before));
    {
        // Edits go into the globals as they are made, so Cancel only closes the dialog and takes
        // nothing back: the gain of 2.5 and detector code 0 outlive it and appear when the dialog
        // is opened again.
        SetupDialog dialog;
        in<QScrollBar>(dialog, "Rx1EQ3")->setValue(25);
        in<QComboBox>(dialog, "RX2_DetectorMode")->setCurrentIndex(0);
        press(&dialog, QDialogButtonBox::Cancel);
    }
    EXPECT_EQ(rx_channels[0].eq_gain[3], 2.5);
    EXPECT_EQ(sdr_settings.Rx[1].RxDetectorMode, 0);
    SetupDialog reopened;
    EXPECT_EQ(in<QScrollBar>(reopened, "Rx1EQ3")->value(), 25);
    EXPECT_EQ(in<QComboBox>(reopened, "RX2_DetectorMode")->currentText(), "Peak");
}

TEST_F(SetupDialogTest, DeclaresItsFifteenSlotsInOrder)
{
    // Three prefixes with five slots each make the fifteen. The lists are compared in order, so
    // moving a declaration in the class fails this test too.
    QStringList expected;
    for (const char *prefix : {"Rx1", "Rx2", "Tx1"})
        for (const char *slot : {"WinTypeChanged(int)", "DetectorModeChanged(int)",
                                 "AverageModeChanged(int)", "AverageNumChanged()", "EqualizerChanged(int)"})
            expected << QString(prefix) + slot;
    EXPECT_EQ(declared_slots(SetupDialog::staticMetaObject), expected);
}

}  // namespace
