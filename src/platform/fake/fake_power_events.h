#pragma once

#include "platform/power_events.h"

// Sleep and wake fired by the test.
class FakePowerEvents : public PowerEvents
{
public:
    bool lowPower = false;

    bool lowPowerMode() const override { return lowPower; }
    void fireSleep() { Q_EMIT willSleep(); }
    void fireWake() { Q_EMIT didWake(); }
};
