#pragma once

#include "platform/main_queue.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLocalSocket;
class QSocketNotifier;

// What a second start asks of the running copy: canvas files to open, or a named command.
struct HandOffRequest
{
    QStringList paths;
    QString command;

    bool operator==(const HandOffRequest &) const = default;
    // Paths travel as a JSON array, a command as {"command": name}.
    QByteArray toJson() const;
    // A malformed request or one with nothing in it gives none. Paths are kept only when they
    // are absolute paths of existing regular files whose names end in ".<extension>".
    static std::optional<HandOffRequest> fromJson(const QByteArray &json, const QString &extension);
};

// The running copy's end of a user-only local socket beside the single-copy lock. A client
// that does not send a whole request in time is dropped, and only a few are served at once:
// the rest wait in a short listen queue, and connections beyond it are refused.
class HandOffServer : public QObject
{
public:
    using Handler = std::function<void(const HandOffRequest &)>;

    static constexpr qint64 maximumRequestBytes = 64 * 1024;
    static constexpr double requestTimeout = 2.0;
    static constexpr int maximumClients = 8;
    // After an accept failure (out of file descriptors), accepting resumes this much later.
    static constexpr double acceptRetryDelay = 0.5;

    // Serves the socket at the path; the handler runs on the main queue after the client has
    // its answer.
    HandOffServer(
        QString extension, Handler handler, const QString &path = socketPath(), QObject *parent = nullptr);
    ~HandOffServer() override;

    bool isListening() const { return m_fd >= 0; }
    // Clients accepted whose request has not come in whole yet.
    int clientCount() const { return int(m_clients.size()); }

    static QString socketPath();
    // Sends the request to the running copy, waiting at most timeoutMs for the socket to open
    // and for the answer; true when it took it.
    static bool send(const HandOffRequest &request, int timeoutMs, const QString &path = socketPath());

private:
    struct Client;
    void listen(const QString &path);
    void acceptClients();
    void serve(int fd);
    void read(Client *client);
    void drop(Client *client);

    QString m_extension;
    Handler m_handler;
    QString m_path;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::vector<std::unique_ptr<Client>> m_clients;
    WorkItemPtr m_acceptRetry;
};

namespace HandOff {
// The arguments that name files with the extension, made absolute.
QStringList filesIn(const QStringList &arguments, const QString &extension);
} // namespace HandOff
