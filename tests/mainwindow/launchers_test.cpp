// The windows and dialogs the main window opens: the CW keyboard button and
// the DIGIO and CAT menu entries.
#include "window_fixture.h"

#include "control/digio_dialog.h"
#include "control/rig_control_dialog.h"
#include "core/settings.h"
#include "cw/cw_config_dialog.h"
#include "cw/cw_keyboard.h"
#include "mainwindow/main_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Drives a real MainWindow through its keyboard button and menu entries and checks what opens,
// what is stored and what is logged. The keyboard tests follow the globals keyboard_form and
// cw_config_dialog, which the button sets and clears, and read the saved call back from the
// settings. The dialog tests go through run_modal, which queues its look inside before the menu
// entry blocks. TearDown closes and destroys the window before it reads the guard, so warnings
// raised during destruction fail the test too.
class LaunchersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_application(); }
    void SetUp() override
    {
        write_station_settings_file();
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        window->close();  // as at the end of the program: an open keyboard goes too
        EXPECT_EQ(keyboard_form, nullptr);
        window.reset();
        EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join('\n').toStdString();
    }
    void press_keyboard_button()
    {
        QTest::mousePress(window->findChild<QPushButton *>("CwKeyboardButton"), Qt::LeftButton);
        QTest::mouseRelease(window->findChild<QPushButton *>("CwKeyboardButton"), Qt::LeftButton);
    }
    // Asks the stored settings, not the dialog's field, so it shows what closing the keyboard
    // saved; a missing key gives an empty string.
    QString stored_call()
    {
        return QSettings(home.settingsFolder() + "CwKeyer.ini", QSettings::IniFormat)
            .value("CONFIG/Call")
            .toString();
    }
    // Runs the menu entry; `inside` sees the modal dialog and closes it.
    template <class Dialog>
    void run_modal(const char *action, const std::function<void(Dialog *)> &inside)
    {
        bool ran = false;
        // Queued before the trigger, because a modal dialog holds trigger() in its own event loop
        // and the timer fires inside that loop. `inside` must close the dialog, or trigger() does
        // not return.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda; `ran` then stays false and the check after
            // the trigger fails as well.
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->parentWidget(), nullptr);
            inside(dialog);
            ran = true;
        });
        window->findChild<QAction *>(action)->trigger();
        EXPECT_TRUE(ran);
        // Qt lists hidden windows here too, so a dialog that was closed but not destroyed is
        // caught.
        for (QWidget *top : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<Dialog *>(top), nullptr) << "the dialog outlived its run";
    }
    static void click(QDialog *dialog, QDialogButtonBox::StandardButton which)
    {
        dialog->findChild<QDialogButtonBox *>("buttonBox")->button(which)->click();
    }

    // Members are destroyed in reverse order, so a window still alive goes before the guard and
    // the home folder.
    ScopedHome home;
    ConnectWarningGuard guard;
    std::unique_ptr<MainWindow> window;
};

TEST_F(LaunchersTest, KeyboardButtonOpensAndClosesTheKeyboardWindow)
{
    press_keyboard_button();
    ASSERT_NE(keyboard_form, nullptr);
    EXPECT_TRUE(keyboard_form->isVisible());
    EXPECT_EQ(keyboard_form->parentWidget(), nullptr);
    EXPECT_EQ(keyboard_form->windowTitle(), "CW Keyboard");
    cw_config_dialog->findChild<QLineEdit *>("CallsignEdit")->setText("K1ABC");

    // The same button now closes the window; both globals must be null at once, with no events
    // processed in between.
    press_keyboard_button();
    EXPECT_EQ(keyboard_form, nullptr);
    EXPECT_EQ(cw_config_dialog, nullptr);
    EXPECT_EQ(stored_call(), "K1ABC");

    // A fresh window, filled from the file.
    press_keyboard_button();
    ASSERT_NE(keyboard_form, nullptr);
    EXPECT_EQ(cw_config_dialog->findChild<QLineEdit *>("CallsignEdit")->text(), "K1ABC");
}

TEST_F(LaunchersTest, ClosingTheKeyboardByItsFrameReleasesIt)
{
    press_keyboard_button();
    ASSERT_NE(keyboard_form, nullptr);
    // The global is cleared on close, while the object itself may live on until its deferred
    // delete; the QPointer turns null only when it is really destroyed.
    QPointer<CwKeyboard> closed = keyboard_form;
    cw_config_dialog->findChild<QLineEdit *>("CallsignEdit")->setText("W1AW");
    keyboard_form->close();
    EXPECT_EQ(keyboard_form, nullptr);
    // No event loop runs in the test, so a pending deleteLater has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(stored_call(), "W1AW");

    press_keyboard_button();
    EXPECT_NE(keyboard_form, nullptr) << "the button opens a new window after a frame close";
}

TEST_F(LaunchersTest, ClosingTheMainWindowDeletesTheKeyboard)
{
    press_keyboard_button();
    ASSERT_NE(keyboard_form, nullptr);
    window->close();
    EXPECT_EQ(keyboard_form, nullptr);
}

TEST_F(LaunchersTest, DigioEntryRunsTheDialogAndReportsAfterOk)
{
    LogCapture log;
    run_modal<DigioDialog>("actionDigio", [](DigioDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Digital I/O Configuration");
        // The index counts from zero: entry 15 is stored as Port 15 and reported as COM16.
        dialog->findChild<QComboBox *>("PortComboBox")->setCurrentIndex(15);
        click(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(digio_options.Serial.Port, 15);
    EXPECT_TRUE(log.has_line("Digio Configuration:"));
    EXPECT_TRUE(log.has_line("Port:  COM16 enabled=false"));
    EXPECT_TRUE(log.has_prefix("AudioSampleRate: "));

    // Emptied so that the last check sees only the cancelled run, not the report of the first.
    log.clear();
    run_modal<DigioDialog>("actionDigio", [](DigioDialog *dialog) {
        dialog->findChild<QComboBox *>("PortComboBox")->setCurrentIndex(10);
        click(dialog, QDialogButtonBox::Cancel);
    });
    // The edit reaches digio_options without Ok; only the report in the log depends on the button.
    EXPECT_EQ(digio_options.Serial.Port, 10) << "Cancel keeps the edit";
    EXPECT_FALSE(log.has("Digio Configuration:"));
}

TEST_F(LaunchersTest, CatEntryRunsTheRigDialogAndReportsAfterOk)
{
    LogCapture log;
    run_modal<RigControlDialog>("actionCat", [](RigControlDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Rig Control Configuration");
        dialog->findChild<QComboBox *>("PortComboBox")->setCurrentIndex(11);
        click(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(cat_options.Serial.Port, 11);
    EXPECT_TRUE(log.has_line("CAT parameters:"));
    EXPECT_TRUE(log.has_line("Port:  COM12"));

    log.clear();
    run_modal<RigControlDialog>("actionCat", [](RigControlDialog *dialog) {
        dialog->findChild<QComboBox *>("BaudComboBox")->setCurrentIndex(0);
        click(dialog, QDialogButtonBox::Cancel);
    });
    // BaudRate holds the list index, here 0 for the first entry, not a speed in baud.
    EXPECT_EQ(cat_options.Serial.BaudRate, 0) << "Cancel keeps the edit";
    EXPECT_FALSE(log.has("CAT parameters:"));
}

}  // namespace
