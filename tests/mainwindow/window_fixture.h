// Shared pieces of the main window's tests: the application object, a guard
// that fails a test on any failed signal connection, settings of a typical
// station and a screenshot writer.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// The one QApplication of the test process (offscreen platform).
void ensure_application();

// Collects every "QObject::connect" warning while it lives.
class ConnectWarningGuard {
public:
    ConnectWarningGuard();
    ~ConnectWarningGuard();
    ConnectWarningGuard(const ConnectWarningGuard &) = delete;
    ConnectWarningGuard &operator=(const ConnectWarningGuard &) = delete;
    QStringList warnings() const;
};

// All settings records cleared, then the values a station typically has.
void load_station_settings();
// The station's settings written to the test's settings file for a window to
// load, with the working folder at the sources (where the pictures are).
void write_station_settings_file();

// Writes the widget's picture to <build folder>/<name>.png and returns the path.
QString save_screenshot(QWidget *widget, const QString &name);
