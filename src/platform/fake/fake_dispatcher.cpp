/*
 * Holds background blocks in memory until a test runs them on its own thread. Serial blocks wait
 * in one queue per label and global blocks in a shared list; each is first in, first out.
 */
#include "platform/fake/fake_dispatcher.h"

void FakeSerialQueue::async(std::function<void()> block)
{
    m_blocks.push_back(std::move(block));
}

void FakeSerialQueue::sync(std::function<void()> block)
{
    ++m_syncCount;
    // Earlier blocks go first, as the order of a serial queue demands.
    runAll();
    block();
}

int FakeSerialQueue::runAll()
{
    int ran = 0;
    while (!m_blocks.empty()) {
        auto block = std::move(m_blocks.front());
        // Removed before it runs, since the block may queue more.
        m_blocks.pop_front();
        block();
        ++ran;
    }
    return ran;
}

SerialQueue &FakeDispatcher::serialQueue(const QString &label)
{
    return queue(label);
}

void FakeDispatcher::globalAsync(std::function<void()> block)
{
    m_global.push_back(std::move(block));
}

FakeSerialQueue &FakeDispatcher::queue(const QString &label)
{
    for (const auto &queue : m_queues) {
        if (queue->label() == label)
            return *queue;
    }
    // Held by pointer, so references handed out earlier survive the vector's growth.
    m_queues.push_back(std::make_unique<FakeSerialQueue>(label));
    return *m_queues.back();
}

int FakeDispatcher::runGlobal()
{
    int ran = 0;
    while (!m_global.empty()) {
        auto block = std::move(m_global.front());
        m_global.pop_front();
        block();
        ++ran;
    }
    return ran;
}

int FakeDispatcher::runAll()
{
    int total = 0;
    // Blocks may refill a queue already drained, so rounds repeat until one runs nothing.
    for (;;) {
        int ran = runGlobal();
        for (const auto &queue : m_queues)
            ran += queue->runAll();
        if (ran == 0)
            return total;
        total += ran;
    }
}
