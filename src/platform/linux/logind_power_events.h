#pragma once

#include "platform/power_events.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

// Sleep and wake from logind's PrepareForSleep signal. A delay inhibitor is held while awake
// so that sleep waits until the willSleep handlers have run. Without a bus nothing is sent.
class LogindPowerEvents : public PowerEvents
{
    Q_OBJECT
public:
    explicit LogindPowerEvents(
        const QDBusConnection &bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

    bool holdsInhibitor() const { return m_inhibitor.isValid(); }
    // The power-saver profile of power-profiles-daemon; off when the daemon is not there.
    bool lowPowerMode() const override;

private Q_SLOTS:
    void prepareForSleep(bool start);

private:
    void takeInhibitor();

    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_inhibitor;
};
