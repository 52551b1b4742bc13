/*
 * Runs main-queue blocks on virtual time. Everything queued, timer steps included, becomes an
 * entry in one map sorted by deadline and sequence number, and runNext() takes the first entry and
 * moves the clock up to it. runPending() and advance() differ only in how far they let it go.
 */
#include "platform/fake/fake_main_queue.h"

struct FakeMainQueue::TimerState
{
    double interval = 0;
    double tolerance = 0;
    std::function<void()> block;
    bool valid = true;
};

class FakeMainQueue::Timer : public RepeatingTimer
{
public:
    explicit Timer(std::shared_ptr<TimerState> state) : m_state(std::move(state)) { }
    // Dropping the handle stops the timer; its queued step stays in the map and does nothing when
    // it comes due.
    ~Timer() override { invalidate(); }
    void invalidate() override { m_state->valid = false; }
    double interval() const override { return m_state->interval; }
    double tolerance() const override { return m_state->tolerance; }

private:
    std::shared_ptr<TimerState> m_state;
};

void FakeMainQueue::schedule(double deadline, std::function<void()> block)
{
    // The sequence number keeps keys distinct and ties in order: two blocks due at 5.0 get keys
    // such as (5.0, 7) and (5.0, 8).
    m_entries.emplace(Key{deadline, m_sequence++}, Entry{std::move(block)});
}

void FakeMainQueue::async(std::function<void()> block)
{
    schedule(m_clock.monotonic(), std::move(block));
}

void FakeMainQueue::asyncAfter(double seconds, WorkItemPtr item)
{
    // A negative delay counts as none, so no deadline lies before the present.
    schedule(m_clock.monotonic() + std::max(0.0, seconds), [item] { item->perform(); });
}

std::unique_ptr<RepeatingTimer> FakeMainQueue::scheduleRepeating(double interval, double tolerance,
                                                                 std::function<void()> block)
{
    auto state = std::make_shared<TimerState>();
    state->interval = interval;
    state->tolerance = tolerance;
    state->block = std::move(block);
    m_timers.push_back(state);

    // Each firing schedules the next one while the timer lives. The firing holds itself only
    // weakly: the queued step owns it, so it goes with the last step once the timer is gone.
    auto fire = std::make_shared<std::function<void()>>();
    std::weak_ptr<TimerState> weak = state;
    std::weak_ptr<std::function<void()>> self = fire;
    *fire = [this, weak, self] {
        const auto live = weak.lock();
        if (!live || !live->valid)
            return;
        // Queued before the block runs, so the block may destroy the timer: the next step then
        // finds it invalid and ends the chain. The lock succeeds because the step now running owns
        // the function.
        schedule(m_clock.monotonic() + live->interval, [next = self.lock()] { (*next)(); });
        live->block();
    };
    schedule(m_clock.monotonic() + interval, [fire] { (*fire)(); });
    return std::make_unique<Timer>(state);
}

bool FakeMainQueue::runNext(double limit)
{
    if (m_entries.empty() || m_entries.begin()->first.first > limit)
        return false;
    // Taken out of the map first, so the block stays alive while it runs and may queue others.
    auto node = m_entries.extract(m_entries.begin());
    const double deadline = node.key().first;
    // An overdue entry runs at the present time; the clock is never moved back.
    if (deadline > m_clock.monotonic())
        m_clock.advanceBy(deadline - m_clock.monotonic());
    node.mapped().block();
    return true;
}

int FakeMainQueue::runPending()
{
    int ran = 0;
    while (runNext(m_clock.monotonic()))
        ++ran;
    return ran;
}

void FakeMainQueue::advance(double seconds)
{
    // From 10, advance(5) has the target 15: a block due at 12 that queues another 2 seconds later
    // sees that one run at 14, and the clock ends at 15.
    const double target = m_clock.monotonic() + seconds;
    while (runNext(target)) { }
    if (target > m_clock.monotonic())
        m_clock.advanceBy(target - m_clock.monotonic());
}

int FakeMainQueue::pendingCount() const
{
    // Counts the waiting steps of stopped timers too, until their deadlines pass.
    return static_cast<int>(m_entries.size());
}

std::vector<double> FakeMainQueue::repeatingIntervals() const
{
    std::vector<double> intervals;
    for (const auto &weak : m_timers) {
        if (const auto state = weak.lock(); state && state->valid)
            intervals.push_back(state->interval);
    }
    return intervals;
}
