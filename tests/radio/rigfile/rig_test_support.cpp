/*
 * Gives each rig test a known starting state and puts the process-wide state back afterwards.
 * Building a bench makes the Qt application if there is none, empties the captured log, moves the
 * working folder into a fresh home and resets the CAT options to COM5. The engine's commands, port
 * and options are globals, so the destructor closes the port and empties the tables before the
 * fake radio goes. Messages reach the shared line list through a Qt message handler under a mutex.
 */
#include "tests/radio/rigfile/rig_test_support.h"

#include "core/settings.h"
#include "radio/rigfile/omnirig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>

namespace {

std::mutex log_mutex;
QStringList log_lines;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Messages can come from a thread other than the test's, such as one closing the port, so
    // writer and readers share the lock.
    std::lock_guard lock(log_mutex);
    log_lines.append(message);
}

void ensure_application()
{
    // QCoreApplication keeps references to argc and argv for its whole life, so both must outlive
    // this call.
    static int argc = 1;
    static char name[] = "rig_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

} // namespace

RigBench::RigBench() : old_folder_(QDir::currentPath())
{
    ensure_application();
    {
        // The lock ends with this block. The mutex is not recursive, so no message may be logged
        // while it is held.
        std::lock_guard lock(log_mutex);
        log_lines.clear();
    }
    qInstallMessageHandler(capture);
    // The trace file is looked for in the home folder, so the engine's working folder has to be
    // the same one.
    QDir::setCurrent(home.path());
    home.settingsFolder();
    cat_options = CatOptions{};
    cat_options.Serial = SerialPortSettings{true, 4, 3, 1, 0, 0, 0};  // COM5, 9600 8N1
}

RigBench::~RigBench()
{
    CloseOmniRigPort();
    // No rig file has this name, and a failed load leaves the tables empty, so no command leaks
    // into the next test.
    LoadOmniRigFile(QStringLiteral("none"), 0);
    rig_.reset();
    // Done in the body because the home member is destroyed only after it, and the process should
    // have left that folder by then.
    QDir::setCurrent(old_folder_);
    qInstallMessageHandler(nullptr);
}

void RigBench::start_rig(const QList<RigExchange> &script, RigReplyPace pace)
{
    rig_ = std::make_unique<RigSim>(script, pace);
    ASSERT_TRUE(rig_->start(home.settingsFolder() + QStringLiteral("COM5")));
}

QByteArray RigBench::trace() const
{
    QFile file(home.path() + QStringLiteral("/OmniRigDebug.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool RigBench::trace_exists() const
{
    return QFile::exists(home.path() + QStringLiteral("/OmniRigDebug.log"));
}

QStringList RigBench::log() const
{
    std::lock_guard lock(log_mutex);
    return log_lines;
}

bool RigBench::logged(const QString &part) const
{
    for (const QString &line : log())
        if (line.contains(part))
            return true;
    return false;
}

QByteArray rig_bytes(const char *text)
{
    const QByteArray t(text);
    // Text form drops the outer brackets: "(IF;)" has five characters, and the three from index 1
    // are "IF;".
    if (t.startsWith('('))
        return t.mid(1, t.size() - 2);
    return QByteArray::fromHex(QByteArray(t).replace('.', ""));
}

void PrintTo(RigReplyPace pace, std::ostream *os)
{
    *os << (pace == RigReplyPace::Burst ? "Burst" : "BytePerByte");
}
