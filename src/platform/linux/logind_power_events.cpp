/*
 * Reports sleep and wake from logind over the system bus and asks the power profile daemon about
 * power saving. While awake it holds a delay inhibitor, a descriptor that makes logind wait;
 * prepareForSleep gives it up after willSleep and takes a new one on waking.
 */
#include "platform/linux/logind_power_events.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

LogindPowerEvents::LogindPowerEvents(const QDBusConnection &bus, QObject *parent)
    : PowerEvents(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(
        service, path, manager, QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    takeInhibitor();
}

void LogindPowerEvents::prepareForSleep(bool start)
{
    if (start) {
        // Directly connected handlers finish inside this call, while the descriptor still holds
        // the sleep back.
        Q_EMIT willSleep();
        // Closing the descriptor lets the sleep go ahead.
        m_inhibitor = QDBusUnixFileDescriptor();
    } else {
        // Taken before didWake, so that a sleep that follows at once is already delayed while the
        // handlers run.
        takeInhibitor();
        Q_EMIT didWake();
    }
}

bool LogindPowerEvents::lowPowerMode() const
{
    if (!m_bus.isConnected())
        return false;
    // The daemon's current name first, then the name older releases use.
    const std::pair<const char *, const char *> daemons[] = {
        {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
        {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
    };
    // The first valid answer decides. Each call blocks for at most 1000 ms, so two silent daemons
    // can cost about two seconds.
    for (const auto &[name, objectPath] : daemons) {
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(name), QLatin1String(objectPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QLatin1String(name) << QStringLiteral("ActiveProfile");
        const QDBusReply<QVariant> reply = m_bus.call(call, QDBus::Block, 1000);
        if (reply.isValid())
            return reply.value().toString() == QLatin1String("power-saver");
    }
    return false;
}

void LogindPowerEvents::takeInhibitor()
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Tavelko")
         << QStringLiteral("Recording the time of sleep") << QStringLiteral("delay");
    const QDBusReply<QDBusUnixFileDescriptor> reply = m_bus.call(call, QDBus::Block, 2000);
    // A failed call leaves an invalid descriptor, and holdsInhibitor then returns false; the sleep
    // signal still arrives, but nothing delays the sleep.
    m_inhibitor = reply.isValid() ? reply.value() : QDBusUnixFileDescriptor();
}
