/*
 * Keeps a single running copy per lock file by holding an exclusive flock on it. The kernel's
 * lock, not the file's existence, tells whether a copy runs; the text inside, a process id line
 * and an executable path line, tells which one. tryAcquire writes that text and otherHolder reads
 * it back when the lock is taken. A copy started by a running one calls waitForPreviousCopy before
 * it looks for a holder.
 */
#include "platform/linux/instance_lock.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(QString path)
    : m_path(std::move(path))
{
}

InstanceLock::~InstanceLock()
{
    release();
}

QString InstanceLock::standardPath()
{
    return Paths::runtime() + QLatin1Char('/') + OwnBundle::identifier + QStringLiteral(".lock");
}

bool InstanceLock::tryAcquire()
{
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    // A link planted at the name is never followed, so nothing else is truncated.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
        + QFile::encodeName(QCoreApplication::applicationFilePath()) + '\n';
    // Emptied only once the lock is held: truncating at open would wipe the holder's text on every
    // failed try.
    if (::ftruncate(fd, 0) != 0 || ::write(fd, content.constData(), content.size()) != content.size()) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

std::optional<RunningApplication> InstanceLock::otherHolder() const
{
    // flock treats a second open of the same file as a separate owner even within one process, so
    // without this test the copy would report itself.
    if (m_fd >= 0)
        return std::nullopt;
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // A shared lock that succeeds means nobody holds the exclusive one.
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    QByteArray content(4096, '\0');
    const ssize_t length = free ? 0 : ::read(fd, content.data(), content.size());
    ::close(fd);
    if (free || length <= 0)
        return std::nullopt;
    const QList<QByteArray> lines = content.left(length).split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    RunningApplication holder;
    holder.processIdentifier = pid;
    holder.bundleIdentifier = OwnBundle::identifier;
    holder.bundlePath = QFile::decodeName(lines.value(1));
    holder.localizedName = QStringLiteral("Tavelko");
    // Signal 0 delivers nothing and only probes the process. Any error but ESRCH, such as a
    // missing permission, still means that it exists.
    holder.isTerminated = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    return holder;
}

namespace {

// An ended process may linger as a zombie until its parent reaps it: that counts as ended.
bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The name in parentheses may itself contain spaces or ')', so the last one counts: in "42 (a)
    // b) S 1" the state S stands two places after it.
    const qsizetype close = line.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : 'X';
    return state != 'Z' && state != 'X';
}

} // namespace

void InstanceLock::waitForPreviousCopy(const QStringList &arguments, int timeoutMs)
{
    const qsizetype index = arguments.indexOf(afterProcessArgument);
    bool ok = false;
    // value gives an empty string past the end of the list, so a trailing argument without an id
    // fails to parse and nothing is waited for.
    const qint64 pid = arguments.value(index + 1).toLongLong(&ok);
    if (index < 0 || !ok || pid <= 0 || pid == QCoreApplication::applicationPid())
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    while (processRuns(pid) && elapsed.elapsed() < timeoutMs)
        QThread::msleep(20);
}
