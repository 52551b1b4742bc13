/*
 * Checks how long a starting copy waits for the process named in its arguments: up to the time
 * limit while that runs, and hardly at all once it has ended or when none is named.
 */
#include "platform/linux/instance_lock.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

qint64 waitedMs(qint64 pid, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    InstanceLock::waitForPreviousCopy(
        {QStringLiteral("app"), InstanceLock::afterProcessArgument, QString::number(pid)}, timeoutMs);
    return timer.elapsed();
}

} // namespace

TEST(InstanceLockWait, WaitsForARunningCopyOnlyUpToTheBound)
{
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    // The sleep of 30 seconds far outlasts the limit of 100 ms, so only the limit can end this
    // wait.
    EXPECT_GE(waitedMs(running.processId(), 100), 100);
    running.kill();
    running.waitForFinished();
}

TEST(InstanceLockWait, AnEndedCopyIsNotWaitedFor)
{
    // Ended but not yet reaped by its parent: a zombie counts as ended.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // The child may still be exiting here, which the 1000 ms allow for; waiting out the full limit
    // would take 5000.
    EXPECT_LT(waitedMs(child, 5000), 1000);
    ::waitpid(child, nullptr, 0);
    EXPECT_LT(waitedMs(child, 5000), 1000);
    // No argument, or one that names no process: no wait.
    EXPECT_LT(waitedMs(0, 5000), 1000);
    QElapsedTimer timer;
    timer.start();
    InstanceLock::waitForPreviousCopy({QStringLiteral("app"), InstanceLock::afterProcessArgument}, 5000);
    EXPECT_LT(timer.elapsed(), 1000);
}
