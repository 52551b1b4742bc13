#include "platform/file_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Closes the descriptor it owns.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Hands the descriptor on, to a directory stream say.
    int release() { return std::exchange(m_fd, -1); }
    // A failed close may be a failed write.
    bool close() { return ::close(release()) == 0; }

private:
    int m_fd;
};

using FileStatus = struct stat;

QByteArray localName(const QString &path)
{
    return QFile::encodeName(QDir::cleanPath(path));
}

std::optional<FileStatus> statOfEntry(const QByteArray &path)
{
    FileStatus info {};
    if (::lstat(path.constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// The folder itself, never what a link there points to.
int openFolder(const QString &path)
{
    return ::open(localName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool isRegularFileIn(int folder, const char *name)
{
    FileStatus info {};
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace FileUtils {

bool writeAtomically(const QString &path, const QByteArray &data)
{
    const QByteArray target = localName(path);
    // A file that is replaced keeps its mode; a new one gets what the umask leaves.
    const std::optional<FileStatus> existing = statOfEntry(target);
    const bool keepsMode = existing && S_ISREG(existing->st_mode);
    QByteArray temporary;
    Descriptor file(-1);
    for (int attempt = 0; attempt < 8 && file.get() < 0; ++attempt) {
        temporary = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        file.reset(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.get() < 0 && errno != EEXIST)
            return false;
    }
    if (file.get() < 0)
        return false;
    bool written = writeAll(file.get(), data)
        && (!keepsMode || ::fchmod(file.get(), existing->st_mode & 07777) == 0) && ::fsync(file.get()) == 0;
    written = file.close() && written;
    // The rename replaces whatever entry is there, a link included, and follows none.
    if (written && ::rename(temporary.constData(), target.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

bool makeOwnFolder(const QString &path)
{
    const QByteArray name = localName(path);
    if (const auto entry = statOfEntry(name); entry && S_ISLNK(entry->st_mode))
        ::unlink(name.constData());
    QDir().mkpath(path);
    const auto entry = statOfEntry(name);
    return entry && S_ISDIR(entry->st_mode);
}

bool makePrivateFolder(const QString &path)
{
    if (!makeOwnFolder(path))
        return false;
    const Descriptor folder(openFolder(path));
    FileStatus info {};
    return folder.get() >= 0 && ::fstat(folder.get(), &info) == 0 && info.st_uid == ::geteuid()
        && ((info.st_mode & 07777) == 0700 || ::fchmod(folder.get(), 0700) == 0);
}

QStringList regularFilesIn(const QString &folder)
{
    Descriptor fd(openFolder(folder));
    if (fd.get() < 0)
        return {};
    DIR *dir = ::fdopendir(fd.get());
    if (!dir)
        return {};
    // The stream owns the descriptor from here on.
    fd.release();
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        if (isRegularFileIn(::dirfd(dir), entry->d_name))
            names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

void removeRegularFiles(const QString &folder, const QStringList &names)
{
    const Descriptor fd(openFolder(folder));
    if (fd.get() < 0)
        return;
    for (const QString &name : names) {
        const QByteArray entry = QFile::encodeName(name);
        if (!entry.contains('/') && isRegularFileIn(fd.get(), entry.constData()))
            ::unlinkat(fd.get(), entry.constData(), 0);
    }
}

std::optional<QString> makeFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto taken
        = [](const QString &name) { return QFileInfo(name).exists() || QFileInfo(name).isSymLink(); };
    QStringList missing;
    for (QString folder = clean; !taken(folder) && folder != QDir::rootPath();
         folder = QFileInfo(folder).absolutePath())
        missing.prepend(folder);
    for (const QString &name : std::as_const(missing)) {
        // mkdir never follows a link at the new name, nor replaces what is there.
        if (::mkdir(QFile::encodeName(name).constData(), 0777) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!QFileInfo(clean).isDir())
        return QString::fromLocal8Bit(std::strerror(EEXIST));
    return std::nullopt;
}

void removeEntry(const QString &path)
{
    const QFileInfo info(path);
    // removeRecursively deletes links inside the tree as files; only the top needs this check.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void removeEntryKeeping(const QString &path, const QString &keep)
{
    const QString top = QDir::cleanPath(path);
    const QString kept = QDir::cleanPath(keep);
    if (kept == top)
        return;
    const QFileInfo info(top);
    if (!kept.startsWith(top + QLatin1Char('/')) || !info.isDir() || info.isSymLink()) {
        removeEntry(top);
        return;
    }
    const QStringList names
        = QDir(top).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        removeEntryKeeping(top + QLatin1Char('/') + name, kept);
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString sha256HexOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace FileUtils
