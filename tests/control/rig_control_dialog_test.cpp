// The rig control dialog, offscreen: its form, the rig-file table of a
// fixture folder, the file choice with its 31-byte field, and every serial
// control storing into cat_options as the operator moves it.
#include "control/rig_control_dialog.h"

#include "control/digio.h"
#include "core/settings.h"
#include "tests/control/port_clash_note_check.h"
#include "tests/support/form_catalogue.h"
#include "tests/support/log_capture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class RigControlDialogTest : public ::testing::Test {
public:
    void SetUp() override
    {
        cat_options = CatOptions{};
        std::strcpy(cat_options.OmniRigFilename, "TS-2000.ini");
        cat_options.Serial = {false, 1, 3, 1, 0, 0, 0};
        // The fixture folder: rig files and what must not be listed.
        make("B.ini", 10);
        make("a.INI", 3);
        make("Z.ini", 12345);
        make("empty.ini", 0);
        make("notes.txt", 5);
        make(".hidden.ini", 5);
        make(QString::fromUtf8("Ünïcode-rig.ini"), 7);
        make(QString(32, 'x') + ".ini", 1);       // 36 bytes: too long for the field
        make(QString(27, 'y') + ".ini", 1);       // exactly 31 bytes
        QDir(dir.path()).mkdir("x.ini");
        QFile::link(dir.path() + "/B.ini", dir.path() + "/link.ini");
    }
    void make(const QString &name, int size)
    {
        QFile file(dir.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'r'));
    }
    RigControlDialog *open(const QString &folder)
    {
        dialog = std::make_unique<RigControlDialog>(nullptr, folder);
        dialog->show();
        return dialog.get();
    }
    RigControlDialog *open() { return open(dir.path()); }
    template <class T>
    T *find(const char *name) { return dialog->findChild<T *>(name); }
    QComboBox *combo(const char *name) { return find<QComboBox>(name); }
    QTableWidget *table() { return find<QTableWidget>("tableWidget"); }
    void click_cell(int row, int column)
    {
        QTableWidgetItem *item = table()->item(row, column);
        ASSERT_NE(item, nullptr);
        table()->scrollToItem(item);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          table()->visualItemRect(item).center());
    }
    int row_of(const QString &name)
    {
        for (int r = 0; r < table()->rowCount(); ++r)
            if (table()->item(r, 0)->text() == name)
                return r;
        return -1;
    }

    QTemporaryDir dir;
    std::unique_ptr<RigControlDialog> dialog;
};

TEST_F(RigControlDialogTest, FormMatchesItsObjectTable)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), "Rig Control Configuration");
    EXPECT_EQ(dialog->size(), QSize(620, 370));
    expect_form_matches(dialog.get(),
                        read_catalogue(QStringLiteral(ORVEX_CATALOGUE_DIR "/rig_control_dialog_catalogue.txt")));
    EXPECT_TRUE(dialog->grab().save(QStringLiteral(ORVEX_SCREENSHOT_DIR "/rig_control_dialog.png")));
    EXPECT_EQ(table()->columnCount(), 2);
    EXPECT_EQ(table()->horizontalHeaderItem(0)->text(), "Filename");
    EXPECT_EQ(table()->horizontalHeaderItem(1)->text(), "Size");
    EXPECT_EQ(table()->columnWidth(0), 160);
    EXPECT_EQ(table()->columnWidth(1), 100);
    EXPECT_FALSE(table()->isSortingEnabled());
    EXPECT_EQ(combo("PortComboBox")->count(), 16);
    EXPECT_EQ(combo("FlowComboBox")->itemText(3), "Custom");
}

TEST_F(RigControlDialogTest, TableListsExactlyTheRigFilesOfTheFolder)
{
    open();
    QStringList rows;
    for (int r = 0; r < table()->rowCount(); ++r)
        rows << table()->item(r, 0)->text() + " " + table()->item(r, 1)->text();
    // Character-code order; no text file, folder, hidden file or link.
    const QStringList expected = {"B.ini 10", "Z.ini 12345", "a.INI 3", "empty.ini 0",
                                  QString(32, 'x') + ".ini 1", QString(27, 'y') + ".ini 1",
                                  QString::fromUtf8("Ünïcode-rig.ini 7")};
    EXPECT_EQ(rows, expected);
}

TEST_F(RigControlDialogTest, MissingFolderGivesAnEmptyTableAndWorkingControls)
{
    cat_options.Serial.Port = 15;
    open(dir.path() + "/no such folder");
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(combo("PortComboBox")->currentText(), "COM16");
    combo("BaudComboBox")->setCurrentIndex(7);
    EXPECT_EQ(cat_options.Serial.BaudRate, 7);
}

TEST_F(RigControlDialogTest, ClickingARowChoosesItsFileName)
{
    open();
    click_cell(row_of("a.INI"), 0);
    EXPECT_EQ(cat_options.OmniRigActive, 1);
    EXPECT_STREQ(cat_options.OmniRigFilename, "a.INI");
    // The size cell stands for its row's file, never for a number.
    click_cell(row_of("Z.ini"), 1);
    EXPECT_STREQ(cat_options.OmniRigFilename, "Z.ini");
    click_cell(row_of(QString::fromUtf8("Ünïcode-rig.ini")), 0);
    EXPECT_EQ(QString::fromUtf8(cat_options.OmniRigFilename), QString::fromUtf8("Ünïcode-rig.ini"));
    const QString exact = QString(27, 'y') + ".ini";
    click_cell(row_of(exact), 0);
    EXPECT_EQ(QString::fromUtf8(cat_options.OmniRigFilename), exact);
    EXPECT_EQ(find<QLabel>("RigFileNote")->text(), "");
}

TEST_F(RigControlDialogTest, FileNamesCannotBeTypedOver)
{
    open();
    const int row = row_of("B.ini");
    QTableWidgetItem *name = table()->item(row, 0);
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, table()->visualItemRect(name).center());
    QTest::keyClicks(table()->viewport(), "../../etc/passwd");
    QTest::keyClick(table()->viewport(), Qt::Key_Return);
    EXPECT_EQ(name->text(), "B.ini");
    EXPECT_FALSE(name->flags() & Qt::ItemIsEditable);
    click_cell(row, 0);
    EXPECT_STREQ(cat_options.OmniRigFilename, "B.ini");
}

TEST_F(RigControlDialogTest, NameLongerThanTheFieldIsRefusedWithALine)
{
    open();
    click_cell(row_of("B.ini"), 0);
    LogCapture log;
    const QString too_long = QString(32, 'x') + ".ini";
    click_cell(row_of(too_long), 0);
    EXPECT_STREQ(cat_options.OmniRigFilename, "B.ini");
    EXPECT_TRUE(find<QLabel>("RigFileNote")->text().contains("at most 31 bytes"));
    EXPECT_TRUE(log.has("not chosen"));
    EXPECT_EQ(cat_options.OmniRigFilename[sizeof cat_options.OmniRigFilename - 1], '\0');
    // A later good choice clears the line.
    click_cell(row_of("B.ini"), 0);
    EXPECT_EQ(find<QLabel>("RigFileNote")->text(), "");
}

// The DIGIO control port, enabled on COM3, and an mcHF, which opens the
// rig-control port with it: choosing COM3 here is told in red beside it and
// stored all the same; another port clears the note, and so does a DIGIO
// port that is disabled.
TEST_F(RigControlDialogTest, PortThatTheDigioPortUsesIsToldWhereItIsChosen)
{
    const QByteArray radio = sdr_settings.DeviceName;
    settings_copy_text(sdr_settings.DeviceName, int(sizeof sdr_settings.DeviceName), "mchf");
    const SerialPortSettings digio = digio_serial_settings();
    digio_set_serial_settings({true, 2, 7, 1, 0, 0, 0});
    const QString clash = "COM3 is already used by the DIGIO control port";
    open();
    QLabel *note = find<QLabel>("PortClashNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "");
    combo("PortComboBox")->setCurrentIndex(2);
    expect_clash_note_shown(note, clash, "rig_control_dialog_port_clash.png");
    EXPECT_EQ(cat_options.Serial.Port, 2) << "told, not refused";
    combo("PortComboBox")->setCurrentIndex(4);
    EXPECT_EQ(note->text(), "");
    dialog.reset();

    digio_set_serial_settings({false, 2, 7, 1, 0, 0, 0});
    open();
    combo("PortComboBox")->setCurrentIndex(2);
    EXPECT_EQ(find<QLabel>("PortClashNote")->text(), "") << "a disabled DIGIO port uses nothing";
    dialog.reset();
    digio_set_serial_settings(digio);
    settings_copy_text(sdr_settings.DeviceName, int(sizeof sdr_settings.DeviceName), radio);
}

TEST_F(RigControlDialogTest, OpeningShowsTheStoredValuesAndStoresNothing)
{
    cat_options.Serial = {true, 11, 6, 0, 1, 3, 2};
    cat_options.OmniRigDebug = 1;
    const CatOptions before = cat_options;
    open();
    EXPECT_EQ(combo("PortComboBox")->currentText(), "COM12");
    EXPECT_EQ(combo("BaudComboBox")->currentText(), "38400");
    EXPECT_EQ(combo("DataBitsComboBox")->currentText(), "7");
    EXPECT_EQ(combo("StopBitsComboBox")->currentText(), "1.5");
    EXPECT_EQ(combo("ParityComboBox")->currentText(), "Mark");
    EXPECT_EQ(combo("FlowComboBox")->currentText(), "Software");
    EXPECT_TRUE(find<QCheckBox>("PortEnable")->isChecked());
    EXPECT_TRUE(find<QRadioButton>("DebugButton")->isChecked());
    EXPECT_TRUE(table()->selectedItems().isEmpty()) << "the stored file is not marked";
    EXPECT_EQ(std::memcmp(&cat_options, &before, sizeof before), 0);

    dialog.reset();
    cat_options.Serial.Port = 20;
    open();
    EXPECT_EQ(combo("PortComboBox")->currentIndex(), -1);
    EXPECT_EQ(cat_options.Serial.Port, 20);
    combo("PortComboBox")->setCurrentIndex(3);
    EXPECT_EQ(cat_options.Serial.Port, 3);
}

struct RigControlCase {
    const char *name;
    std::function<void(RigControlDialogTest &)> act;
    std::function<int()> field;
    int expected;
};

void PrintTo(const RigControlCase &c, std::ostream *os) { *os << c.name; }

class RigControls : public RigControlDialogTest, public ::testing::WithParamInterface<RigControlCase> {};

TEST_P(RigControls, EachControlStoresTheMomentItChangesAndCancelKeepsIt)
{
    open();
    GetParam().act(*this);
    EXPECT_EQ(GetParam().field(), GetParam().expected);
    dialog->reject();
    dialog.reset();
    EXPECT_EQ(GetParam().field(), GetParam().expected);
}

#define PICK(name, index) [](RigControlDialogTest &t) { t.combo(name)->setCurrentIndex(index); }
#define CLICK(button, count)                                               \
    [](RigControlDialogTest &t) {                                          \
        for (int i = 0; i < count; ++i)                                    \
            QTest::mouseClick(t.find<QAbstractButton>(button), Qt::LeftButton); \
    }
#define FIELD(expr) [] { return int(cat_options.expr); }

INSTANTIATE_TEST_SUITE_P(
    Controls, RigControls,
    ::testing::Values(
        RigControlCase{"port_COM12", PICK("PortComboBox", 11), FIELD(Serial.Port), 11},
        RigControlCase{"baud_57600", PICK("BaudComboBox", 7), FIELD(Serial.BaudRate), 7},
        RigControlCase{"data_bits_7", PICK("DataBitsComboBox", 0), FIELD(Serial.DataBits), 0},
        RigControlCase{"stop_bits_2", PICK("StopBitsComboBox", 2), FIELD(Serial.StopBits), 2},
        RigControlCase{"parity_odd", PICK("ParityComboBox", 1), FIELD(Serial.Parity), 1},
        RigControlCase{"flow_hardware", PICK("FlowComboBox", 1), FIELD(Serial.FlowControl), 1},
        RigControlCase{"port_enabled", CLICK("PortEnable", 1), FIELD(Serial.PortEnabled), 1},
        RigControlCase{"port_enabled_twice", CLICK("PortEnable", 2), FIELD(Serial.PortEnabled), 0},
        RigControlCase{"debug_on", CLICK("DebugButton", 1), FIELD(OmniRigDebug), 1},
        // The only radio button of its group: a second click clears it again.
        RigControlCase{"debug_twice_off", CLICK("DebugButton", 2), FIELD(OmniRigDebug), 0}));

}  // namespace
