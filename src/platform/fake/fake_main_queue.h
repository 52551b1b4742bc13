#pragma once

#include "platform/fake/fake_clock.h"
#include "platform/main_queue.h"

#include <map>
#include <memory>

// The main queue on a virtual clock: nothing runs until the test advances time or
// runs what is due. Blocks run in deadline order, ties in the order they were queued.
class FakeMainQueue : public MainQueue
{
public:
    explicit FakeMainQueue(FakeClock &clock) : m_clock(clock) { }

    void async(std::function<void()> block) override;
    void asyncAfter(double seconds, WorkItemPtr item) override;
    std::unique_ptr<RepeatingTimer> scheduleRepeating(double interval, double tolerance,
                                                      std::function<void()> block) override;

    // Runs everything due now, including blocks those blocks queue for now.
    int runPending();
    // Moves the clock forward, running each block at its deadline.
    void advance(double seconds);
    int pendingCount() const;
    // The number of live repeating timers, and the interval of each.
    std::vector<double> repeatingIntervals() const;

private:
    struct Entry
    {
        std::function<void()> block;
    };
    using Key = std::pair<double, quint64>; // deadline on the monotonic clock, sequence

    void schedule(double deadline, std::function<void()> block);
    bool runNext(double limit);

    struct TimerState;
    class Timer;

    FakeClock &m_clock;
    std::map<Key, Entry> m_entries;
    quint64 m_sequence = 0;
    std::vector<std::weak_ptr<TimerState>> m_timers;
};
