/*
 * Checks against a live X server that the idle time grows while nobody types and falls after a key
 * press, by polling the reader until a condition holds or five seconds pass.
 */
#include "platform/linux/x11_idle_time.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Waits, up to a deadline, for the idle time to satisfy the condition; the last reading.
std::optional<double> waitForIdle(const X11IdleTime &idle, const std::function<bool(double)> &condition)
{
    QDeadlineTimer deadline(5000);
    std::optional<double> seconds = idle.secondsSinceLastInput();
    // An empty reading ends the loop at once. After a timeout the last reading is returned
    // although it fails the condition, so callers check the value again.
    while (seconds && !condition(*seconds) && !deadline.hasExpired()) {
        QTest::qWait(20);
        seconds = idle.secondsSinceLastInput();
    }
    return seconds;
}

} // namespace

TEST(X11IdleTime, GrowsWithoutInputAndDropsAfterAKey)
{
    const X11IdleTime idle;
    const std::optional<double> start = idle.secondsSinceLastInput();
    ASSERT_TRUE(start.has_value());
    const auto grown = waitForIdle(idle, [&](double seconds) { return seconds >= *start + 0.5; });
    ASSERT_TRUE(grown.has_value());
    // From a start of 2.0 s, for example, the wait ends at the first reading of 2.5 s or more.
    EXPECT_GE(*grown, *start + 0.5);

    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")}), 0);
    const auto dropped = waitForIdle(idle, [&](double seconds) { return seconds < *grown; });
    ASSERT_TRUE(dropped.has_value());
    EXPECT_LT(*dropped, *grown);
}
