/*
 * Reads the whole log and looks from the top for the first line with a sanitizer's marker, then
 * hands back that line and the ones after it.
 */
#include "tests/peers/random_operator/sanitizer_report.h"

#include <QFile>
#include <QStringList>

QString first_sanitizer_report(const QString &log, int lines)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList all = QString::fromUtf8(file.readAll()).split('\n');
    // mid() stops at the end of the log, so a late report simply has fewer than `lines` lines.
    for (int i = 0; i < all.size(); ++i) {
        const QString &l = all[i];
        // AddressSanitizer's and LeakSanitizer's headlines, and each of
        // UndefinedBehaviorSanitizer's findings.
        if (l.contains("ERROR: AddressSanitizer") || l.contains("ERROR: LeakSanitizer") ||
            l.contains(": runtime error: "))
            return all.mid(i, lines).join('\n');
    }
    return {};
}
