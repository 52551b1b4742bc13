/*
 * Checks that the private runtime folder, the instance lock and the hand-off socket hold up when
 * XDG_RUNTIME_DIR is missing. The fixture points the temporary and cache variables at scratch
 * folders; tests then plant links, sockets or loose permissions where the code will look and check
 * that nothing is written or sent through them. The last test runs a real hand-off between two
 * threads over a very long socket path. Environment variables are shared by the whole process, so
 * each change is undone when its guard object ends.
 */
#include "platform/fake/fake_platform.h"
#include "platform/linux/hand_off.h"
#include "platform/linux/instance_lock.h"
#include "platform/paths.h"
#include "platform/workspace.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Sets or unsets one variable for as long as it lives.
class Variable
{
public:
    // An unset variable is remembered as nullopt, apart from one set to an empty value, so that
    // the destructor can restore either state exactly.
    Variable(const char *name, const std::optional<QByteArray> &value)
        : m_name(name)
        , m_previous(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~Variable() { set(m_previous); }

private:
    void set(const std::optional<QByteArray> &value) const
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char *m_name;
    std::optional<QByteArray> m_previous;
};

// The order of the members matters. The folders come first because the variables below read their
// paths, and destruction in reverse restores the environment before the folders are removed.
class RuntimeFolderTest : public ::testing::Test
{
protected:
    QString shared(const QString &name) const { return m_shared.filePath(name); }
    QString victim() const { return m_victims.filePath(QStringLiteral("victim")); }

    QTemporaryDir m_shared;
    QTemporaryDir m_cache;
    QTemporaryDir m_victims;
    const Variable m_tmp {"TMPDIR", m_shared.path().toUtf8()};
    const Variable m_caches {"XDG_CACHE_HOME", m_cache.path().toUtf8()};
    const Variable m_runtime {"XDG_RUNTIME_DIR", std::nullopt};
};

} // namespace

TEST_F(RuntimeFolderTest, WithoutXdgRuntimeDirNothingGoesToTheSharedTemporaryFolder)
{
    // What another user can leave in the shared folder: Qt's own fallback name taken, a link at
    // the lock's name and a listening socket at the hand-off's name.
    ASSERT_TRUE(
        TestSupport::writeFile(shared(QStringLiteral("runtime-%1").arg(qEnvironmentVariable("USER"))), "x"));
    ASSERT_TRUE(TestSupport::writeFile(victim(), "theirs"));
    const QString prefix = shared(OwnBundle::identifier);
    ASSERT_TRUE(QFile::link(victim(), prefix + QStringLiteral(".lock")));
    QLocalServer planted;
    ASSERT_TRUE(planted.listen(prefix + QStringLiteral(".open")));

    const QString runtime = Paths::runtime();
    EXPECT_EQ(runtime, Paths::userTemporary() + QStringLiteral("/runtime"));
    const QFileInfo folder(runtime);
    EXPECT_TRUE(folder.isDir() && !folder.isSymLink());
    EXPECT_EQ(folder.ownerId(), ::geteuid());
    // The mask keeps Qt's owner, group and other bits and leaves out the separate "user" bits.
    // Equality with the three owner flags therefore means that group and others have no access at
    // all.
    EXPECT_EQ(folder.permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    InstanceLock lock(InstanceLock::standardPath());
    EXPECT_TRUE(lock.tryAcquire());
    EXPECT_TRUE(InstanceLock::standardPath().startsWith(runtime + QLatin1Char('/')));
    // The lock was taken elsewhere, so the file behind the planted link keeps its content.
    EXPECT_EQ(TestSupport::readFile(victim()), "theirs");

    // Nobody listens in this user's folder, so the paths reach no one.
    EXPECT_FALSE(HandOffServer::send({{QStringLiteral("/home/someone/secret.dorel")}, {}}, 500));
    // Gives the planted server a chance to notice a connection; without it the next check could
    // pass merely because no event had been handled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(planted.hasPendingConnections());
}

TEST_F(RuntimeFolderTest, ALinkAtTheLockIsNeverFollowed)
{
    ASSERT_TRUE(TestSupport::writeFile(victim(), "theirs"));
    const QString path = shared(QStringLiteral("lock"));
    ASSERT_TRUE(QFile::link(victim(), path));
    InstanceLock lock(path);
    // Here the link sits at the very path given, so the lock has to fail instead of opening the
    // target.
    EXPECT_FALSE(lock.tryAcquire());
    EXPECT_EQ(TestSupport::readFile(victim()), "theirs");
}

TEST_F(RuntimeFolderTest, ALinkOrAForeignModeInOurPlaceIsReplaced)
{
    // The user's temporary folder as a link to another folder, then the runtime folder as one.
    const QString temporary = m_cache.filePath(OwnBundle::identifier + QStringLiteral("/tmp"));
    // Creates just the parent, leaving the last part of the path free for the link.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(temporary).absolutePath()));
    ASSERT_TRUE(QFile::link(m_victims.path(), temporary));
    // QTemporaryDir makes its folder private, so it is opened to others first. Otherwise a change
    // of permissions that went through the link would leave no trace to compare.
    QFile::setPermissions(m_victims.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const QFile::Permissions before = QFileInfo(m_victims.path()).permissions();
    EXPECT_EQ(Paths::userTemporary(), temporary);
    EXPECT_FALSE(QFileInfo(temporary).isSymLink());
    EXPECT_EQ(QFileInfo(m_victims.path()).permissions(), before);

    ASSERT_TRUE(QFile::link(m_victims.path(), temporary + QStringLiteral("/runtime")));
    const QString runtime = Paths::runtime();
    EXPECT_EQ(runtime, temporary + QStringLiteral("/runtime"));
    EXPECT_FALSE(QFileInfo(runtime).isSymLink());

    // A folder of ours left open to others is closed again.
    QFile::setPermissions(
        runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // Called for its effect alone: each call checks the folder again and repairs its permissions.
    Paths::runtime();
    EXPECT_EQ(
        QFileInfo(runtime).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Without XDG_RUNTIME_DIR the socket lies deep in the cache folder, past the 107 bytes a socket's
// name may have: a second start still hands its files over.
TEST_F(RuntimeFolderTest, ASocketPathLongerThanASocketNameStillHandsOver)
{
    FakePlatform fake;
    const QString deep = m_cache.filePath(
        QStringLiteral("a-cache-folder-of-a-user-with-a-long-name/") + QString(40, QLatin1Char('c')));
    ASSERT_TRUE(QDir().mkpath(deep));
    // Overrides the fixture's value for this test and puts it back at the end, before the fixture
    // restores the original.
    const Variable caches {"XDG_CACHE_HOME", deep.toUtf8()};
    const QString socket = HandOffServer::socketPath();
    // Guards the premise: with a shorter path the test would pass without trying the long case.
    ASSERT_GT(QFile::encodeName(socket).size(), 107) << socket.toStdString();
    const QString canvas = m_victims.filePath(QStringLiteral("Board.dorel"));
    ASSERT_TRUE(TestSupport::writeFile(canvas, "canvas"));

    QList<HandOffRequest> handled;
    {
        HandOffServer server(
            QStringLiteral("dorel"), [&](const HandOffRequest &request) { handled.append(request); });
        ASSERT_TRUE(server.isListening());
        EXPECT_TRUE(QFileInfo(socket).exists());
        // send() waits for the server, which lives on this thread and needs its event loop.
        // Sending from here would block the very loop that has to answer, hence the second thread
        // and the processEvents loop below.
        auto sent = std::async(std::launch::async, [] {
            return HandOffServer::send(HandOffRequest {{}, QStringLiteral("settings")}, 5000);
        });
        const QDeadlineTimer deadline(5000);
        while (sent.wait_for(std::chrono::seconds(0)) != std::future_status::ready && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Checked before get(), which would otherwise block with nobody serving events.
        ASSERT_EQ(sent.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        EXPECT_TRUE(sent.get());
        // The request is passed on through the main queue, which the fake runs only on demand, so
        // handled is compared after this call.
        fake.fakeMainQueue.runPending();
        EXPECT_EQ(handled, (QList<HandOffRequest> {{{}, QStringLiteral("settings")}}));
    }
    // The server takes its socket along.
    EXPECT_FALSE(QFileInfo::exists(socket));
    // With the server gone, send() has to report failure so the caller knows its file was not
    // taken.
    EXPECT_FALSE(HandOffServer::send(HandOffRequest {{canvas}, {}}, 200));
}
