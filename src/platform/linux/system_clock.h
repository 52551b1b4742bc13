/*
 * Gives the current time in UTC, and the seconds elapsed since the clock object was made.
 */
#pragma once

#include "platform/clock.h"

#include <QElapsedTimer>

class SystemClock : public Clock
{
public:
    SystemClock() { m_elapsed.start(); }
    Timestamp now() const override { return Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()); }
    double monotonic() const override { return static_cast<double>(m_elapsed.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer m_elapsed;
};
