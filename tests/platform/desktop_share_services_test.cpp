#include "platform/linux/desktop_share_services.h"
#include "test_support.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Q_CLASSINFO gives the exported slot the interface name callers use; without it Qt would derive
// one from the class.
class TestFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId)
        shown = uris;
    }
};

class TestOpenUri : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")
public:
    QByteArray contents;
    QVariantMap options;

public Q_SLOTS:
    void OpenFile(const QString &parentWindow, const QDBusUnixFileDescriptor &fd, const QVariantMap &given)
    {
        Q_UNUSED(parentWindow)
        QFile file;
        // The D-Bus wrapper closes its own descriptor, so the file gets a duplicate, which
        // AutoCloseHandle closes with it.
        if (file.open(::dup(fd.fileDescriptor()), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            contents = file.readAll();
        // Set after the contents, so a test that waits for the options finds the contents already
        // read.
        options = given;
    }
};

// A session bus of the test's own, with only the services the test registers.
class PrivateBus
{
public:
    PrivateBus()
    {
        // Staying in the foreground keeps the daemon a direct child, which the destructor can
        // stop. It prints its address on standard output once it is listening.
        m_daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                QStringLiteral("--address=unix:dir=") + m_dir.path()});
        if (m_daemon.waitForStarted(5000) && QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 5000))
            address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
    // Qt keeps connections under their names across the process, so each name opened here needs a
    // matching disconnectFromBus.
    QDBusConnection connect(const QString &name) const
    {
        return QDBusConnection::connectToBus(address, name);
    }

    // Stays empty if the daemon did not start or print in time; the tests that use the bus assert
    // this first.
    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

class DesktopShareServicesTest : public ::testing::Test
{
protected:
    DesktopShareServicesTest()
        : share(bus.connect(QStringLiteral("share-client")), [this](const QUrl &url) { opened.append(url); })
    {
    }
    // Runs before the members are destroyed, while the daemon is still up. Dropping the names lets
    // the next test connect to its own daemon instead of getting this one's old connection.
    ~DesktopShareServicesTest() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("share-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("share-service"));
    }

    // The order of these members counts: share is built from bus and its callback writes to
    // opened, so both must be constructed before it and outlive it.
    PrivateBus bus;
    QList<QUrl> opened;
    DesktopShareServices share;
    QTemporaryDir dir;
};

TEST_F(DesktopShareServicesTest, TheFileManagerShowsTheFileOrTheFolderOpens)
{
    ASSERT_FALSE(bus.address.isEmpty());
    const QString path = dir.filePath(QStringLiteral("My Trip.dorel"));
    ASSERT_TRUE(TestSupport::writeFile(path, "canvas"));
    QDBusConnection service = bus.connect(QStringLiteral("share-service"));
    TestFileManager manager;
    ASSERT_TRUE(service.registerObject(
        QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    // The name is claimed after the object is in place, so a caller that sees the service also
    // finds its object.
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    share.showInFileManager(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, 5000));
    // The URI is sent encoded, so the space in "My Trip.dorel" travels as %20.
    EXPECT_EQ(manager.shown, QStringList {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(opened.isEmpty());

    // With the name gone, the fallback opens the containing folder, not the file itself.
    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    share.showInFileManager(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QList<QUrl> {QUrl::fromLocalFile(dir.path())});
}

TEST_F(DesktopShareServicesTest, OpenWithAsksThePortalOrOpensTheFile)
{
    ASSERT_FALSE(bus.address.isEmpty());
    const QString path = dir.filePath(QStringLiteral("Image.png"));
    ASSERT_TRUE(TestSupport::writeFile(path, "picture bytes"));

    // No portal is registered yet, so the file is opened directly.
    share.openWith(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QList<QUrl> {QUrl::fromLocalFile(path)});

    // Emptied so that the last check proves the fallback stayed unused once the portal answered.
    opened.clear();
    QDBusConnection service = bus.connect(QStringLiteral("share-service"));
    TestOpenUri portal;
    ASSERT_TRUE(service.registerObject(
        QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    share.openWith(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal.options.isEmpty(); }, 5000));
    EXPECT_EQ(portal.contents, QByteArray("picture bytes"));
    EXPECT_EQ(portal.options.value(QStringLiteral("ask")), QVariant(true));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DesktopShareServicesTest, MailGetsItsArgumentsWithoutAShell)
{
    const QString stub = dir.filePath(QStringLiteral("xdg-email"));
    const QString record = dir.filePath(QStringLiteral("arguments"));
    // The stub ends each argument with a zero byte, which no argument can contain, so spaces and
    // quotes stay unambiguous. Renaming the finished file makes its existence mean that it is
    // complete.
    ASSERT_TRUE(TestSupport::writeFile(stub,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$STUB_RECORD.part\"\n"
        "mv \"$STUB_RECORD.part\" \"$STUB_RECORD\"\n"));
    ASSERT_TRUE(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // The stub's folder goes in front so it is found before any installed xdg-email; the rest of
    // PATH stays for mv and the like.
    qputenv("PATH", dir.path().toUtf8() + ':' + path);
    qputenv("STUB_RECORD", record.toUtf8());

    struct Case
    {
        const char *name;
        std::function<void()> call;
        QByteArrayList arguments;
    };
    const QString file = dir.filePath(QStringLiteral("My Trip.dorel"));
    const QString text = QStringLiteral("-n $(touch pwned); \"quoted\" words");
    const Case cases[] = {
        {"a file", [&] { share.emailFile(file); }, {"--attach", file.toUtf8()}},
        {"a text starting with a dash", [&] { share.emailText(text); }, {"--body", text.toUtf8()}},
    };
    for (const Case &c : cases) {
        // A record left by the previous case would end the wait at once.
        QFile::remove(record);
        c.call();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 5000)) << c.name;
        QByteArrayList arguments = TestSupport::readFile(record).split('\0');
        // Every argument ends in a zero byte, so two arguments split into three parts, the last
        // one empty.
        arguments.removeLast();
        EXPECT_EQ(arguments, c.arguments) << c.name;
    }
    // A shell would have run the touch inside the text and left this file in the working
    // directory.
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    qputenv("PATH", path);
    qunsetenv("STUB_RECORD");
}

} // namespace

#include "desktop_share_services_test.moc"
