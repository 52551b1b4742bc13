/*
 * Checks two promises of the dispatcher: a serial queue runs its blocks in order away from the
 * caller, and blocks on the global queue leave Qt's own thread pool free.
 */
#include "platform/linux/thread_dispatcher.h"

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

TEST(ThreadDispatcher, SerialQueueRunsOffTheCallingThreadInOrder)
{
    ThreadDispatcher dispatcher;
    SerialQueue &queue = dispatcher.serialQueue(QStringLiteral("test.serial"));
    // Needs no lock: the queue runs one block at a time, and this thread reads the vector only
    // after drain().
    std::vector<int> order;
    std::atomic<bool> offThread = true;
    QThread *caller = QThread::currentThread();
    for (int i = 0; i < 100; ++i) {
        queue.async([&, i] {
            offThread = offThread && QThread::currentThread() != caller;
            order.push_back(i);
        });
    }
    queue.drain();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_TRUE(offThread);
}

// Qt's raster engine splits large fills over its global pool and waits for the parts: blocks
// of ours that fill every worker would hold up painting until they end.
TEST(ThreadDispatcher, BusyWorkersLeaveQtsOwnPoolFree)
{
    ThreadDispatcher dispatcher;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // At least one block for each core, and each waits until release is set, so the workers stay
    // occupied while Qt's pool is tried.
    const int workers = std::max(2, QThread::idealThreadCount());
    for (int i = 0; i < workers; ++i) {
        dispatcher.globalAsync([&] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
        });
    }
    std::promise<void> ran;
    std::future<void> done = ran.get_future();
    QThreadPool::globalInstance()->start([&] { ran.set_value(); });
    const bool ranWhileBusy = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // Even after a timeout the pool's task must finish first, since it still refers to the local
    // promise.
    done.wait();
    EXPECT_TRUE(ranWhileBusy);
}
