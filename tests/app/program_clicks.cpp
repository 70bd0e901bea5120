/*
 * Finds where a console's buttons lie by showing a main window in this process, then drives the
 * display through the external xdotool command. Button centres are screen coordinates that can be
 * passed straight to click. Clicking and window search share one helper, which turns the command's
 * outcome into a bool.
 */
#include "tests/app/program_clicks.h"

#include "core/form_font.h"
#include "mainwindow/main_window.h"
#include "tests/support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QWindow>

#include <memory>

namespace {

// A first start plans the FFTs, slowly on a loaded machine: the bounds only
// catch a stall.
constexpr int kGenerousMs = 120000;

bool xdotool(const QStringList &arguments, const QString &display)
{
    QProcess process;
    // With no display named, the child inherits this process's environment, DISPLAY included.
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        process.setProcessEnvironment(environment);
    }
    process.start(tool("xdotool"), arguments);
    // False covers a tool that did not start, ran past the bound or exited non-zero.
    return process.waitForFinished(kGenerousMs) && process.exitCode() == 0;
}

}  // namespace

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

std::map<std::string, QPoint> button_centres(const std::vector<const char *> &names)
{
    // QApplication keeps references to argc and argv, so they must live as long as it does; the
    // application stays for later calls.
    static int argc = 1;
    static char name[] = "program_clicks";
    static char *argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
    QApplication::setFont(form_font(9));
    std::map<std::string, QPoint> centres;
    auto window = std::make_unique<MainWindow>();
    window->show();
    // The handle is null until the native window exists. If the window is never exposed, the map
    // comes back empty.
    if (!wait_until([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, kGenerousMs))
        return centres;
    // A name with no matching button gets no entry, so callers should look it up rather than index
    // blindly.
    for (const char *button_name : names)
        if (auto *button = window->findChild<QAbstractButton *>(button_name))
            centres[button_name] = button->mapToGlobal(button->rect().center());
    window.reset();
    return centres;
}

bool click(const QPoint &at, const QString &display)
{
    return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"},
                   display);
}

bool wait_for_window_of(qint64 pid, const QString &display)
{
    return xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(pid)}, display);
}
