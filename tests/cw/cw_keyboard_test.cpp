// The CW keyboard window and its station-data dialog, offscreen: the forms
// against their object tables, every macro reaching the keyer (read back
// from the element lengths), the dialog's edits, and "CwKeyer.ini".
#include "keyed_text.h"

#include "core/form_font.h"
#include "core/settings.h"
#include "cw/cw_config_dialog.h"
#include "cw/cw_keyboard.h"
#include "cw/keyer.h"
#include "cw/keyer_file.h"
#include "tests/support/form_catalogue.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Operates the keyboard window with real key and mouse events and reads the results from the
// keyer's queue, the text pane, the log and the settings file. Each test gets its own home folder
// and keyer, and the global keyer_instance points at that keyer while the test runs. Opening the
// window also creates the station-data dialog, reached through the global cw_config_dialog;
// destroying the window writes the file and removes the dialog. A macro therefore goes from a line
// edit, through the station fields that fill its keywords, to both the keyer and the pane.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, which relies on the folder for its file.
        ASSERT_TRUE(settings_folder_create());
        keyer_instance = &keyer;
        keyer.Flush();
    }
    void TearDown() override
    {
        // The window goes first, while the keyer it sends to is still in place.
        window.reset();
        keyer_instance = nullptr;
    }
    CwKeyboard *open()
    {
        window = std::make_unique<CwKeyboard>(nullptr);
        window->show();
        return window.get();
    }
    // Destroys the window rather than hiding it, which is what saves the macros. Pointers obtained
    // from find() or station() are dead afterwards.
    void close_window() { window.reset(); }
    template <class T>
    T *find(const QString &name) { return window->findChild<T *>(name); }
    QLineEdit *line(int n) { return find<QLineEdit>(QStringLiteral("CwInput%1").arg(n)); }
    // The dialog has no parent, so a search from the window would not find its fields. Usable only
    // while the window exists.
    QLineEdit *station(const char *name) { return cw_config_dialog->findChild<QLineEdit *>(name); }
    QString pane_last_line()
    {
        const QString text = find<QPlainTextEdit>("CwInput")->toPlainText();
        // The part after the last newline: the whole text if there is none, and empty if the text
        // ends with one.
        return text.section('\n', -1);
    }
    // A press without a release, so a button passes only if it acts as soon as it goes down.
    void press(const QString &button) { QTest::mousePress(find<QPushButton>(button), Qt::LeftButton); }
    // A key or file that is not there reads as an empty string.
    QString file_value(const char *key)
    {
        return QSettings(home.settingsFolder() + "CwKeyer.ini", QSettings::IniFormat).value(key).toString();
    }

    // Declared first and so destroyed last: the folder must outlast a window that writes its file
    // on destruction.
    ScopedHome home;
    KeyerClass keyer{48000.0, 18};
    std::unique_ptr<CwKeyboard> window;
};

TEST_F(KeyboardTest, FormsMatchTheirObjectTables)
{
    open();
    expect_form_matches(window.get(),
                        read_catalogue(QStringLiteral(ORVEX_CATALOGUE_DIR "/cw_keyboard_catalogue.txt")));
    ASSERT_NE(cw_config_dialog, nullptr);
    expect_form_matches(cw_config_dialog,
                        read_catalogue(QStringLiteral(ORVEX_CATALOGUE_DIR "/cw_config_catalogue.txt")));
    // Pictures for a person to look at.
    cw_config_dialog->show();
    EXPECT_TRUE(window->grab().save(QStringLiteral(ORVEX_SCREENSHOT_DIR "/cw_keyboard.png")));
    EXPECT_TRUE(cw_config_dialog->grab().save(QStringLiteral(ORVEX_SCREENSHOT_DIR "/cw_config_dialog.png")));
}

TEST_F(KeyboardTest, WindowAndDialogLooksAndLimits)
{
    open();
    EXPECT_EQ(window->windowTitle(), "CW Keyboard");
    EXPECT_EQ(window->size(), QSize(560, 719));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::black));
    // Twelve macro rows and, as number 13, the free-text line.
    for (int n = 1; n <= 13; ++n)
        EXPECT_EQ(line(n)->maxLength(), 80) << n;
    // QLineEdit's own default, so the call field sets no limit.
    EXPECT_EQ(find<QLineEdit>("DxCallEdit")->maxLength(), 32767);
    EXPECT_EQ(find<QLineEdit>("RstEdit")->alignment(), Qt::AlignCenter);
    EXPECT_EQ(find<QLineEdit>("RstEdit")->font(), form_font(9));
    EXPECT_TRUE(find<QPlainTextEdit>("CwInput")->centerOnScroll());
    // One button's style serves as the model, and the rest are compared with it instead of with a
    // long literal.
    const QString look = find<QPushButton>("ConfigButton")->styleSheet();
    EXPECT_TRUE(look.startsWith("background-color: qlineargradient(")) << look.toStdString();
    QStringList styled = {"ConfigButton", "DxCallButton", "RstButton", "ClearButton", "DxCallEdit", "RstEdit"};
    for (int n = 1; n <= 12; ++n)
        styled << QStringLiteral("F%1Button").arg(n);
    for (const QString &name : styled)
        EXPECT_EQ(find<QWidget>(name)->styleSheet(), look) << name.toStdString();
    EXPECT_EQ(line(13)->styleSheet(), "");

    ASSERT_NE(cw_config_dialog, nullptr);
    EXPECT_EQ(cw_config_dialog->windowTitle(), "CW Configuration");
    EXPECT_EQ(cw_config_dialog->size(), QSize(568, 387));
    EXPECT_FALSE(cw_config_dialog->isVisible());
    // Without a parent, Qt does not delete the dialog along with the window; the window has to do
    // it.
    EXPECT_EQ(cw_config_dialog->parent(), nullptr);
    const struct {
        const char *edit;
        int limit;
    } limits[] = {{"CallsignEdit", 20}, {"GridEdit", 20}, {"NameEdit", 80}, {"LocationEdit", 80},
                  {"WeatherEdit", 80}, {"RigEdit", 80}, {"InfoEdit", 80}, {"AntennaEdit", 80}};
    for (const auto &l : limits)
        EXPECT_EQ(station(l.edit)->maxLength(), l.limit) << l.edit;
    const QPalette palette = cw_config_dialog->palette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), QColor(197, 197, 197));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text), QColor(49, 55, 57));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), QColor(198, 198, 198));
    EXPECT_EQ(cw_config_dialog->findChild<QWidget *>("CallsignLabel")->palette().color(QPalette::WindowText),
              QColor(Qt::black));
}

// Each of the twelve rows is sent by its button and by its function key,
// also when the key reaches a line edit first.
TEST_F(KeyboardTest, EveryMacroRowReachesTheKeyer)
{
    open();
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        line(n)->setText(QStringLiteral("tu %1").arg(n));
        // Small letters are sent as capitals: for n = 3, "tu 3" is keyed as "TU 3".
        const std::string expected = "TU " + std::to_string(n);
        press(QStringLiteral("F%1Button").arg(n));
        // Reading also has to empty the queue, or the comparisons after the function keys would
        // find this text in front of theirs.
        EXPECT_EQ(keyed_text(keyer), expected);
        EXPECT_EQ(pane_last_line().toStdString(), expected);
        // Qt's function key codes are consecutive, so n = 12 gives Key_F12.
        QTest::keyClick(window.get(), Qt::Key(Qt::Key_F1 + n - 1));
        EXPECT_EQ(keyed_text(keyer), expected);
        QTest::keyClick(line(13), Qt::Key(Qt::Key_F1 + n - 1));
        EXPECT_EQ(keyed_text(keyer), expected);
    }
    // The function keys neither typed into the line that had them nor sent it.
    EXPECT_TRUE(line(13)->text().isEmpty());
}

TEST_F(KeyboardTest, DefaultMacrosExpandWithTheStationData)
{
    open();
    station("CallsignEdit")->setText("dl1abc");
    station("LocationEdit")->setText("Berlin");
    station("NameEdit")->setText(QString::fromUtf8("Jörg"));
    // With no DX call entered, F2 keys "DX" in its place. F3 takes its report from RstEdit, which
    // starts at 559.
    const struct {
        const char *button;
        const char *dx;
        std::string keyed;
    } cases[] = {
        {"F1Button", "", "CQ CQ CQ DE DL1ABC DL1ABC DL1ABC CQ CQ CQ DE DL1ABC DL1ABC DL1ABC"},
        {"F2Button", "", "DX DX DX DE DL1ABC DL1ABC DL1ABC"},
        {"F2Button", "k1xyz", "K1XYZ K1XYZ K1XYZ DE DL1ABC DL1ABC DL1ABC"},
        {"F3Button", "", "UR RST 559 559 559"},
        {"F5Button", "", "QTH IS BERLIN"},
    };
    for (const auto &c : cases) {
        // Set for each row, so that a call from an earlier row does not carry over.
        find<QLineEdit>("DxCallEdit")->setText(c.dx);
        press(c.button);
        EXPECT_EQ(keyed_text(keyer), c.keyed) << c.button;
        EXPECT_EQ(pane_last_line().toStdString(), c.keyed);
    }
    // The pane shows the name whole; the keyer has no code for the umlaut.
    press("F4Button");
    // Only the plain letters are capitalised; the umlaut stays small.
    EXPECT_EQ(pane_last_line(), QString::fromUtf8("NAME IS JöRG JöRG"));
    // A character without a code is left out and the rest closes up, with no space in its place.
    EXPECT_EQ(keyed_text(keyer), "NAME IS JRG JRG");
    // Keywords typed in small letters are found all the same.
    line(6)->setText("qth is %qth es %Call");
    press("F6Button");
    EXPECT_EQ(keyed_text(keyer), "QTH IS BERLIN ES DL1ABC");
}

// Finishing an edit traces its text (as data, not as a format) with the
// per-message switch on, and sends nothing but the free-text line.
TEST_F(KeyboardTest, FinishedEditsAreTracedWithTheSwitchOn)
{
    open();
    QStringList edits = {"DxCallEdit", "RstEdit"};
    for (int n = 1; n <= 12; ++n)
        edits << QStringLiteral("CwInput%1").arg(n);
    // A global switch, so it is put back to 0 before the test ends.
    debug_trace = 1;
    LogCapture log;
    for (const QString &name : edits) {
        QLineEdit *edit = find<QLineEdit>(name);
        edit->setFocus();
        // Used as a format, this text would ask for arguments nobody passed; it must come out
        // letter for letter.
        edit->setText(name + " %s %d 100%");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(log.has_line(name + " %s %d 100%")) << name.toStdString();
    }
    debug_trace = 0;
    EXPECT_EQ(keyer.GetQueueLength(), 0);
    log.clear();
    line(1)->setText("quiet");
    QTest::keyClick(line(1), Qt::Key_Return);
    EXPECT_FALSE(log.has("quiet"));
}

TEST_F(KeyboardTest, FreeTextLineIsSentWhenFinishedAndThenCleared)
{
    open();
    line(13)->setFocus();
    QTest::keyClicks(line(13), "tu 73 %call");
    // Filled in after the line was typed: keywords are replaced when the line is finished, not as
    // it is entered.
    station("CallsignEdit")->setText("K1ABC");
    QTest::keyClick(line(13), Qt::Key_Return);
    EXPECT_EQ(keyed_text(keyer), "TU 73 K1ABC");
    EXPECT_TRUE(line(13)->text().isEmpty());
    EXPECT_EQ(pane_last_line(), "TU 73 K1ABC");

    // An empty line keys nothing but still adds one empty line to the pane.
    const int blocks = find<QPlainTextEdit>("CwInput")->blockCount();
    QTest::keyClick(line(13), Qt::Key_Return);
    EXPECT_EQ(keyer.GetQueueLength(), 0);
    EXPECT_EQ(find<QPlainTextEdit>("CwInput")->blockCount(), blocks + 1);
    EXPECT_EQ(pane_last_line(), "");

    press("ClearButton");
    EXPECT_EQ(find<QPlainTextEdit>("CwInput")->toPlainText(), "");
}

TEST_F(KeyboardTest, FullQueueTakesOnlyWholeCharactersAndNoHalfProsign)
{
    open();
    // Dots and dashes in a macro stand for one joined sign, which must be queued whole or not at
    // all.
    line(7)->setText("CQ ...-.- K");
    // Leave room for "CQ " (8 + 10 + 2 codes) and part of the prosign.
    for (int i = 0; i < (kKeyerQueueSize - 26) / 3; ++i)
        keyer.SendChar('E');
    // The division by 3 rounds down, so the real room is checked: at least the 20 codes "CQ "
    // needs, and fewer than 12 beyond that.
    const int room = keyer.GetQueueRoom();
    ASSERT_GE(room, 20);
    ASSERT_LT(room, 32);
    LogCapture log;
    press("F7Button");
    EXPECT_TRUE(log.has("keyer queue full"));
    // The pane shows only what the queue took. The K after the prosign is gone too: sending ends
    // at the first sign that does not fit.
    EXPECT_EQ(pane_last_line(), "CQ ");
    std::string keyed = keyed_text(keyer);
    // Guards the subtraction below, which would wrap round on a shorter text.
    ASSERT_GE(keyed.size(), 4u);
    EXPECT_EQ(keyed.substr(keyed.size() - 4), "ECQ ");
}

TEST_F(KeyboardTest, DialogKeepsWhatWasTypedWhetherOkOrCancel)
{
    open();
    press("ConfigButton");
    ASSERT_TRUE(cw_config_dialog->isVisible());
    // Not modal, so macros can be sent while the dialog is open.
    EXPECT_FALSE(cw_config_dialog->isModal());
    QLineEdit *call = station("CallsignEdit");
    call->setFocus();
    LogCapture log;
    QTest::keyClicks(call, "K9ZZ");
    QTest::keyClick(call, Qt::Key_Return);
    EXPECT_TRUE(log.has_line("Callsign: K9ZZ"));
    station("AntennaEdit")->setText(QString(80, 'A'));
    // setText() does not emit this signal, so it is raised by hand to stand for a finished edit.
    emit station("AntennaEdit")->editingFinished();
    EXPECT_TRUE(log.has_line("Antenna: " + QString(80, 'A')));

    auto *buttons = cw_config_dialog->findChild<QDialogButtonBox *>("buttonBox");
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(cw_config_dialog->isVisible());
    // Cancel hides the dialog without restoring the old text, and the macro takes the call
    // straight from the field.
    press("F1Button");
    EXPECT_EQ(keyed_text(keyer), "CQ CQ CQ DE K9ZZ K9ZZ K9ZZ CQ CQ CQ DE K9ZZ K9ZZ K9ZZ");
    press("ConfigButton");
    EXPECT_EQ(station("CallsignEdit")->text(), "K9ZZ");
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(cw_config_dialog->isVisible());

    close_window();
    // The global is cleared with the window, so code that uses it can test for null. The pointers
    // call and buttons must not be used from here on.
    EXPECT_EQ(cw_config_dialog, nullptr);
    EXPECT_EQ(file_value("CONFIG/Call"), "K9ZZ");
    EXPECT_EQ(file_value("CONFIG/Antenna"), QString(80, 'A'));
}

TEST_F(KeyboardTest, MacrosAndStationDataComeBackAtTheNextOpening)
{
    // Without a file the window starts with its built-in macros, which the next lines check.
    QFile::remove(home.settingsFolder() + "CwKeyer.ini");
    open();
    EXPECT_EQ(line(1)->text(), "CQ CQ CQ DE %CALL %CALL %CALL CQ CQ CQ DE %CALL %CALL %CALL");
    EXPECT_EQ(line(5)->text(), "QTH IS %QTH");
    EXPECT_EQ(line(6)->text(), "");
    EXPECT_EQ(station("CallsignEdit")->text(), "");

    // Comma, semicolon and equals sign have a meaning of their own in an INI file, and the umlaut
    // is not ASCII; all must survive the round trip.
    line(11)->setText(QString::fromUtf8("eleven, ; = ä"));
    line(12)->setText("twelve");
    line(13)->setText("not finished");
    find<QLineEdit>("DxCallEdit")->setText("K1XYZ");
    find<QLineEdit>("RstEdit")->setText("599");
    station("GridEdit")->setText("JO62");
    close_window();

    open();
    EXPECT_EQ(line(11)->text(), QString::fromUtf8("eleven, ; = ä"));
    EXPECT_EQ(line(12)->text(), "twelve");
    // The free-text line, the DX call and the report belong to one session: they start empty,
    // empty and 559 again, while macros and station data return.
    EXPECT_EQ(line(13)->text(), "");
    EXPECT_EQ(find<QLineEdit>("DxCallEdit")->text(), "");
    EXPECT_EQ(find<QLineEdit>("RstEdit")->text(), "559");
    EXPECT_EQ(station("GridEdit")->text(), "JO62");
}

TEST_F(KeyboardTest, ClosingTheWindowSignalsTheMainWindow)
{
    open();
    QSignalSpy closed(window.get(), SIGNAL(CwKeyboardClosed()));
    // close() leaves the object alive, so the signal counted here comes from closing and not from
    // destruction.
    window->close();
    EXPECT_EQ(closed.count(), 1);
}

// The keyboard's close wrote its file and said nothing when that failed: it
// now tells the window (which puts it on the status line), and the file
// stays as it was.
TEST_F(KeyboardTest, CloseThatCannotWriteTheFileSaysWhyAndKeepsIt)
{
    const QString path = home.settingsFolder() + "CwKeyer.ini";
    ASSERT_TRUE(QDir().mkpath(path));  // a folder in its place: no write succeeds, even as root
    open();
    // The spy keeps its own record, so the message can be read after the window that sent it is
    // gone.
    QSignalSpy told(window.get(), &CwKeyboard::SettingsNotSaved);
    close_window();
    // Fatal, because at(0) on an empty list is not allowed.
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.at(0).at(0).toString().toStdString(), "CwKeyer.ini not written: a folder is in its place; kept as it was");
    EXPECT_TRUE(QFileInfo(path).isDir());
}

}  // namespace
