// The noise-reduction dialog edits the two receive DSP records as the
// operator works its controls, and refuses what the records cannot hold.
#include "dialog_test_support.h"

#include "dialogs/nb_config_dialog.h"
#include "dsp/dsprx.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>

namespace {

// The fourteen fields the dialog edits, as one comparable value.
struct NoiseFields {
    // The order of these members is the order in which fields_of() fills them.
    int anr_taps, anr_delay;
    double anr_gain, anr_leakage;
    int anf_taps, anf_delay;
    double anf_gain, anf_leakage;
    int gain_method, npe_method;
    double t1, t2;
    int ae_run, position;
    bool operator==(const NoiseFields &) const = default;
};

NoiseFields fields_of(const DspRxValues &r)
{
    // Filled by position, so neighbours of the same type, such as gain and leakage, could be
    // swapped without a compile error. emnr_zeta_thresh goes into t1.
    return {r.anr_taps,         r.anr_delay,        r.anr_gain,    r.anr_leakage,
            r.anf_taps,         r.anf_delay,        r.anf_gain,    r.anf_leakage,
            r.emnr_gain_method, r.emnr_npe_method,  r.emnr_zeta_thresh, r.emnr_t2,
            r.emnr_ae_run,      r.emnr_position};
}

std::string describe(const NoiseFields &f)
{
    // Tests compare these strings rather than the structs, so a failure names the field that
    // differs. %g keeps six significant digits: 0.00001 reads as 1e-05, distinct from 0.
    return QString::asprintf("taps %d delay %d gain %g leak %g | taps %d delay %d gain %g leak %g"
                             " | method %d npe %d t1 %g t2 %g ae %d pos %d",
                             f.anr_taps, f.anr_delay, f.anr_gain, f.anr_leakage, f.anf_taps,
                             f.anf_delay, f.anf_gain, f.anf_leakage, f.gain_method, f.npe_method,
                             f.t1, f.t2, f.ae_run, f.position)
        .toStdString();
}

class NbConfigDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_application(); }
    void SetUp() override
    {
        // rx_channels is global and outlives each test, so it is put back to the defaults here.
        // The cast assigns only the DspRxValues part of a channel and leaves its other members
        // alone. Tests that loop over cases call SetUp() again for the same reason.
        for (DspRxChannel &rx : rx_channels)
            static_cast<DspRxValues &>(rx) = DspRxValues{};
    }

    template <class W>
    static W *in(NbConfigDialog &dialog, const QString &name)
    {
        W *widget = dialog.findChild<W *>(name);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // A wrong name is reported, and the caller then gets null.
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
};

// What the operator does with one control, and the field that must take the value.
struct ControlCase {
    const char *control;  // after "Rx1_" / "Rx2_"
    std::function<void(QWidget *)> act;
    std::function<void(NoiseFields &)> expect;
};

std::function<void(QWidget *)> choose(int index)
{
    // QComboBox signals an index change only when the index really changes, so a case has to
    // choose an entry other than the one already shown.
    return [index](QWidget *w) { static_cast<QComboBox *>(w)->setCurrentIndex(index); };
}

std::function<void(QWidget *)> type(const char *text)
{
    // Only the pointer is captured, so `text` has to outlive the returned function; the string
    // literals used here do.
    return [text](QWidget *w) { type_into(static_cast<QLineEdit *>(w), text); };
}

TEST_F(NbConfigDialogTest, EachControlStoresIntoItsFieldOfItsReceiverOnly)
{
    // For the taps and delay boxes the index is also the stored number: choosing entry 32 must
    // store 32. The check box starts unchecked at the defaults, so one click must store 1.
    const ControlCase cases[] = {
        {"ANRTaps", choose(32), [](NoiseFields &f) { f.anr_taps = 32; }},
        {"ANRDelay", choose(7), [](NoiseFields &f) { f.anr_delay = 7; }},
        {"ANRGain", type("0.0025"), [](NoiseFields &f) { f.anr_gain = 0.0025; }},
        {"ANRLeakage", type("0.25"), [](NoiseFields &f) { f.anr_leakage = 0.25; }},
        {"ANFTaps", choose(100), [](NoiseFields &f) { f.anf_taps = 100; }},
        {"ANFDelay", choose(0), [](NoiseFields &f) { f.anf_delay = 0; }},
        {"ANFGain", type("0.5"), [](NoiseFields &f) { f.anf_gain = 0.5; }},
        {"ANFLeakage", type("2"), [](NoiseFields &f) { f.anf_leakage = 2.0; }},
        {"NR2GainMethod", choose(2), [](NoiseFields &f) { f.gain_method = 2; }},
        {"NR2NPEMethod", choose(2), [](NoiseFields &f) { f.npe_method = 2; }},
        {"NR2T1Thresh", type("-1.25"), [](NoiseFields &f) { f.t1 = -1.25; }},
        {"NR2T2Thresh", type("0.75"), [](NoiseFields &f) { f.t2 = 0.75; }},
        {"NR2AEFilter", [](QWidget *w) { static_cast<QCheckBox *>(w)->click(); },
         [](NoiseFields &f) { f.ae_run = 1; }},
        {"NR2AgcPosition", choose(1), [](NoiseFields &f) { f.position = 1; }},
    };
    for (int receiver = 0; receiver < 2; ++receiver)
        for (const ControlCase &c : cases) {
            const QString name = QString("Rx%1_%2").arg(receiver + 1).arg(c.control);
            SCOPED_TRACE(name.toStdString());
            // Every case starts from the defaults again, and the reset has to come before the
            // dialog is made, since it fills its controls from the records.
            SetUp();
            NbConfigDialog dialog;
            // Both receivers are copied but only one copy is changed below. A control wired to the
            // wrong receiver, or to a second field, therefore fails the comparison.
            NoiseFields expected[2] = {fields_of(rx_channels[0]), fields_of(rx_channels[1])};
            c.act(in<QWidget>(dialog, name));
            c.expect(expected[receiver]);
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(describe(fields_of(rx_channels[r])), describe(expected[r])) << "RX" << r + 1;
        }
}

TEST_F(NbConfigDialogTest, OpeningShowsEachStoredValue)
{
    // Set before the dialog exists, because opening is what reads the records. RX2 gets values
    // unlike the defaults while RX1 keeps them, so exchanged receivers would show.
    DspRxValues &rx2 = rx_channels[1];
    rx2.anr_taps = 12, rx2.anr_delay = 99, rx2.anr_gain = 0.0123, rx2.anr_leakage = 12.5;
    rx2.anf_taps = 0, rx2.anf_delay = 100, rx2.anf_gain = 0.1, rx2.anf_leakage = 0.0;
    rx2.emnr_gain_method = 1, rx2.emnr_npe_method = 1, rx2.emnr_zeta_thresh = -2.0;
    rx2.emnr_t2 = 0.05, rx2.emnr_ae_run = 1, rx2.emnr_position = 1;
    NbConfigDialog dialog;
    // Number fields show four decimals, so 12.5 appears as "12.5000". The method boxes show a name
    // for the stored code: gain method 1 is "Log" and NPE method 1 is "MMSE".
    const std::pair<const char *, QString> shown[] = {
        {"Rx2_ANRTaps", "12"},          {"Rx2_ANRDelay", "99"},       {"Rx2_ANRGain", "0.0123"},
        {"Rx2_ANRLeakage", "12.5000"},  {"Rx2_ANFTaps", "0"},         {"Rx2_ANFDelay", "100"},
        {"Rx2_ANFGain", "0.1000"},      {"Rx2_ANFLeakage", "0.0000"}, {"Rx2_NR2GainMethod", "Log"},
        {"Rx2_NR2NPEMethod", "MMSE"},   {"Rx2_NR2T1Thresh", "-2.0000"}, {"Rx2_NR2T2Thresh", "0.0500"},
        {"Rx2_NR2AgcPosition", "Post-AGC"},
        // RX1 at the defaults.
        {"Rx1_ANRTaps", "64"},          {"Rx1_ANRDelay", "16"},       {"Rx1_ANRGain", "0.0016"},
        {"Rx1_ANRLeakage", "0.1000"},   {"Rx1_NR2GainMethod", "Trained"}, {"Rx1_NR2NPEMethod", "OSMS"},
        {"Rx1_NR2T1Thresh", "-0.5000"}, {"Rx1_NR2T2Thresh", "0.2000"}, {"Rx1_NR2AgcPosition", "Pre-AGC"},
    };
    for (const auto &[name, text] : shown) {
        QWidget *widget = in<QWidget>(dialog, name);
        if (auto *box = qobject_cast<QComboBox *>(widget))
            EXPECT_EQ(box->currentText(), text) << name;
        else
            EXPECT_EQ(static_cast<QLineEdit *>(widget)->text(), text) << name;
    }
    EXPECT_TRUE(in<QCheckBox>(dialog, "Rx2_NR2AEFilter")->isChecked());
    EXPECT_FALSE(in<QCheckBox>(dialog, "Rx1_NR2AEFilter")->isChecked());
}

TEST_F(NbConfigDialogTest, CancelKeepsEveryEditAndOpeningStoresNothing)
{
    // The field shows 0.0000 for this gain, so storing the shown text on Return would turn it into
    // 0.
    rx_channels[0].anr_gain = 0.00001;  // finer than the field shows
    const NoiseFields before[2] = {fields_of(rx_channels[0]), fields_of(rx_channels[1])};
    {
        // The dialog is destroyed at the end of this block, so the comparison after it also covers
        // whatever closing might store.
        NbConfigDialog dialog;
        // Leaving fields that still show the stored values changes nothing.
        for (const char *name : {"Rx1_ANRGain", "Rx1_ANRLeakage", "Rx2_NR2T1Thresh"})
            QTest::keyClick(in<QLineEdit>(dialog, name), Qt::Key_Return);
        press(&dialog, QDialogButtonBox::Cancel);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(describe(fields_of(rx_channels[0])), describe(before[0]));
    EXPECT_EQ(describe(fields_of(rx_channels[1])), describe(before[1]));

    {
        NbConfigDialog dialog;
        // Edits go into the record at once, and Cancel does not take them back: 32 has to be there
        // afterwards and appear on the next opening.
        in<QComboBox>(dialog, "Rx1_ANRTaps")->setCurrentIndex(32);
        press(&dialog, QDialogButtonBox::Cancel);
    }
    EXPECT_EQ(rx_channels[0].anr_taps, 32);
    NbConfigDialog reopened;
    EXPECT_EQ(in<QComboBox>(reopened, "Rx1_ANRTaps")->currentText(), "32");
}

TEST_F(NbConfigDialogTest, NumberFieldRefusesTextThatIsNoNumberOrOutOfRange)
{
    struct Refusal {
        const char *field;
        const char *text;
    };
    // The cases cover text that is no number, an empty field, values beyond either end, and a
    // decimal comma. "1e9" is a well-formed number and is refused for its size alone.
    const Refusal refused[] = {
        {"Rx2_ANFGain", "abc"}, {"Rx2_ANFGain", ""},     {"Rx2_ANFGain", "1.5"},
        {"Rx2_ANFGain", "-0.1"}, {"Rx2_ANFGain", "nan"}, {"Rx2_ANFGain", "0,5"},
        {"Rx1_ANRLeakage", "1e9"}, {"Rx1_NR2T2Thresh", "2"}, {"Rx1_NR2T1Thresh", "-11"},
    };
    for (const Refusal &r : refused) {
        SCOPED_TRACE(std::string(r.field) + " <- " + r.text);
        SetUp();
        const NoiseFields before[2] = {fields_of(rx_channels[0]), fields_of(rx_channels[1])};
        NbConfigDialog dialog;
        QLineEdit *edit = in<QLineEdit>(dialog, r.field);
        // What the field must show again after the refusal. The text is compared as well as the
        // records, because a refused entry left standing would look accepted.
        const QString stored = edit->text();
        type_into(edit, r.text);
        EXPECT_EQ(edit->text(), stored);
        EXPECT_EQ(describe(fields_of(rx_channels[0])), describe(before[0]));
        EXPECT_EQ(describe(fields_of(rx_channels[1])), describe(before[1]));
    }
    // The ends of a range are numbers the field takes.
    NbConfigDialog dialog;
    // Both ends of the 0 to 1 range are taken, and the spaces around the 1 are ignored.
    type_into(in<QLineEdit>(dialog, "Rx2_ANFGain"), " 1 ");
    EXPECT_EQ(rx_channels[1].anf_gain, 1.0);
    type_into(in<QLineEdit>(dialog, "Rx2_ANFGain"), "0");
    EXPECT_EQ(rx_channels[1].anf_gain, 0.0);
}

TEST_F(NbConfigDialogTest, AValueFinerThanShownSurvivesTheNextOpening)
{
    {
        NbConfigDialog dialog;
        // The exact number typed is stored, although the field can only show it as 0.0000.
        type_into(in<QLineEdit>(dialog, "Rx1_ANRGain"), "0.00001");
    }
    EXPECT_EQ(rx_channels[0].anr_gain, 0.00001);
    NbConfigDialog reopened;
    QLineEdit *edit = in<QLineEdit>(reopened, "Rx1_ANRGain");
    EXPECT_EQ(edit->text(), "0.0000");
    // Return on an untouched field must leave the record alone. Reading "0.0000" back would
    // replace 0.00001 with 0.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(rx_channels[0].anr_gain, 0.00001);
}

TEST_F(NbConfigDialogTest, MethodBoxesStoreOnlyListedCodes)
{
    struct Box {
        const char *name;
        // Valid codes run from 0 to items - 1.
        int items;
        // A member pointer lets one loop check three different fields of the record.
        int DspRxValues::*field;
    };
    const Box boxes[] = {{"Rx1_NR2GainMethod", 4, &DspRxValues::emnr_gain_method},
                         {"Rx2_NR2NPEMethod", 3, &DspRxValues::emnr_npe_method},
                         {"Rx1_NR2AgcPosition", 2, &DspRxValues::emnr_position}};
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.name);
        SetUp();
        // The third character of the name is the receiver's digit, so "Rx2_..." gives '2' - '1' =
        // 1, the index into rx_channels.
        const int receiver = b.name[2] - '1';
        NbConfigDialog dialog;
        QComboBox *box = in<QComboBox>(dialog, b.name);
        const QString shown = box->currentText();
        const int stored = rx_channels[receiver].*b.field;

        // By default an editable QComboBox adds typed text as a new item on Return. Its index
        // would then be a code the list never had, hence the check of the count first.
        type_into(box->lineEdit(), "Spectral");
        EXPECT_EQ(box->count(), b.items) << "a typed entry became an item";
        EXPECT_EQ(rx_channels[receiver].*b.field, stored);
        EXPECT_EQ(box->currentText(), shown);

        // A code the list does not give, however it arrives, is refused.
        for (int code : {b.items, -1}) {
            // The slot is called by a name built from the control's, such as
            // "Rx1_NR2GainMethodChanged", so renaming either one breaks this step. The dialog
            // lives in the same thread, so the slot has run before the checks below.
            QMetaObject::invokeMethod(&dialog, (QByteArray(b.name) + "Changed").constData(),
                                      Q_ARG(int, code));
            EXPECT_EQ(rx_channels[receiver].*b.field, stored) << code;
            EXPECT_EQ(box->currentText(), shown) << code;
        }
    }
    // Typing a listed name (in any case) chooses it.
    NbConfigDialog dialog;
    // "gamma" must select the entry at index 2, and the box then shows the list's own spelling.
    type_into(in<QComboBox>(dialog, "Rx1_NR2GainMethod")->lineEdit(), "gamma");
    EXPECT_EQ(rx_channels[0].emnr_gain_method, 2);
    EXPECT_EQ(in<QComboBox>(dialog, "Rx1_NR2GainMethod")->currentText(), "Gamma");
}

TEST_F(NbConfigDialogTest, DeclaresItsTwentyEightSlotsInOrder)
{
    // Fourteen signatures for one receiver. The order is that of the declarations and not of the
    // controls: the two threshold slots come before the method boxes.
    const QStringList one = {"ANRTapsChanged(int)", "ANRDelayChanged(int)", "ANRGainChanged()",
                             "ANRLeakageChanged()", "ANFTapsChanged(int)", "ANFDelayChanged(int)",
                             "ANFGainChanged()", "ANFLeakageChanged()", "NR2T1ThreshChanged()",
                             "NR2T2ThreshChanged()", "NR2GainMethodChanged(int)",
                             "NR2NPEMethodChanged(int)", "NR2AgcPositionChanged(int)",
                             "NR2AEFilterChanged(bool)"};
    QStringList expected;
    // All slots of RX1 come before those of RX2, 28 in total. Adding, renaming or moving a public
    // slot in the dialog's class means changing this list too.
    for (const char *prefix : {"Rx1_", "Rx2_"})
        for (const QString &slot : one)
            expected << prefix + slot;
    EXPECT_EQ(declared_slots(NbConfigDialog::staticMetaObject), expected);
}

}  // namespace
