#pragma once

#include <QFuture>
#include <deque>
#include <functional>

// Runs jobs side by side on the machine's cores and hands each one's end back on the calling
// thread in the order the jobs were given, with at most a few running or waiting at a time, so
// memory stays bounded by what those few hold. The threads are a pool of our own: Qt's global
// pool is the raster engine's, and a job queued there would hold up the drawing of a frame.
class OrderedPool
{
public:
    OrderedPool();
    // Waits for every job still running; their ends are not handed back.
    ~OrderedPool();
    OrderedPool(const OrderedPool &) = delete;
    OrderedPool &operator=(const OrderedPool &) = delete;

    // How many jobs may run at once.
    static int threads();

    // Starts `job` on a thread of the pool. `end` runs here once it and every job before it
    // have finished: at a later add() when the pool is full, or at finish().
    void add(std::function<void()> job, std::function<void()> end);
    // Waits for every job and runs the ends not yet run, in order.
    void finish();

private:
    void endOldest();

    struct Running
    {
        QFuture<void> done;
        std::function<void()> end;
    };
    std::deque<Running> m_running;
    const size_t m_most;
};
