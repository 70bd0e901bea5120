// The operator's clicks on the built program's console on a virtual X
// display: where its buttons are, and xdotool's click and window search.
#pragma once

#include <QPoint>
#include <QString>

#include <map>
#include <string>
#include <vector>

// The path of a program on PATH, empty when it is not installed.
QString tool(const char *name);

// Where the operator clicks, on the screen: the centres of the buttons of a
// console opened with the same settings on the display of this process, as
// the program lays it out (the forms' font included). Nothing manages the
// display's windows, so the program's console opens where this one did.
std::map<std::string, QPoint> button_centres(const std::vector<const char *> &names);

// xdotool on `display` (DISPLAY of this process when empty).
bool click(const QPoint &at, const QString &display = {});
// Waits until a window of process `pid` is shown on the display.
bool wait_for_window_of(qint64 pid, const QString &display = {});
