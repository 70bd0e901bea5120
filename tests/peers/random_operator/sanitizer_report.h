// A sanitizer's report in a program's log, which the program may have
// written just before it ended or while it went on.
#pragma once

#include <QString>

// The first report in `log`: its first lines (up to `lines`); empty when
// the log holds none (or cannot be read).
QString first_sanitizer_report(const QString &log, int lines = 40);
