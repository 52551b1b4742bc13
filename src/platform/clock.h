#pragma once

#include "platform/timestamp.h"

// Wall time and monotonic time. Production reads the system; tests run a virtual clock.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual Timestamp now() const = 0;
    // Seconds on a clock that never jumps.
    virtual double monotonic() const = 0;
};
