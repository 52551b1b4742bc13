#pragma once

#include "platform/clock.h"

// A clock that moves only when a test (through FakeMainQueue) moves it.
class FakeClock : public Clock
{
public:
    explicit FakeClock(Timestamp start = Timestamp{800000000.0}) : m_wallStart(start) { }

    // Wall time is derived from the elapsed time, so sums of short steps do not drift.
    Timestamp now() const override { return m_wallStart.adding(m_elapsed); }
    double monotonic() const override { return m_elapsed; }

    // Moves both clocks forward; wall time alone can also jump (setWallTime).
    void advanceBy(double seconds) { m_elapsed += seconds; }
    void setWallTime(Timestamp now) { m_wallStart = now.adding(-m_elapsed); }

private:
    Timestamp m_wallStart;
    double m_elapsed = 0;
};
