#include "tests/support/fuzz_support.h"

#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

void fuzz_start_quietly()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // In memory where the machine has it: the parsers read their files anew
    // for every input.
    static QTemporaryDir home(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/orvex-fuzz-XXXXXX")
                                                         : QDir::tempPath() + "/orvex-fuzz-XXXXXX");
    qputenv("HOME", home.path().toUtf8());
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    debug_enabled = 0;
    debug_trace = 0;
    settings_folder_create();
}

QByteArray fuzz_bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

bool fuzz_write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}
