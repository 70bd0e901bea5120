// The console under a real window manager: openbox on a virtual 1366x768
// screen (Xvfb) whose bottom 30 pixels a desktop panel keeps (openbox's
// margin), the window on Qt's X11 platform. The frame with its title bar
// lies in the free 1366x738, nothing scrolls and every control is on the
// screen, normal and maximised; a maximised console opens maximised at the
// next start, a normal one where and as large as the operator left it. A
// picture of the desktop with the console receiving from the simulated radio
// is left in <build folder>/tests/mainwindow/console_openbox_1366x768.png.
// Skipped only where Xvfb, openbox or xdotool are not installed.
#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/main_window.h"
#include "tests/mainwindow/console_view.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr QRect kFreeArea(0, 0, 1366, 738);  // the screen less the panel
constexpr int kStartMs = 20000;
constexpr int kSettleMs = 10000;

// The desktop's panel as openbox's margin; a double click on a title bar
// maximises and restores, as on most desktops.
constexpr char kOpenboxConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>30</bottom><left>0</left><right>0</right></margins>
  <mouse>
    <doubleClickTime>1000</doubleClickTime>
    <context name="Titlebar">
      <mousebind button="Left" action="DoubleClick"><action name="ToggleMaximize"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

// A program of the desktop, its standard output read by the test; ended
// with the test, and by the kernel should the test itself die.
class Helper {
public:
    explicit Helper(const std::vector<std::string> &argv)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char *> args;
            for (const std::string &a : argv)
                args.push_back(const_cast<char *>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~Helper()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

    // Its output up to a line that holds `word`; empty when it ends or
    // says nothing of the kind within `ms`.
    std::string line_with(const std::string &word, int ms)
    {
        std::string said;
        pollfd fd{out_, POLLIN, 0};
        while (said.empty() || said.find(word) == std::string::npos || said.back() != '\n') {
            if (out_ < 0 || poll(&fd, 1, ms) != 1)
                return {};
            char chunk[256];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            said.append(chunk, static_cast<size_t>(n));
        }
        return said;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

std::string tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

// Xvfb on a display number it finds free, openbox on it, and the test's
// application on Qt's X11 platform there.
struct Desktop {
    std::unique_ptr<Helper> xvfb;
    std::unique_ptr<Helper> openbox;
    QTemporaryDir folder;
    std::string missing;  // the tools not installed
    std::string error;    // why the desktop did not start

    void start()
    {
        for (const char *name : {"Xvfb", "openbox", "xdotool"})
            if (tool(name).empty())
                missing += std::string(missing.empty() ? "" : ", ") + name;
        if (!missing.empty())
            return;
        xvfb = std::make_unique<Helper>(std::vector<std::string>{
            tool("Xvfb"), "-displayfd", "1", "-screen", "0", "1366x768x24", "-nolisten", "tcp"});
        const std::string number = xvfb->line_with("", kStartMs);
        if (number.empty()) {
            error = "Xvfb did not start";
            return;
        }
        const std::string display = ":" + number.substr(0, number.find('\n'));
        setenv("DISPLAY", display.c_str(), 1);
        const QString config = folder.path() + "/rc.xml";
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(kOpenboxConfig) < 0) {
            error = "cannot write " + config.toStdString();
            return;
        }
        file.close();
        openbox = std::make_unique<Helper>(std::vector<std::string>{
            tool("openbox"), "--config-file", config.toStdString(), "--startup", "echo openbox-ready"});
        if (openbox->line_with("openbox-ready", kStartMs).empty()) {
            error = "openbox did not start on " + display;
            return;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "window_manager";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
};

Desktop &desktop()
{
    static Desktop d;
    return d;
}

// The operator's double click on the window's title bar.
void double_click_title(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const int title_y = (frame.top() + window.geometry().top()) / 2;
    const std::string command = tool("xdotool") + " mousemove " + std::to_string(frame.center().x()) + " "
        + std::to_string(title_y) + " click --repeat 2 --delay 50 1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class WindowManager : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop().start(); }
    // The application leaves the display before the display goes.
    static void TearDownTestSuite()
    {
        delete qApp;
        desktop().openbox.reset();
        desktop().xvfb.reset();
    }

    void SetUp() override
    {
        if (!desktop().missing.empty())
            GTEST_SKIP() << "not installed: " << desktop().missing;
        ASSERT_TRUE(desktop().error.empty()) << desktop().error;
        // The free area as openbox announces it.
        ASSERT_TRUE(wait_until([] { return QGuiApplication::primaryScreen()->availableGeometry() == kFreeArea; },
                               kSettleMs))
            << "free area " << QGuiApplication::primaryScreen()->availableGeometry().width() << "x"
            << QGuiApplication::primaryScreen()->availableGeometry().height();
        write_console_settings();
    }

    void TearDown() override
    {
        window.reset();
        EXPECT_TRUE(DeviceCloser::instance().wait(60000));
    }

    // The program's start: the window loads the settings and is shown, and
    // the window manager frames it and puts it where it belongs.
    void start()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        ASSERT_TRUE(wait_until([&] { return window->windowHandle()->isExposed() && framed() && in_free_area(); },
                               kSettleMs));
        QCoreApplication::processEvents();
    }

    // The operator's close; the settings are written then.
    void close()
    {
        window->close();
        window.reset();
    }

    // The operator's double click on the title bar, and the window manager's
    // answer: maximised, the frame fills the free area; restored, the
    // window goes back to `normal`.
    void toggle_maximised(const QRect &normal = {})
    {
        const bool maximise = !window->isMaximized();
        double_click_title(*window);
        ASSERT_TRUE(wait_until([&] {
            return maximise ? window->isMaximized() && window->frameGeometry() == kFreeArea
                            : !window->isMaximized() && window->geometry() == normal;
        }, kSettleMs)) << "at " << window->geometry().x() << "," << window->geometry().y() << " "
                       << window->geometry().width() << "x" << window->geometry().height();
        QCoreApplication::processEvents();
    }

    bool framed() const { return window->frameGeometry() != window->geometry(); }
    bool in_free_area() const { return kFreeArea.contains(window->frameGeometry()); }

    void expect_all_in_view()
    {
        EXPECT_TRUE(framed());
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(kFreeArea.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_FALSE(form_scrolls(*window));
        const QStringList out = controls_out_of_view(*window, kFreeArea);
        EXPECT_TRUE(out.isEmpty()) << out.join('\n').toStdString();
        const QRect bar(window->statusBar()->mapToGlobal(QPoint(0, 0)), window->statusBar()->size());
        EXPECT_TRUE(kFreeArea.contains(bar)) << "status bar at " << bar.y() << ", " << bar.height() << " high";
        const QStringList small = captions_below(*window, 9);
        EXPECT_TRUE(small.isEmpty()) << small.join('\n').toStdString();
    }

    ScopedHome home;
    std::unique_ptr<MainWindow> window;
};

TEST_F(WindowManager, OpensInTheFreeAreaWithEveryControlInViewNormalAndMaximised)
{
    start();
    EXPECT_FALSE(window->isMaximized());
    expect_all_in_view();
    toggle_maximised();
    expect_all_in_view();
}

TEST_F(WindowManager, MaximisedStateAndNormalPlaceAreKeptBetweenRuns)
{
    start();
    const QRect first = window->geometry();
    toggle_maximised();
    close();

    start();
    EXPECT_TRUE(window->isMaximized());
    expect_all_in_view();
    // Restored, it goes back to where it was before it was maximised.
    toggle_maximised(first);

    const QRect left(4, 24, 1356, 690);  // as large as the form, apart from the edges
    window->setGeometry(left);
    ASSERT_TRUE(wait_until([&] { return window->geometry() == left; }, kSettleMs));
    close();

    start();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->geometry(), left);
    expect_all_in_view();
}

// A place left on a larger desktop is brought into this one, frame and all.
TEST_F(WindowManager, PlaceBeyondTheFreeAreaOpensInsideIt)
{
    sdr_settings.MainWindowX = 900;
    sdr_settings.MainWindowY = 500;
    sdr_settings.MainWindowWidth = 1800;
    sdr_settings.MainWindowHeight = 1000;
    settings_save("orvex.ini", sdr_settings);
    start();
    expect_all_in_view();
}

// A place at the far ends of what the file takes, or a few pixels large,
// opens on the screen, framed in the free area, at a usable size.
TEST_F(WindowManager, FarOrTinyPlaceOpensInTheFreeAreaAtAUsableSize)
{
    const struct {
        const char *what;
        int x, y, width, height;
    } kPlaces[] = {
        {"far corner", kLargestWindowSide, kLargestWindowSide, 800, 500},
        {"near corner", -kLargestWindowSide, -kLargestWindowSide, 800, 500},
        {"a few pixels", 100, 100, 5, 5},
    };
    for (const auto &p : kPlaces) {
        SCOPED_TRACE(p.what);
        sdr_settings.MainWindowX = p.x;
        sdr_settings.MainWindowY = p.y;
        sdr_settings.MainWindowWidth = p.width;
        sdr_settings.MainWindowHeight = p.height;
        sdr_settings.MainWindowMaximized = false;
        settings_save("orvex.ini", sdr_settings);
        start();
        EXPECT_TRUE(in_free_area());
        EXPECT_GE(window->width(), 640);
        EXPECT_GE(window->height(), 360);
        close();
    }
}

TEST_F(WindowManager, PictureOfTheDesktopWithTheConsoleReceiving)
{
    LoopbackRadio radio(tone_options());
    start();
    ASSERT_NO_FATAL_FAILURE(power_on_to_tone(*window, radio));
    expect_all_in_view();

    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_EQ(picture.size(), QSize(1366, 768));
    EXPECT_TRUE(picture.save(QStringLiteral(ORVEX_SCREENSHOT_DIR "/console_openbox_1366x768.png")));
    power_off(*window, radio);
}

}  // namespace
