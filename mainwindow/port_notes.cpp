/*
 * Holds the latest open result of two serial ports and joins the failed ones into one status text,
 * empty when neither failed.
 */
#include "mainwindow/port_notes.h"

#include <QStringList>

namespace {

QString failure_text(const char *port, const SerialOpenFailure &failure)
{
    return QStringLiteral("%1 port COM%2 cannot be opened: %3")
        .arg(QLatin1String(port))
        .arg(failure.com)
        .arg(failure.reason);
}

}  // namespace

bool PortNotes::set(SerialOpenFailure &held, const SerialOpenFailure &result)
{
    // A port that opened is told gone whatever number it has.
    const SerialOpenFailure next = result.failed() ? result : SerialOpenFailure{};
    // A retry that fails just as before returns false here, so the caller sees no change of text.
    if (next == held)
        return false;
    held = next;
    return true;
}

QString PortNotes::text() const
{
    QStringList parts;
    if (digio_.failed())
        parts << failure_text("DIGIO", digio_);
    if (rig_control_.failed())
        parts << failure_text("Rig control", rig_control_);
    return parts.join(QStringLiteral("   "));
}
