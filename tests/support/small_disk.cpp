#include "tests/support/small_disk.h"
#include "tests/support/user_namespace.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Empty when the program is in a mount namespace of its own (in a user
// namespace that maps its user to itself, so its files stay its own).
std::string enter_private_mounts()
{
    if (std::string why = enter_user_namespace(CLONE_NEWNS); !why.empty())
        return why;
    // Nothing mounted here reaches the machine's own mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making the mounts private: ") + std::strerror(errno);
    return {};
}

const std::string private_mounts_problem = enter_private_mounts();

}  // namespace

SmallDisk::SmallDisk(const QString &folder, int size_kb) : folder_(folder)
{
    QDir().mkpath(folder);
    if (!private_mounts_problem.empty()) {
        why_not_ = QString::fromStdString(private_mounts_problem);
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(size_kb) + "k";
    mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    if (!mounted_)
        why_not_ = QStringLiteral("mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    if (limited_)
        setrlimit(RLIMIT_FSIZE, &old_limit_);
}

qint64 SmallDisk::free_bytes() const
{
    struct statvfs fs {};
    if (!mounted_ || ::statvfs(QFile::encodeName(folder_).constData(), &fs) != 0)
        return 0;
    return qint64(fs.f_bavail) * qint64(fs.f_bsize);
}

bool SmallDisk::leave(qint64 bytes)
{
    if (!mounted_) {
        // A write past the limit fails with EFBIG instead of ending the
        // program, as a full disk's fails with ENOSPC.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_limit_);
        rlimit limit = old_limit_;
        limit.rlim_cur = rlim_t(bytes);
        limited_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return limited_;
    }
    const qint64 fill = free_bytes() - bytes;
    if (fill < 0)
        return false;
    QFile filler(folder_ + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'f');
    for (qint64 done = 0; done < fill; done += block.size())
        if (filler.write(block.constData(), qMin<qint64>(block.size(), fill - done)) < 0)
            return false;
    filler.close();
    return free_bytes() == bytes;
}

QString SmallDisk::how() const
{
    if (mounted_)
        return QStringLiteral("a small tmpfs in a mount namespace of the test's own");
    return QStringLiteral("a file-size limit (no tmpfs: %1)").arg(why_not_);
}
