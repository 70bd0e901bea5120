// A virtual X display (Xvfb) of its own, for a GUI program that a test runs
// unseen beside its offscreen window; it takes no TCP connections and keeps
// running when its last client leaves.
#pragma once

#include <QProcess>
#include <QString>
#include <string>

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // Starts Xvfb on a display number it finds free, with a screen of
    // `screen` (width x height x depth), and waits until it takes clients;
    // false with the reason when it does not.
    bool start(int timeout_ms, std::string *error, const QString &screen = QStringLiteral("1024x768x24"));
    // The value of DISPLAY for its clients, as ":99".
    const QString &name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};
