// The program as an operator on an X desktop meets it after a fresh login,
// nothing copied yet: started on a display of its own (Xvfb, Qt's X11
// platform), the CW Keyboard opened with its button, a click in the
// keyboard's text pane and Ctrl+V with an empty clipboard, the keyboard
// closed with its button again, then the main window closed as a window
// manager closes it. The program must still run after the paste, exit 0,
// write orvex.ini and drop its lock. The clicks and keys are real X input
// (xdotool); where the button and the pane lie is read from the same forms
// built here on the same display. Skipped only where Xvfb or xdotool is not
// installed.
#include "core/form_font.h"
#include "cw/cw_keyboard.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/main_window.h"
#include "platform/console_lock/console_lock.h"
#include "tests/app/program_console.h"
#include "tests/peers/cat_client/xvfb_display.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr char kScreen[] = "1600x1200x24";

// Runs xdotool on the display; its standard output, or empty when it failed.
QString xdotool(const QString &display, const QStringList &arguments, bool *ok = nullptr)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    tool.setProcessEnvironment(env);
    tool.start("xdotool", arguments);
    const bool ran = tool.waitForFinished(kGenerousMs) && tool.exitStatus() == QProcess::NormalExit
        && tool.exitCode() == 0;
    if (ok)
        *ok = ran;
    return ran ? QString::fromUtf8(tool.readAllStandardOutput()).trimmed() : QString();
}

// The X window id of the visible window of `pid` titled `title`; 0 while
// there is none.
quint32 window_of(const QString &display, qint64 pid, const QString &title)
{
    const QString ids = xdotool(display, {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name",
                                          "^" + QRegularExpression::escape(title)});
    return ids.isEmpty() ? 0 : ids.section('\n', 0, 0).toUInt();
}

// Where the window lies on the screen.
QPoint window_position(const QString &display, quint32 window)
{
    const QString shell = xdotool(display, {"getwindowgeometry", "--shell", QString::number(window)});
    QPoint at;
    for (const QString &line : shell.split('\n')) {
        if (line.startsWith("X="))
            at.setX(line.mid(2).toInt());
        if (line.startsWith("Y="))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

bool click(const QString &display, const QPoint &at)
{
    bool ok = false;
    xdotool(display, {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"}, &ok);
    return ok;
}

// What a desktop's close button does: WM_DELETE_WINDOW to the window.
bool close_window(const QString &display, quint32 window)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(
        xcb_connect(display.toLatin1().constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(x.get()))
        return false;
    const auto atom = [&](const char *name) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(x.get(), xcb_intern_atom(x.get(), 0, std::strlen(name), name), nullptr), std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    // A round trip before the connection goes: the server has taken the
    // message once it answers.
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> answer(
        xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr), std::free);
    return answer != nullptr;
}

QPoint center_in(const QWidget *widget, const QWidget *window)
{
    return widget->mapTo(window, widget->rect().center());
}

class ProgramOnX : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const char *tool : {"Xvfb", "xdotool"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                missing += std::string(missing.empty() ? "" : ", ") + tool;
        if (!missing.empty())
            return;
        display = new XvfbDisplay;
        if (!display->start(kGenerousMs, &display_error, kScreen))
            return;
        qputenv("DISPLAY", display->name().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "paste_program_test";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        // As the program sets it.
        QApplication::setFont(form_font(9));
    }
    // The application leaves the display before the display goes.
    static void TearDownTestSuite()
    {
        delete qApp;
        delete display;
        display = nullptr;
    }
    void SetUp() override
    {
        if (!missing.empty())
            GTEST_SKIP() << "not installed: " << missing;
        ASSERT_NE(qApp, nullptr) << display_error;
    }

    // Where the CW keyboard button lies in the main window and the text pane
    // in the CW Keyboard, read from the forms shown on this display with the
    // settings of `home`, which the program then starts with.
    void read_the_forms()
    {
        {
            MainWindow window;
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            keyboard_button = center_in(window.findChild<QPushButton *>("CwKeyboardButton"), &window);
        }
        ASSERT_TRUE(DeviceCloser::instance().wait(kGenerousMs));
        CwKeyboard keyboard(nullptr);
        keyboard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&keyboard));
        keyboard_pane = center_in(keyboard.findChild<QPlainTextEdit *>("CwInput"), &keyboard);
    }

    static inline XvfbDisplay *display = nullptr;
    static inline std::string display_error;
    static inline std::string missing;
    ScopedHome home;
    QPoint keyboard_button;
    QPoint keyboard_pane;
};

TEST_F(ProgramOnX, SurvivesCtrlVInTheCwKeyboardWithAnEmptyClipboard)
{
    ASSERT_NO_FATAL_FAILURE(read_the_forms());
    const QString x = display->name();
    const QString ini = home.settingsFolder() + "orvex.ini";
    const QString lock = home.settingsFolder() + "orvex.lock";
    // The forms' settings stay with the program; nothing is on the display's
    // clipboard or selection.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QGuiApplication::clipboard()->clear(QClipboard::Selection);

    QProcessEnvironment env;
    env.insert("DISPLAY", x);
    env.insert("QT_QPA_PLATFORM", "xcb");
    Console console(home, env);
    ASSERT_TRUE(console.started());
    ASSERT_TRUE(console.wait_for("This console holds ")) << console.log().toStdString();
    quint32 main_window = 0;
    ASSERT_TRUE(wait_until([&] { return (main_window = window_of(x, console.pid(), "Orvex")) != 0; }, kGenerousMs))
        << "no main window: " << console.log().toStdString();
    EXPECT_TRUE(QFile::exists(lock));

    ASSERT_TRUE(click(x, window_position(x, main_window) + keyboard_button));
    quint32 keyboard = 0;
    ASSERT_TRUE(wait_until([&] { return (keyboard = window_of(x, console.pid(), "CW Keyboard")) != 0; },
                           kGenerousMs))
        << "the CW keyboard button opened no \"CW Keyboard\" window: " << console.log().toStdString();

    ASSERT_TRUE(click(x, window_position(x, keyboard) + keyboard_pane));
    bool keyed = false;
    xdotool(x, {"key", "ctrl+v"}, &keyed);
    ASSERT_TRUE(keyed);
    // The button's second press closes the keyboard. The click comes after
    // the keys in the display's one input stream, so once the window is gone
    // the program has taken the paste.
    ASSERT_TRUE(click(x, window_position(x, main_window) + keyboard_button));
    const bool keyboard_closed =
        wait_until([&] { return window_of(x, console.pid(), "CW Keyboard") == 0; }, kGenerousMs);
    // A program that died has no windows left, before its end reaches us.
    if (window_of(x, console.pid(), "Orvex") == 0 || !console.running()) {
        console.wait_finished();
        FAIL() << "the program died on Ctrl+V in the CW Keyboard with an empty clipboard ("
               << (console.exit_status() == QProcess::CrashExit ? "signal " : "exit code ") << console.exit_code()
               << "):\n" << console.log().right(4000).toStdString();
    }
    ASSERT_TRUE(keyboard_closed) << "the CW Keyboard did not close";

    // The close must write the settings again.
    QFile::remove(ini);
    ASSERT_TRUE(close_window(x, main_window));
    ASSERT_TRUE(console.wait_finished()) << console.log().right(4000).toStdString();
    EXPECT_EQ(console.exit_status(), QProcess::NormalExit);
    EXPECT_EQ(console.exit_code(), 0) << console.log().right(4000).toStdString();
    EXPECT_GE(QSettings(ini, QSettings::IniFormat).allKeys().size(), 538) << "orvex.ini was not written";
    // The file stays by design; the lock on it must be free again.
    EXPECT_EQ(ConsoleLock(lock).state(), ConsoleLock::State::Held) << "the lock was not dropped";
}

}  // namespace
