#pragma once

#include <QString>
#include <functional>
#include <memory>

// Blocks submitted to one queue run one after another, off the main thread.
class SerialQueue
{
public:
    virtual ~SerialQueue() = default;
    virtual QString label() const = 0;
    virtual void async(std::function<void()> block) = 0;
    // Runs the block after every block queued before it and waits for it.
    // Must not be called from a block of the same queue.
    virtual void sync(std::function<void()> block) = 0;

    void drain()
    {
        sync([] { });
    }
};

// Serial queues by label, each made on first use and kept for the life of the dispatcher,
// and the shared worker pool.
class Dispatcher
{
public:
    virtual ~Dispatcher() = default;
    virtual SerialQueue &serialQueue(const QString &label) = 0;
    virtual void globalAsync(std::function<void()> block) = 0;
};
