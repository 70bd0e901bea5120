#include "core/file_save.h"

#include "core/file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

QString lower_first(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

}  // namespace

QString file_failure(const QFileDevice &file)
{
    return errno != 0 ? lower_first(QString::fromLocal8Bit(std::strerror(errno))) : lower_first(file.errorString());
}

QString save_file(const QString &path, const QByteArray &bytes)
{
    // As the settings store did, the folder is made for the first file in
    // it; where it cannot be, the write says why.
    if (!QFileInfo::exists(path))
        QDir().mkpath(QFileInfo(path).absolutePath());
    const std::string why =
        write_file_whole(QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), size_t(bytes.size())));
    return QString::fromLocal8Bit(why.c_str());
}
