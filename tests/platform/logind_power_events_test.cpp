/*
 * Runs LogindPowerEvents against fakes of logind and the power profile daemon on a message bus
 * started for the test. The fakes answer from a second thread while the main thread builds the
 * object under test, sends sleep signals and spins the event loop until they arrive. The inhibitor
 * is followed through one whole cycle: taken at the start, held while willSleep is emitted,
 * released afterwards and taken again on waking. A last test covers a connection that does not
 * exist.
 */
#include "platform/linux/logind_power_events.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The part of logind the layer talks to: it hands out delay inhibitors and announces sleep.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    int inhibitCount = 0;
    QStringList lastInhibit;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(
        const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        // The main thread reads both fields after the call has been answered; a second call
        // overwrites lastInhibit but still adds to the count.
        ++inhibitCount;
        lastInhibit = {what, who, why, mode};
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        // QDBusUnixFileDescriptor keeps a duplicate of the descriptor, so both ends of the pipe
        // can be closed here and the reply still carries an open one.
        QDBusUnixFileDescriptor handed(fds[1]);
        ::close(fds[0]);
        ::close(fds[1]);
        return handed;
    }
};

// power-profiles-daemon under its older name.
class FakeProfiles : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)
public:
    QString profile = QStringLiteral("balanced");
    QString activeProfile() const { return profile; }
};

// A private message bus, so the test needs no system bus.
class PrivateBus
{
public:
    PrivateBus()
    {
        // The daemon prints its address as the first line of output, and that line is all the
        // constructor waits for. If the program is missing or silent for ten seconds, m_address
        // stays empty and isRunning() is false.
        m_daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt keeps named connections in a global list, so they are dropped by name, and before the
        // daemon goes away. The names must match those the test passes to connect().
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QDBusConnection connect(const QString &name) { return QDBusConnection::connectToBus(m_address, name); }
    bool isRunning() const { return !m_address.isEmpty(); }

private:
    QProcess m_daemon;
    QString m_address;
};

// Pass true for "about to sleep" and false for "awake again". The bus must be the connection that
// owns the logind name, so that the signal comes from the expected sender.
void announceSleep(QDBusConnection &bus, bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    signal << start;
    bus.send(signal);
}

} // namespace

TEST(LogindPowerEvents, SleepAndWakeFromPrepareForSleep)
{
    PrivateBus privateBus;
    ASSERT_TRUE(privateBus.isRunning());
    QDBusConnection logindBus = privateBus.connect(QStringLiteral("logind"));
    FakeProfiles profiles;
    // Answers from its own thread: the layer waits for the inhibitor on the main thread.
    QThread logindThread;
    FakeLogind logind;
    logind.moveToThread(&logindThread);
    profiles.moveToThread(&logindThread);
    logindThread.start();
    // Runs on an early return from a failed ASSERT too: destroying a QThread that is still running
    // would abort the whole test program.
    const auto stop = qScopeGuard([&] {
        logindThread.quit();
        logindThread.wait();
    });
    ASSERT_TRUE(logindBus.registerObject(
        QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(logindBus.registerService(QStringLiteral("org.freedesktop.login1")));

    // Built only after the fake logind is registered, since the first inhibitor is expected
    // without any further call.
    LogindPowerEvents power(privateBus.connect(QStringLiteral("client")));
    // Without the profile daemon the power-saving mode is off.
    EXPECT_FALSE(power.lowPowerMode());
    ASSERT_TRUE(logindBus.registerObject(
        QStringLiteral("/net/hadess/PowerProfiles"), &profiles, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(logindBus.registerService(QStringLiteral("net.hadess.PowerProfiles")));
    EXPECT_FALSE(power.lowPowerMode());
    profiles.profile = QStringLiteral("power-saver");
    EXPECT_TRUE(power.lowPowerMode());
    EXPECT_TRUE(power.holdsInhibitor());
    EXPECT_EQ(logind.lastInhibit.first(), QStringLiteral("sleep"));
    EXPECT_EQ(logind.lastInhibit.last(), QStringLiteral("delay"));

    QSignalSpy sleeps(&power, &PowerEvents::willSleep);
    QSignalSpy wakes(&power, &PowerEvents::didWake);
    bool heldDuringSleep = false;
    // The state has to be sampled inside the signal: once qWaitFor returns, the inhibitor is
    // already expected to be released.
    QObject::connect(&power, &PowerEvents::willSleep, [&] { heldDuringSleep = power.holdsInhibitor(); });

    announceSleep(logindBus, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sleeps.count() == 1; }, 5000));
    EXPECT_TRUE(heldDuringSleep);
    EXPECT_FALSE(power.holdsInhibitor());
    EXPECT_EQ(wakes.count(), 0);

    announceSleep(logindBus, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes.count() == 1; }, 5000));
    EXPECT_TRUE(power.holdsInhibitor());
    // One call for the initial inhibitor and one for the new one after waking.
    EXPECT_EQ(logind.inhibitCount, 2);
}

TEST(LogindPowerEvents, NoBusMeansNoEvents)
{
    // Nothing was ever connected under this name, so Qt hands back a connection that is not open.
    LogindPowerEvents power(QDBusConnection(QStringLiteral("no such bus")));
    EXPECT_FALSE(power.holdsInhibitor());
    EXPECT_FALSE(power.lowPowerMode());
}

#include "logind_power_events_test.moc"
