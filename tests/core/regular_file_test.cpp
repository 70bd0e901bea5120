/*
 * Checks read_regular_file against real entries in a temporary folder: what it returns for a plain
 * file, at and just past the size bound, and for names that hold something else or nothing. The
 * fixture supplies paths and writes plain files; the last test makes its folder, FIFO and socket
 * through Qt and system calls. Refusals are judged by the problem text together with empty data.
 */
#include "core/regular_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class RegularFile : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir_.filePath(QString::fromUtf8(name)); }
    // A failed ASSERT here ends only this helper, not the test that called it. The file is closed
    // on return, so its bytes are on hand for the read that follows.
    void write(const char *name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QTemporaryDir dir_;
};

TEST_F(RegularFile, APlainFileIsReadWhole)
{
    write("map.xml", "<map/>\n");
    const RegularFileRead read = read_regular_file(path("map.xml"), 100);
    EXPECT_TRUE(read.problem.isEmpty()) << qPrintable(read.problem);
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(read.data, QByteArray("<map/>\n"));
}

TEST_F(RegularFile, AFileAtTheBoundIsReadAndOnePastItIsRefused)
{
    write("exact", QByteArray(100, 'x'));
    write("over", QByteArray(101, 'x'));
    EXPECT_EQ(read_regular_file(path("exact"), 100).data.size(), 100);
    const RegularFileRead over = read_regular_file(path("over"), 100);
    EXPECT_TRUE(over.too_large);
    EXPECT_TRUE(over.data.isEmpty());
    // The text names the bound, 100, not the file's own 101 bytes.
    EXPECT_EQ(over.problem, QStringLiteral("is larger than 100 bytes"));
}

// What stands under the name instead of a plain file: each is refused at
// once with its reason, and none blocks (a FIFO with no writer would block a
// plain open for ever, and this test with it).
TEST_F(RegularFile, WhatIsNotAPlainFileIsRefusedWithoutBlocking)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socket_path = QFile::encodeName(path("socket"));
    // Strictly less, so that a zero byte from the cleared address still ends the copied path.
    ASSERT_LT(static_cast<size_t>(socket_path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.constData(), socket_path.size());
    // Binding alone creates the socket's entry in the folder; nothing has to listen on it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    struct Case {
        QString path;
        bool exists;
        const char *problem;
    };
    const Case cases[] = {
        {path("missing"), false, "does not exist"},
        {path("folder"), true, "is a folder, not a file"},
        {path("fifo"), true, "is a FIFO, not a file"},
        {QStringLiteral("/dev/zero"), true, "is a device, not a file"},
        {path("socket"), true, nullptr},  // a socket cannot even be opened
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        // /dev/zero never ends, so a reader that went by size alone would report the bound here,
        // not a device.
        const RegularFileRead read = read_regular_file(c.path, 1 << 20);
        EXPECT_EQ(read.exists, c.exists);
        EXPECT_TRUE(read.data.isEmpty());
        EXPECT_FALSE(read.problem.isEmpty());
        // A null problem, as in the socket's row, asks only for some reason, whatever its words.
        if (c.problem) {
            EXPECT_EQ(read.problem, QString::fromUtf8(c.problem));
        }
    }
    ::close(sock);
}

}  // namespace
