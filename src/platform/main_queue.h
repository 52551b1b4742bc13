#pragma once

#include <atomic>
#include <functional>
#include <memory>

// A block scheduled for later that its owner can cancel before it runs.
class WorkItem
{
public:
    explicit WorkItem(std::function<void()> block) : m_block(std::move(block)) { }

    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    void perform()
    {
        if (!m_cancelled && m_block)
            m_block();
    }

private:
    std::function<void()> m_block;
    std::atomic<bool> m_cancelled = false;
};
using WorkItemPtr = std::shared_ptr<WorkItem>;

// A timer that fires on the main queue until it is invalidated or destroyed.
class RepeatingTimer
{
public:
    virtual ~RepeatingTimer() = default;
    virtual void invalidate() = 0;
    virtual double interval() const = 0;
    virtual double tolerance() const = 0;
};

// The main thread's queue. async may be called from any thread; the block runs on the main thread.
class MainQueue
{
public:
    virtual ~MainQueue() = default;
    virtual void async(std::function<void()> block) = 0;
    virtual void asyncAfter(double seconds, WorkItemPtr item) = 0;
    virtual std::unique_ptr<RepeatingTimer> scheduleRepeating(double interval, double tolerance,
                                                              std::function<void()> block)
        = 0;

    WorkItemPtr asyncAfter(double seconds, std::function<void()> block)
    {
        auto item = std::make_shared<WorkItem>(std::move(block));
        asyncAfter(seconds, item);
        return item;
    }
};
