#include "platform/file_utils.h"

#include "platform/disk_space.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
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
    if (DiskSpace::current().refusesWrites()) {
        errno = ENOSPC;
        return false;
    }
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

// The folder a path's file lies in, following links on the way there.
int openParentOf(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(path));
    return ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The name of a write's temporary file, which removeLeftoverTemporaries() knows.
QByteArray temporaryName(const QByteArray &name)
{
    return name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

bool isTemporaryName(const QByteArray &entry, const QByteArray &name)
{
    // The random part is a 32-bit number in base 36: at most seven digits.
    if (!entry.startsWith(QByteArray(name + '.')))
        return false;
    const QByteArray random = entry.mid(name.size() + 1);
    return !random.isEmpty() && random.size() <= 7 && std::all_of(random.cbegin(), random.cend(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    });
}

bool finishWrite(int file, const QByteArray &data, mode_t mode)
{
    return writeAll(file, data) && ::fchmod(file, mode) == 0 && ::fsync(file) == 0;
}

enum class Written { Done, Failed, Unsupported };

// Writes into a file without a name, then gives it a temporary name only for the instant
// before the rename: a write cut short leaves nothing.
Written writeUnnamed(int folder, const QByteArray &name, const QByteArray &data, mode_t mode)
{
    Descriptor file(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (file.get() < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? Written::Unsupported
                                                                         : Written::Failed;
    if (!finishWrite(file.get(), data, mode))
        return Written::Failed;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.get());
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray temporary = temporaryName(name);
        if (::linkat(AT_FDCWD, self.constData(), folder, temporary.constData(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            // Without /proc the file cannot be named.
            return Written::Unsupported;
        }
        // The rename replaces whatever entry is there, a link included, and follows none.
        if (::renameat(folder, temporary.constData(), folder, name.constData()) == 0)
            return Written::Done;
        ::unlinkat(folder, temporary.constData(), 0);
        return Written::Failed;
    }
    return Written::Failed;
}

bool writeNamed(int folder, const QByteArray &name, const QByteArray &data, mode_t mode)
{
    QByteArray temporary;
    Descriptor file(-1);
    for (int attempt = 0; attempt < 8 && file.get() < 0; ++attempt) {
        temporary = temporaryName(name);
        file.reset(::openat(
            folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.get() < 0 && errno != EEXIST)
            return false;
    }
    if (file.get() < 0)
        return false;
    bool written = finishWrite(file.get(), data, mode);
    written = file.close() && written;
    if (written && ::renameat(folder, temporary.constData(), folder, name.constData()) == 0)
        return true;
    ::unlinkat(folder, temporary.constData(), 0);
    return false;
}

bool writeFileAt(int folder, const QByteArray &name, const QByteArray &data)
{
    if (folder < 0 || name.isEmpty() || name.contains('/'))
        return false;
    // A file that is replaced keeps its mode; a new one is for this user only.
    FileStatus existing {};
    const bool keepsMode = ::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(existing.st_mode);
    const mode_t mode = keepsMode ? existing.st_mode & 07777 : 0600;
    switch (writeUnnamed(folder, name, data, mode)) {
    case Written::Done:
        return true;
    case Written::Failed:
        return false;
    case Written::Unsupported:
        break;
    }
    return writeNamed(folder, name, data, mode);
}

// The folder behind a link at its name, when the link and the folder are this user's own.
bool isOwnLinkToOwnFolder(const QByteArray &name, const FileStatus &link)
{
    FileStatus target {};
    return link.st_uid == ::geteuid() && ::stat(name.constData(), &target) == 0 && S_ISDIR(target.st_mode)
        && target.st_uid == ::geteuid();
}

// The names in an open folder, "." and ".." left out; the folder's descriptor stays open.
std::optional<QList<QByteArray>> entriesOf(int folder)
{
    Descriptor copy(::dup(folder));
    if (copy.get() < 0)
        return std::nullopt;
    DIR *dir = ::fdopendir(copy.get());
    if (!dir)
        return std::nullopt;
    // The stream owns the copy from here on; it shares its position with the original.
    copy.release();
    ::rewinddir(dir);
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

// Removes the entry of that name in the folder, everything in it first when it is a folder;
// a link is removed as a file, whether it was there from the start or swapped in meanwhile.
// With `keep` (the steps from the entry to a path inside it), that path and the folders
// leading to it stay.
void removeAt(int folder, const QByteArray &name, const QList<QByteArray> &keep)
{
    if (folder < 0 || name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return;
    const Descriptor inner(
        ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (inner.get() < 0) {
        // Not a folder (ENOTDIR), or a link (ELOOP): either is removed as a file.
        if (errno == ENOTDIR || errno == ELOOP)
            ::unlinkat(folder, name.constData(), 0);
        return;
    }
    const auto names = entriesOf(inner.get());
    if (!names)
        return;
    for (const QByteArray &entry : *names) {
        if (keep.isEmpty() || entry != keep.first())
            removeAt(inner.get(), entry, {});
        else if (keep.size() > 1)
            removeAt(inner.get(), entry, keep.mid(1));
    }
    if (keep.isEmpty())
        ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
}

} // namespace

namespace FileUtils {

bool writeAtomically(const QString &path, const QByteArray &data)
{
    const Descriptor folder(openParentOf(path));
    return writeFileAt(folder.get(), QFile::encodeName(QFileInfo(QDir::cleanPath(path)).fileName()), data);
}

bool writeAtomicallyIn(const QString &folder, const QString &name, const QByteArray &data)
{
    const Descriptor fd(openFolder(folder));
    return writeFileAt(fd.get(), QFile::encodeName(name), data);
}

bool writeNewFile(const QString &folder, const QString &name, const QByteArray &data)
{
    const Descriptor fd(openFolder(folder));
    return writeNewFileAt(fd.get(), name, data);
}

int openOwnFolder(const QString &path, LinkAtFolder link)
{
    const QByteArray name = localName(path);
    if (const auto entry = statOfEntry(name); link == LinkAtFolder::FollowOwn && entry
        && S_ISLNK(entry->st_mode) && isOwnLinkToOwnFolder(name, *entry))
        return ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return openFolder(path);
}

QList<QByteArray> entryNamesAt(int folder)
{
    return entriesOf(folder).value_or(QList<QByteArray>());
}

bool writeAtomicallyAt(int folder, const QString &name, const QByteArray &data)
{
    return writeFileAt(folder, QFile::encodeName(name), data);
}

bool writeNewFileAt(int folder, const QString &name, const QByteArray &data)
{
    const QByteArray entry = QFile::encodeName(name);
    if (folder < 0 || entry.isEmpty() || entry.contains('/'))
        return false;
    Descriptor file(
        ::openat(folder, entry.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0)
        return false;
    bool written = writeAll(file.get(), data);
    written = file.close() && written;
    if (!written)
        ::unlinkat(folder, entry.constData(), 0);
    return written;
}

bool hasRegularFileAt(int folder, const QString &name)
{
    const QByteArray entry = QFile::encodeName(name);
    return folder >= 0 && !entry.isEmpty() && !entry.contains('/')
        && isRegularFileIn(folder, entry.constData());
}

int openRegularFileAt(int folder, const QString &relative)
{
    const QList<QByteArray> steps = QFile::encodeName(relative).split('/');
    if (folder < 0 || std::any_of(steps.cbegin(), steps.cend(), [](const QByteArray &step) {
            return step.isEmpty() || step == "." || step == "..";
        }))
        return -1;
    Descriptor inner(-1);
    int at = folder;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        inner.reset(::openat(at, steps[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.get() < 0)
            return -1;
        at = inner.get();
    }
    Descriptor file(::openat(at, steps.last().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    FileStatus info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    // Reads of a regular file never wait anyway; the flag only kept a pipe from stalling the open.
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file.release();
}

std::optional<QByteArray> readFileAt(int folder, const QString &relative, qint64 limit)
{
    const Descriptor file(openRegularFileAt(folder, relative));
    if (file.get() < 0)
        return std::nullopt;
    QByteArray data;
    QByteArray buffer(64 << 10, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return data;
        if (data.size() + n > limit)
            return std::nullopt;
        data.append(buffer.constData(), n);
    }
}

QStringList regularFilesAt(int folder)
{
    QStringList names;
    for (const QByteArray &entry : entryNamesAt(folder)) {
        if (isRegularFileIn(folder, entry.constData()))
            names.append(QFile::decodeName(entry));
    }
    return names;
}

void removeLeftoverTemporaries(const QString &folder, const QString &name, const QStringList &keep)
{
    const Descriptor fd(::open(localName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QByteArray target = QFile::encodeName(name);
    removeLeftoverTemporariesAt(fd.get(), [&](const QString &entry) {
        return isTemporaryName(QFile::encodeName(entry), target) && !keep.contains(entry);
    });
}

QString temporaryTargetOf(const QString &entry)
{
    const QByteArray name = QFile::encodeName(entry);
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 && isTemporaryName(name, name.left(dot)) ? QFile::decodeName(name.left(dot)) : QString();
}

void removeLeftoverTemporariesAt(int folder, const std::function<bool(const QString &)> &isLeftover)
{
    for (const QByteArray &entry : entryNamesAt(folder)) {
        if (isLeftover(QFile::decodeName(entry)) && isRegularFileIn(folder, entry.constData()))
            ::unlinkat(folder, entry.constData(), 0);
    }
}

bool makeOwnFolder(const QString &path, LinkAtFolder link)
{
    const QByteArray name = localName(path);
    if (const auto entry = statOfEntry(name); entry && S_ISLNK(entry->st_mode)) {
        if (link == LinkAtFolder::FollowOwn && entry->st_uid == ::geteuid()) {
            if (isOwnLinkToOwnFolder(name, *entry))
                return true;
            // The user's own link to nothing, a disk not mounted say, stays for when it is back.
            FileStatus target {};
            if (::stat(name.constData(), &target) != 0)
                return false;
        }
        ::unlink(name.constData());
    }
    QDir().mkpath(path);
    const auto entry = statOfEntry(name);
    return entry && S_ISDIR(entry->st_mode);
}

bool makePrivateFolder(const QString &path, LinkAtFolder link)
{
    if (!makeOwnFolder(path, link))
        return false;
    // The folder at our own name is ours and made private; one the user's link leads to is the
    // user's, and keeps the mode the user gave it.
    Descriptor folder(openFolder(path));
    const bool ours = folder.get() >= 0;
    if (!ours)
        folder.reset(openOwnFolder(path, link));
    FileStatus info {};
    return folder.get() >= 0 && ::fstat(folder.get(), &info) == 0 && info.st_uid == ::geteuid()
        && (!ours || (info.st_mode & 07777) == 0700 || ::fchmod(folder.get(), 0700) == 0);
}

void restrictToOwner(const QString &path)
{
    // Opened without waiting, so a pipe planted at the name cannot stall the caller.
    const Descriptor file(
        ::open(localName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    FileStatus info {};
    if (file.get() >= 0 && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)
        && (info.st_mode & 077) != 0)
        ::fchmod(file.get(), info.st_mode & 07700);
}

QStringList regularFilesIn(const QString &folder)
{
    const Descriptor fd(openFolder(folder));
    return regularFilesAt(fd.get());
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
    const QString clean = QDir::cleanPath(path);
    const Descriptor parent(openParentOf(clean));
    removeEntryAt(parent.get(), QFileInfo(clean).fileName());
}

void removeEntryAt(int folder, const QString &name)
{
    removeAt(folder, QFile::encodeName(name), {});
}

void removeEntryKeeping(const QString &path, const QString &keep)
{
    const QString top = QDir::cleanPath(path);
    const QString kept = QDir::cleanPath(keep);
    if (kept == top)
        return;
    if (!kept.startsWith(top + QLatin1Char('/'))) {
        removeEntry(top);
        return;
    }
    QList<QByteArray> keptSteps;
    for (const QString &step : kept.mid(top.size() + 1).split(QLatin1Char('/')))
        keptSteps.append(QFile::encodeName(step));
    const Descriptor parent(openParentOf(top));
    removeAt(parent.get(), QFile::encodeName(QFileInfo(top).fileName()), keptSteps);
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
