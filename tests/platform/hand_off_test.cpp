/*
 * Exercises a server on a local socket that takes files to open or a command from another start of
 * the program and passes them to a handler. The fixture owns a fake platform, a socket path in a
 * temporary folder and a server made on first use, whose handler appends to a list. Requests come
 * from the real sender on a second thread or from a raw client that writes its own bytes. The
 * server works on the test's thread, so a test has to run the event loop for connections and
 * answers, and move the fake clock for timeouts and retries.
 */
#include "platform/fake/fake_platform.h"
#include "platform/linux/hand_off.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString extension = QStringLiteral("dorel");

// Runs the event loop until the condition holds; false when five seconds pass first.
bool eventually(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Returns early when nothing is pending, so the loop polls the condition. The 20 ms only
        // limit how long one turn may keep handling events.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A raw client, as a misbehaving local program would connect: nothing is sent for it.
class RawClient
{
public:
    explicit RawClient(const QString &path)
    {
        // The zeroed address also ends the copied path with a null byte, so the path must be
        // shorter than sun_path.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        std::copy(name.begin(), name.end(), address.sun_path);
        // Non-blocking, so that connect fails at once when the listen queue is full instead of
        // hanging the thread that also runs the server, and a read with nothing to fetch returns
        // immediately.
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_connected; }
    void send(const QByteArray &bytes)
    {
        EXPECT_EQ(::write(m_fd, bytes.constData(), bytes.size()), bytes.size());
    }
    // What has come back; closed once the server hung up.
    QByteArray received() const { return m_received; }
    bool closed() const { return m_closed; }
    // Does a single read, so callers repeat it while running the event loop. A length of zero
    // means the server hung up; a negative one, as when nothing has arrived yet, changes nothing.
    void poll()
    {
        char buffer[64];
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length > 0)
            m_received.append(buffer, length);
        else if (length == 0)
            m_closed = true;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
    QByteArray m_received;
};

class HandOffTest : public ::testing::Test
{
protected:
    // The file has to exist, because paths to missing files are dropped when a request is read.
    HandOffTest() { TestSupport::writeFile(canvasFile, "canvas"); }

    // Starts listening on the first call. After m_server is reset, another call would make a new
    // server on the same socket.
    HandOffServer &server()
    {
        if (!m_server) {
            m_server = std::make_unique<HandOffServer>(
                extension, [this](const HandOffRequest &request) { handled.append(request); }, socket);
        }
        return *m_server;
    }
    // Sends from another thread, as a second start would, while this one serves.
    bool sendWhileServing(const HandOffRequest &request)
    {
        // The sender waits for an answer that only this thread can give, so calling it here
        // directly would leave the server no chance to run.
        auto sent
            = std::async(std::launch::async, [&] { return HandOffServer::send(request, 5000, socket); });
        EXPECT_TRUE(
            eventually([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        // Runs what is still waiting on the fake main queue, so that handled is up to date when
        // the caller looks at it.
        fake.fakeMainQueue.runPending();
        return sent.get();
    }

    FakePlatform fake;
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("s"));
    const QString canvasFile = dir.filePath(QStringLiteral("Board.dorel"));
    QList<HandOffRequest> handled;
    // Declared last and so destroyed first, while the list its handler appends to, the socket's
    // folder and the fake platform still exist.
    std::unique_ptr<HandOffServer> m_server;
};

} // namespace

TEST(HandOffRequest, ReadsPathsAndCommands)
{
    QTemporaryDir dir;
    // The upper-case suffix must match the lower-case extension.
    const QString board = dir.filePath(QStringLiteral("Board.DOREL"));
    TestSupport::writeFile(board, "canvas");
    TestSupport::writeFile(dir.filePath(QStringLiteral("notes.txt")), "text");
    // A folder with the right suffix, to show that the name alone is not enough.
    QDir().mkpath(dir.filePath(QStringLiteral("folder.dorel")));
    struct Case
    {
        QByteArray json;
        std::optional<HandOffRequest> request;
    };
    // An array is read as paths and an object as a command. Unfit paths are dropped one by one, so
    // of the five in the third case only board stays, while text that leaves neither path nor
    // command, or is cut short, gives no request at all.
    const Case cases[] = {
        {HandOffRequest {{board}, {}}.toJson(), HandOffRequest {{board}, {}}},
        {HandOffRequest {{}, QStringLiteral("settings")}.toJson(),
            HandOffRequest {{}, QStringLiteral("settings")}},
        // Only existing canvas files, named by absolute paths, are kept.
        {QJsonDocument(QJsonArray {dir.filePath(QStringLiteral("notes.txt")), QStringLiteral("Board.dorel"),
                           dir.filePath(QStringLiteral("folder.dorel")),
                           dir.filePath(QStringLiteral("gone.dorel")), board})
                .toJson(),
            HandOffRequest {{board}, {}}},
        {"[]", std::nullopt},
        {"{\"command\":\"\"}", std::nullopt},
        {"{\"command\":3}", std::nullopt},
        {"\"settings\"", std::nullopt},
        {"[\"" + board.toUtf8() + "\"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HandOffRequest::fromJson(c.json, extension), c.request) << c.json.constData();
}

TEST_F(HandOffTest, AnsweredRequestsReachTheHandler)
{
    ASSERT_TRUE(server().isListening());
    EXPECT_TRUE(sendWhileServing(HandOffRequest {{canvasFile}, {}}));
    EXPECT_TRUE(sendWhileServing(HandOffRequest {{}, QStringLiteral("quit")}));
    EXPECT_EQ(handled, (QList<HandOffRequest> {{{canvasFile}, {}}, {{}, QStringLiteral("quit")}}));
    // Nobody listens once the server is gone.
    m_server.reset();
    EXPECT_FALSE(HandOffServer::send(HandOffRequest {{}, QStringLiteral("quit")}, 200, socket));
}

TEST_F(HandOffTest, DropsAClientThatSendsNoWholeRequestInTime)
{
    server();
    RawClient silent(socket);
    RawClient halfway(socket);
    ASSERT_TRUE(silent.connected() && halfway.connected());
    halfway.send("[\"" + canvasFile.toUtf8());
    // Both clients must be accepted before the fake clock moves, as their time limits start no
    // earlier.
    ASSERT_TRUE(eventually([&] { return server().clientCount() == 2; }));
    fake.advance(HandOffServer::requestTimeout - 0.1);
    silent.poll();
    EXPECT_FALSE(silent.closed());
    // The clock now stands 0.1 past the limit, after 0.1 short of it above. Having sent half a
    // request earns the second client no extra time.
    fake.advance(0.2);
    EXPECT_TRUE(eventually([&] {
        silent.poll();
        halfway.poll();
        return silent.closed() && halfway.closed();
    }));
    EXPECT_EQ(server().clientCount(), 0);
    EXPECT_TRUE(handled.isEmpty());
}

TEST_F(HandOffTest, ServesOnlyAFewClientsAtOnceAndTheRestLater)
{
    server();
    std::vector<std::unique_ptr<RawClient>> idle;
    // Three times the maximum is enough to fill every served place and the listen queue and still
    // have some refused.
    for (int i = 0; i < 3 * HandOffServer::maximumClients; ++i)
        idle.push_back(std::make_unique<RawClient>(socket));
    ASSERT_TRUE(eventually([&] { return server().clientCount() == HandOffServer::maximumClients; }));
    // Beyond the short listen queue the system refuses connections.
    const auto connected
        = std::count_if(idle.begin(), idle.end(), [](const auto &c) { return c->connected(); });
    EXPECT_LT(connected, 3 * HandOffServer::maximumClients);
    // Gives the server several chances to accept one client too many.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(server().clientCount(), HandOffServer::maximumClients);

    // Once the idle ones are dropped, the waiting ones are served, and a real request after them.
    for (int round = 0; round < 3 && server().clientCount() > 0; ++round) {
        // Fewer than three times the maximum connected. Each round drops the served ones and lets
        // the next in, so three rounds are enough to empty the queue.
        fake.advance(HandOffServer::requestTimeout);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(server().clientCount(), 0);
    EXPECT_TRUE(sendWhileServing(HandOffRequest {{}, QStringLiteral("settings")}));
    EXPECT_EQ(handled.size(), 1);
}

TEST_F(HandOffTest, KeepsListeningAfterAcceptFails)
{
    server();
    RawClient client(socket);
    ASSERT_TRUE(client.connected());
    client.send(HandOffRequest {{}, QStringLiteral("settings")}.toJson());
    // Out of file descriptors while the connection waits: accepting fails.
    rlimit limits {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
    // Only the soft limit is lowered below. The hard limit stays, so the process may raise the
    // soft one again without privileges.
    const rlimit saved = limits;
    // dup returns the lowest free descriptor. With the limit set to that number, say 12, only 0 to
    // 11 are allowed and those are taken, so accepting fails while open files keep working.
    const int lowest = ::dup(0);
    ::close(lowest);
    limits.rlim_cur = rlim_t(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limits), 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(server().isListening());
    EXPECT_TRUE(QFileInfo::exists(socket));

    // The next attempt hangs on the fake clock. The request sent earlier has waited in the socket
    // and is answered now.
    fake.advance(HandOffServer::acceptRetryDelay);
    EXPECT_TRUE(eventually([&] {
        client.poll();
        return client.received() == "ok";
    }));
    fake.fakeMainQueue.runPending();
    EXPECT_EQ(handled.size(), 1);
    EXPECT_TRUE(sendWhileServing(HandOffRequest {{}, QStringLiteral("quit")}));
}
