/*
 * Runs blocks either in order on a labelled serial queue, each queue with its own worker thread,
 * or in no fixed order on a thread pool. A queue is made at the first use of its label and lives
 * as long as the dispatcher. The destructor waits for the pool first; then the queues go, each
 * finishing the blocks it still holds.
 */
#include "platform/linux/thread_dispatcher.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace {

// One worker thread per queue, started with the queue and joined when it goes.
class ThreadSerialQueue : public SerialQueue
{
public:
    explicit ThreadSerialQueue(QString label)
        : m_label(std::move(label))
        , m_thread([this] { run(); })
    {
    }
    ~ThreadSerialQueue() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    QString label() const override { return m_label; }

    void async(std::function<void()> block) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_blocks.push_back(std::move(block));
        }
        m_wake.notify_one();
    }

    // Must not be called from a block of this same queue: the worker would wait for itself.
    void sync(std::function<void()> block) override
    {
        std::promise<void> done;
        async([&] {
            block();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> block;
            {
                std::unique_lock lock(m_mutex);
                // m_stopping only ends the wait; the thread returns once no block is left, so
                // blocks queued before destruction still run.
                m_wake.wait(lock, [this] { return m_stopping || !m_blocks.empty(); });
                if (m_blocks.empty())
                    return;
                block = std::move(m_blocks.front());
                m_blocks.pop_front();
            }
            // Runs without the lock, so a block can add another one to this queue.
            block();
        }
    }

    const QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_blocks;
    bool m_stopping = false;
    // Declared last: the thread starts in the constructor and uses the members above at once.
    std::thread m_thread;
};

} // namespace

ThreadDispatcher::ThreadDispatcher()
{
    m_pool.setObjectName(QStringLiteral("ThreadDispatcher"));
}

ThreadDispatcher::~ThreadDispatcher()
{
    waitForDone();
}

void ThreadDispatcher::waitForDone()
{
    m_pool.waitForDone();
}

SerialQueue &ThreadDispatcher::serialQueue(const QString &label)
{
    std::lock_guard lock(m_mutex);
    auto &queue = m_queues[label];
    if (!queue)
        queue = std::make_unique<ThreadSerialQueue>(label);
    return *queue;
}

void ThreadDispatcher::globalAsync(std::function<void()> block)
{
    m_pool.start(std::move(block));
}
