#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QLocalServer;

// Files named to a second start reach the running copy through a user-only local socket
// beside the single-copy lock: the second copy sends their absolute paths as a JSON array and
// the running copy answers "ok".
class FileHandOff : public QObject
{
public:
    static constexpr qint64 maximumRequestBytes = 64 * 1024;
    static constexpr int timeoutMs = 2000;

    // Serves the socket; each accepted path is an absolute path of an existing regular file
    // whose name ends in ".<extension>" (any case).
    FileHandOff(
        QString extension, std::function<void(const QStringList &paths)> open, QObject *parent = nullptr);
    ~FileHandOff() override;
    bool isListening() const;

    // Sends the paths to the running copy; true when it took them.
    static bool handOff(const QStringList &paths, int timeoutMs = FileHandOff::timeoutMs);
    // The arguments that name files with the extension, made absolute.
    static QStringList filesIn(const QStringList &arguments, const QString &extension);
    // The paths of a request worth opening; none when the request is malformed.
    static QStringList acceptedPaths(const QByteArray &request, const QString &extension);
    static QString socketPath();

private:
    void serveNext();

    QString m_extension;
    std::function<void(const QStringList &)> m_open;
    QLocalServer *m_server = nullptr;
};
