/*
 * Passes files or a command from a second start to the running copy over a Unix socket. The server
 * accepts clients up to a limit, collects each request until it parses, answers "ok", drops the
 * client and queues the handler on the main queue. Dropping a client also resumes accepting when a
 * full list had paused it. The sending side blocks, with one time limit for the whole exchange.
 */
#include "platform/linux/hand_off.h"

#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QByteArray okAnswer = QByteArrayLiteral("ok");
const QString commandKey = QStringLiteral("command");

bool hasExtension(const QString &path, const QString &extension)
{
    return QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0;
}

// A name for the socket at a path that fits in sun_path: the path itself, or, for a longer one,
// the socket's name in its folder reached through a descriptor of the folder, which stays open
// while the name is in use. A long cache folder would otherwise leave no name to listen at.
class SocketName
{
public:
    // On failure the name stays empty, which both users test before they go on.
    explicit SocketName(const QString &path)
    {
        const QByteArray whole = QFile::encodeName(path);
        if (fits(whole)) {
            m_name = whole;
            return;
        }
        const QFileInfo info(path);
        // O_PATH gives a handle to the folder without needing permission to read it.
        m_folder
            = ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0)
            return;
        // The length now depends on the file name and not on the folder's path: descriptor 7 gives
        // "/proc/self/fd/7/" plus the name. The sender's descriptor number may differ and still
        // lead to the same socket.
        const QByteArray throughFolder = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(m_folder)
            + '/' + QFile::encodeName(info.fileName());
        if (fits(throughFolder))
            m_name = throughFolder;
    }
    ~SocketName()
    {
        if (m_folder >= 0)
            ::close(m_folder);
    }
    // A copy would close the same descriptor a second time.
    SocketName(const SocketName &) = delete;
    SocketName &operator=(const SocketName &) = delete;

    // Empty when the path cannot be reached.
    const QByteArray &name() const { return m_name; }

private:
    static bool fits(const QByteArray &name)
    {
        // The comparison is strict to leave room for the terminating zero.
        return !name.isEmpty() && size_t(name.size()) < sizeof(sockaddr_un::sun_path);
    }

    int m_folder = -1;
    QByteArray m_name;
};

// Another local user may reach the socket when the runtime folder is not private.
bool isOwnUser(int fd)
{
    // The kernel records these credentials itself, so they don't depend on anything the peer
    // sends. If they can't be read, the peer is refused.
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::geteuid();
}
} // namespace

// A command takes precedence: when both are set, the paths are not sent. The result is either
// {"command":"..."} or a plain array of paths.
QByteArray HandOffRequest::toJson() const
{
    const QJsonDocument document = command.isEmpty() ? QJsonDocument(QJsonArray::fromStringList(paths))
                                                     : QJsonDocument(QJsonObject {{commandKey, command}});
    return document.toJson(QJsonDocument::Compact);
}

std::optional<HandOffRequest> HandOffRequest::fromJson(const QByteArray &json, const QString &extension)
{
    if (json.size() > HandOffServer::maximumRequestBytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    HandOffRequest request;
    if (document.isObject()) {
        // A missing or non-string command converts to an empty string and is refused below.
        request.command = document.object().value(commandKey).toString();
        if (request.command.isEmpty())
            return std::nullopt;
        return request;
    }
    // Malformed JSON gives a null document with an empty array, so it ends as no request. Unusable
    // paths are skipped one by one and the rest are kept.
    for (const QJsonValue &value : document.array()) {
        const QString path = value.toString();
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || !hasExtension(path, extension)
            || !QFileInfo(path).isFile())
            continue;
        request.paths.append(QDir::cleanPath(path));
    }
    if (request.paths.isEmpty())
        return std::nullopt;
    return request;
}

// One connection being served. The socket is a child of the server object; callbacks refer to a
// client by its address, which stays the same while the list changes.
struct HandOffServer::Client
{
    QLocalSocket *socket = nullptr;
    QByteArray received;
    WorkItemPtr timeout;
};

QString HandOffServer::socketPath()
{
    return Paths::runtime() + QLatin1Char('/') + OwnBundle::identifier + QStringLiteral(".open");
}

HandOffServer::HandOffServer(QString extension, Handler handler, const QString &path, QObject *parent)
    : QObject(parent)
    , m_extension(std::move(extension))
    , m_handler(std::move(handler))
{
    listen(path);
}

HandOffServer::~HandOffServer()
{
    if (m_acceptRetry)
        m_acceptRetry->cancel();
    for (const auto &client : m_clients)
        client->timeout->cancel();
    // The descriptor is stored only after listening succeeded, so a server that failed to start
    // removes no socket file here.
    if (m_fd >= 0) {
        ::close(m_fd);
        QFile::remove(m_path);
    }
}

void HandOffServer::listen(const QString &path)
{
    // A second start then can't hand its files over and finds this copy only by its lock.
    const auto fail = [&path](const char *reason) {
        qWarning("The socket for files opened by a second start can't listen at %s: %s", qUtf8Printable(path),
            reason);
    };
    // This has to live until bind returns, because a shortened name works only while its folder
    // descriptor is open.
    const SocketName name(path);
    if (name.name().isEmpty()) {
        fail(path.isEmpty() ? "there is no folder for it" : "its folder can't be reached");
        return;
    }
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::copy(name.name().begin(), name.name().end(), address.sun_path);
    // Non-blocking, so that the accept loop ends with EAGAIN on an empty queue instead of stalling
    // the event loop.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        fail(std::strerror(errno));
        return;
    }
    // A socket left by a copy that ended without cleaning up; this copy holds the lock now.
    ::unlink(QFile::encodeName(path).constData());
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(fd, maximumClients) != 0) {
        // The reason is taken from errno before close can overwrite it.
        fail(std::strerror(errno));
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_path = path;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HandOffServer::acceptClients);
}

void HandOffServer::acceptClients()
{
    while (m_clients.size() < size_t(maximumClients)) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            serve(fd);
            continue;
        }
        // These errors concern a single attempt, so the loop goes on to the next connection.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Out of file descriptors or memory: the connection waits in the queue and the
            // socket stays, where giving up would leave every later start without an answer.
            m_notifier->setEnabled(false);
            const QPointer<HandOffServer> self(this);
            // A waiting connection keeps the socket readable, so the notifier would fire without
            // pause if it stayed on. While the retry is set, drop() leaves the notifier off too.
            m_acceptRetry = platform().mainQueue->asyncAfter(acceptRetryDelay, [self] {
                if (!self)
                    return;
                // This must come before accepting: acceptClients can set a new retry, which a
                // later reset would lose.
                self->m_acceptRetry.reset();
                self->m_notifier->setEnabled(true);
                self->acceptClients();
            });
        }
        return;
    }
    // Full: the next connections wait in the listen queue until a client is done.
    m_notifier->setEnabled(false);
}

void HandOffServer::serve(int fd)
{
    auto *socket = new QLocalSocket(this);
    // The descriptor belongs to this method until the socket has taken it over, so a refusal has
    // to close it here.
    if (!isOwnUser(fd) || !socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        return;
    }
    auto client = std::make_unique<Client>();
    Client *served = client.get();
    client->socket = socket;
    const QPointer<HandOffServer> self(this);
    // The limit covers the whole request and isn't extended when more bytes arrive, so a slow
    // client can't hold its place for long.
    client->timeout = platform().mainQueue->asyncAfter(requestTimeout, [self, served] {
        if (self)
            self->drop(served);
    });
    // The client must be listed before it is read, because drop() ignores clients it can't find.
    m_clients.push_back(std::move(client));
    connect(socket, &QLocalSocket::readyRead, this, [this, served] { read(served); });
    connect(socket, &QLocalSocket::disconnected, this, [this, served] { drop(served); });
    // Bytes may have arrived before readyRead was connected. Reading can drop and free the client,
    // so nothing may use it after this call.
    if (socket->bytesAvailable() > 0)
        read(served);
}

void HandOffServer::read(Client *client)
{
    QLocalSocket *socket = client->socket;
    // Reading at most one byte past the limit is enough to recognise an oversized request and
    // bounds the memory used.
    client->received += socket->read(maximumRequestBytes + 1 - client->received.size());
    if (client->received.size() > maximumRequestBytes) {
        drop(client);
        return;
    }
    if (QJsonDocument::fromJson(client->received).isNull())
        return; // more to come
    // A complete request is answered even when it is refused here, so the sender's "ok" means
    // received, not carried out.
    const auto request = HandOffRequest::fromJson(client->received, m_extension);
    socket->write(okAnswer);
    socket->flush();
    // This frees the client, so from here on only the local request is used.
    drop(client);
    if (!request || !m_handler)
        return;
    const QPointer<HandOffServer> self(this);
    // Queuing runs the handler outside the socket's signal, and the pointer is checked again
    // because the server may be gone by then.
    platform().mainQueue->async([self, request = *request] {
        if (self)
            self->m_handler(request);
    });
}

// Timeout, disconnection and reading can all end here for the same client. The address is looked
// up before it is dereferenced, so a call for a client already removed does nothing.
void HandOffServer::drop(Client *client)
{
    const auto found = std::find_if(m_clients.begin(), m_clients.end(),
        [client](const std::unique_ptr<Client> &served) { return served.get() == client; });
    if (found == m_clients.end())
        return;
    client->timeout->cancel();
    QLocalSocket *socket = client->socket;
    // Closing can emit disconnected at once, which would enter drop() again for the same client.
    socket->disconnect(this);
    // The answer, when there is one, is already on its way: closing keeps it.
    socket->disconnectFromServer();
    // Deletion is deferred because this may be running inside one of the socket's own signals.
    socket->deleteLater();
    m_clients.erase(found);
    // Undoes the pause for a full list, now that a place is free. A pending retry resumes
    // accepting by itself.
    if (!m_acceptRetry && m_notifier && !m_notifier->isEnabled()) {
        m_notifier->setEnabled(true);
        acceptClients();
    }
}

bool HandOffServer::send(const HandOffRequest &request, int timeoutMs, const QString &path)
{
    const QByteArray json = request.toJson();
    if (json.size() > maximumRequestBytes)
        return false;
    QElapsedTimer elapsed;
    elapsed.start();
    // Each wait gets what is left of the total: with a 2000 ms limit and 1500 ms gone, the next
    // wait gets 500 ms. It never goes below 0, as a negative wait would have no limit.
    const auto remaining = [&] { return int(std::max<qint64>(0, timeoutMs - elapsed.elapsed())); };
    const SocketName name(path);
    if (name.name().isEmpty())
        return false;
    QLocalSocket socket;
    // A copy that has just taken the single-copy lock opens its socket a moment later.
    while (true) {
        socket.connectToServer(QFile::decodeName(name.name()));
        if (socket.waitForConnected(remaining()))
            break;
        if (remaining() == 0)
            return false;
        // A refused connection returns at once, so without the sleep the loop would spin until the
        // time is up.
        QThread::msleep(50);
    }
    socket.write(json);
    if (!socket.waitForBytesWritten(remaining()))
        return false;
    QByteArray answer;
    // The answer may come in pieces. A timeout or a closed connection ends the loop with too few
    // bytes, and the result is false.
    while (answer.size() < okAnswer.size() && socket.waitForReadyRead(remaining()))
        answer += socket.readAll();
    return answer.startsWith(okAnswer);
}

// Names are made absolute here because the running copy may have another current folder: "a.x"
// named in /tmp becomes "/tmp/a.x". Missing files are kept, and the receiver leaves them out.
QStringList HandOff::filesIn(const QStringList &arguments, const QString &extension)
{
    QStringList files;
    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-')) && hasExtension(argument, extension))
            files.append(QFileInfo(argument).absoluteFilePath());
    }
    return files;
}
