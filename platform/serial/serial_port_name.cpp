/*
 * Turns port numbers into COM names, and those into the device a settings-folder link leads to.
 */
#include "platform/serial/serial_port_name.h"

#include "core/settings.h"

#include <QFileInfo>

QString serial_port_com_name(int port)
{
    // Port 0 is COM1.
    return QStringLiteral("COM%1").arg(port + 1);
}

QString serial_port_system_name(const QString &com_name)
{
    const QString link = settings_folder() + com_name;
    // A dangling link counts as missing, so the name comes back unchanged.
    if (!com_name.isEmpty() && !com_name.contains('/') && QFileInfo::exists(link))
        return QFileInfo(link).canonicalFilePath();
    return com_name;
}
