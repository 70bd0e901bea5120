#include "tests/support/fuzz_support.h"

#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <atomic>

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

namespace {
// For the whole process: the store's memory of a name outlives the object
// that used it.
std::atomic<quint64> input_count{0};
}  // namespace

FuzzInputFiles::FuzzInputFiles(QString folder, QString suffix)
    : folder_(std::move(folder)), suffix_(std::move(suffix))
{
    if (!folder_.endsWith('/'))
        folder_ += '/';
}

FuzzInputFiles::~FuzzInputFiles()
{
    if (!last_.isEmpty())
        QFile::remove(last_);
}

QString FuzzInputFiles::next()
{
    if (!last_.isEmpty())
        QFile::remove(last_);
    last_ = folder_ + QStringLiteral("input-%1").arg(++input_count) + suffix_;
    return last_;
}

QString FuzzInputFiles::write(const QByteArray &bytes)
{
    const QString path = next();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}
