/*
 * Passes file paths from a second start to the running copy over a local socket. The sender writes
 * a JSON array and blocks until it reads "ok" or a wait fails. The receiver works from socket
 * signals: it gathers bytes until they parse, filters the paths, answers and then calls the open
 * callback. The answer is sent even if the filter leaves no path, so "ok" means received, not
 * opened.
 */
#include "platform/linux/file_hand_off.h"

#include "platform/paths.h"
#include "platform/workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace {
const QByteArray okAnswer = QByteArrayLiteral("ok");

// The suffix is the part after the last dot, without the dot: "a.tar.GZ" matches "gz" but not
// "tar.gz".
bool hasExtension(const QString &path, const QString &extension)
{
    return QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0;
}
} // namespace

QString FileHandOff::socketPath()
{
    return Paths::runtime() + QLatin1Char('/') + OwnBundle::identifier + QStringLiteral(".open");
}

FileHandOff::FileHandOff(QString extension, std::function<void(const QStringList &)> open, QObject *parent)
    : QObject(parent)
    , m_extension(std::move(extension))
    , m_open(std::move(open))
    , m_server(new QLocalServer(this))
{
    // The access option takes effect when the socket is created, so it has to be set before
    // listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that ended without cleaning up; this copy holds the lock now.
    QLocalServer::removeServer(socketPath());
    m_server->listen(socketPath());
    connect(m_server, &QLocalServer::newConnection, this, &FileHandOff::serveNext);
}

FileHandOff::~FileHandOff() = default;

bool FileHandOff::isListening() const
{
    return m_server->isListening();
}

void FileHandOff::serveNext()
{
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const QPointer<FileHandOff> self(this);
        connect(socket, &QLocalSocket::readyRead, socket, [self, socket] {
            if (!self)
                return;
            if (socket->bytesAvailable() > maximumRequestBytes) {
                socket->abort();
                return;
            }
            // Peeking leaves the bytes in the socket, so a request that arrives in pieces is
            // parsed again from its start at each signal. An array still missing its closing
            // bracket gives a null document and waits for more.
            const QByteArray request = socket->peek(maximumRequestBytes + 1);
            if (QJsonDocument::fromJson(request).isNull())
                return; // more to come
            socket->readAll();
            const QStringList paths = acceptedPaths(request, self->m_extension);
            socket->write(okAnswer);
            socket->flush();
            socket->disconnectFromServer();
            if (!paths.isEmpty() && self->m_open)
                self->m_open(paths);
        });
    }
}

QStringList FileHandOff::acceptedPaths(const QByteArray &request, const QString &extension)
{
    if (request.size() > maximumRequestBytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(request);
    QStringList paths;
    for (const QJsonValue &value : document.array()) {
        const QString path = value.toString();
        const QFileInfo info(path);
        // A relative path would resolve against this process's folder and not the sender's, so it
        // is refused. Values that aren't strings arrive here as empty paths.
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || !hasExtension(path, extension) || !info.isFile())
            continue;
        paths.append(QDir::cleanPath(path));
    }
    return paths;
}

// Relative names are resolved here, in the process whose current folder they refer to. Existence
// isn't checked until the receiver filters the paths.
QStringList FileHandOff::filesIn(const QStringList &arguments, const QString &extension)
{
    QStringList files;
    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-')) && hasExtension(argument, extension))
            files.append(QFileInfo(argument).absoluteFilePath());
    }
    return files;
}

bool FileHandOff::handOff(const QStringList &paths, int timeoutMs)
{
    const QByteArray request
        = QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact);
    if (paths.isEmpty() || request.size() > maximumRequestBytes)
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // The timeout applies to each wait separately, so the whole exchange can take longer than
    // timeoutMs.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (answer.size() < okAnswer.size() && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer.startsWith(okAnswer);
}
