#pragma once

#include <QObject>

// Sleep and wake of the machine. Signals arrive on the main thread; handlers of willSleep
// run before the machine is allowed to go to sleep.
class PowerEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the system runs in its power-saving mode now.
    virtual bool lowPowerMode() const = 0;

Q_SIGNALS:
    void willSleep();
    void didWake();
};
