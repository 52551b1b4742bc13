/*
 * Checks the fake clock, main queue and serial queues that other tests lean on. Delayed work runs
 * only while the test advances the time, in order of deadline, and serial queues hold their work
 * until something drains them.
 */
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

TEST(FakeMainQueue, DelayedItemRunsOnlyOnceItsDeadlinePasses)
{
    FakePlatform fake;
    int runs = 0;
    fake.mainQueue->asyncAfter(0.3, [&runs] { ++runs; });
    fake.advance(0.299);
    EXPECT_EQ(runs, 0);
    fake.advance(0.001);
    EXPECT_EQ(runs, 1);
    fake.advance(10);
    EXPECT_EQ(runs, 1);
}

TEST(FakeMainQueue, CancelledItemNeverRuns)
{
    FakePlatform fake;
    bool ran = false;
    const WorkItemPtr item = fake.mainQueue->asyncAfter(0.4, [&ran] { ran = true; });
    fake.advance(0.2);
    item->cancel();
    fake.advance(1);
    EXPECT_FALSE(ran);
}

TEST(FakeMainQueue, ItemsRunInDeadlineOrderAndSeeTheClockAtTheirDeadline)
{
    FakePlatform fake;
    const double start = fake.clock->monotonic();
    std::vector<std::pair<int, double>> seen;
    // The tag is captured by value because the parameter is gone by the time the item runs.
    const auto record = [&](int tag) { return [&, tag] { seen.emplace_back(tag, fake.clock->monotonic() - start); }; };
    // Queued latest first, so only sorting by deadline can give 1, 2, 3.
    fake.mainQueue->asyncAfter(0.8, record(3));
    fake.mainQueue->asyncAfter(0.08, record(2));
    fake.mainQueue->async(record(1));
    fake.advance(1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, 1);
    EXPECT_DOUBLE_EQ(seen[0].second, 0);
    EXPECT_EQ(seen[1].first, 2);
    EXPECT_DOUBLE_EQ(seen[1].second, 0.08);
    EXPECT_EQ(seen[2].first, 3);
    EXPECT_DOUBLE_EQ(seen[2].second, 0.8);
}

TEST(FakeMainQueue, RepeatingTimerFiresEachIntervalUntilDestroyed)
{
    FakePlatform fake;
    int fired = 0;
    auto timer = fake.mainQueue->scheduleRepeating(0.4, 0.1, [&fired] { ++fired; });
    // Firings at 0.4, 0.8 and 1.2 fit into 1.3; the next would come at 1.6.
    fake.advance(1.3);
    EXPECT_EQ(fired, 3);
    timer.reset();
    fake.advance(5);
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(fake.fakeMainQueue.repeatingIntervals().empty());
}

TEST(FakeDispatcher, SyncDrainsEverythingQueuedBefore)
{
    FakePlatform fake;
    QStringList order;
    SerialQueue &queue = fake.dispatcher->serialQueue(QStringLiteral("q"));
    queue.async([&] { order << QStringLiteral("a"); });
    queue.async([&] { order << QStringLiteral("b"); });
    EXPECT_TRUE(order.isEmpty());
    // Runs the two waiting items first, then its own, before returning.
    queue.sync([&] { order << QStringLiteral("sync"); });
    EXPECT_EQ(order, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("sync")}));
    // The same name gives the same queue, so tests can reach one that other code uses.
    EXPECT_EQ(&queue, &fake.dispatcher->serialQueue(QStringLiteral("q")));
}
