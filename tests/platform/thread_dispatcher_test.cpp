#include "platform/linux/thread_dispatcher.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

TEST(ThreadDispatcher, SerialQueueRunsOffTheCallingThreadInOrder)
{
    ThreadDispatcher dispatcher;
    SerialQueue &queue = dispatcher.serialQueue(QStringLiteral("test.serial"));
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
