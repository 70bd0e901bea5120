// One console per settings folder: the second lock on a file says who holds
// it, and the lock goes with its holder.
#include "platform/console_lock/console_lock.h"
#include "tests/support/test_home.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

class ConsoleLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "console_lock_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QString path() const { return home.settingsFolder() + "orvex.lock"; }

    std::unique_ptr<QCoreApplication> app;
    ScopedHome home;
};

TEST_F(ConsoleLockTest, SecondLockNamesTheHolderAndTheLockGoesWithIt)
{
    auto first = std::make_unique<ConsoleLock>(path());
    ASSERT_EQ(first->state(), ConsoleLock::State::Held) << first->problem().toStdString();
    const ConsoleLock second(path());
    EXPECT_EQ(second.state(), ConsoleLock::State::HeldElsewhere);
    EXPECT_EQ(second.holder_pid(), ::getpid());
    EXPECT_EQ(second.holder_program(), "console_lock_test");
    first.reset();
    const ConsoleLock third(path());
    EXPECT_EQ(third.state(), ConsoleLock::State::Held);
}

// A file left by a console that ended (its words still in it) is no lock.
TEST_F(ConsoleLockTest, FileLeftByAnEndedConsoleIsTaken)
{
    QFile left(path());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("4242\norvex\n");
    left.close();
    const ConsoleLock lock(path());
    EXPECT_EQ(lock.state(), ConsoleLock::State::Held);
    EXPECT_EQ(lock.holder_pid(), ::getpid());
}

TEST_F(ConsoleLockTest, FolderThatCannotHoldTheFileSaysWhy)
{
    const ConsoleLock lock(home.path() + "/no such folder/orvex.lock");
    EXPECT_EQ(lock.state(), ConsoleLock::State::Unavailable);
    EXPECT_FALSE(lock.problem().isEmpty());
}

}  // namespace
