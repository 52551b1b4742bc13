/*
 * Owns one directory descriptor and hands it to the descriptor-relative functions of FileUtils, so
 * the path is used in the constructor alone. When the folder could not be made or opened, the
 * descriptor stays -1 for the object's whole life: entries(), remove() and
 * removeLeftoverTemporaries() then do nothing, and the other operations pass the -1 on.
 */
#include "platform/held_folder.h"

#include <QFile>
#include <unistd.h>

HeldFolder::HeldFolder(const QString &path, FileUtils::LinkAtFolder link)
    : m_fd(FileUtils::makePrivateFolder(path, link) ? FileUtils::openOwnFolder(path, link) : -1)
{
}

HeldFolder::~HeldFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool HeldFolder::writeAtomically(const QString &name, const QByteArray &data) const
{
    return FileUtils::writeAtomicallyAt(m_fd, name, data);
}

bool HeldFolder::writeNewFile(const QString &name, const QByteArray &data) const
{
    return FileUtils::writeNewFileAt(m_fd, name, data);
}

bool HeldFolder::hasFile(const QString &name) const
{
    return FileUtils::hasRegularFileAt(m_fd, name);
}

std::optional<QByteArray> HeldFolder::read(const QString &name, qint64 limit) const
{
    return FileUtils::readFileAt(m_fd, name, limit);
}

std::unique_ptr<QFile> HeldFolder::open(const QString &name) const
{
    const int fd = FileUtils::openRegularFileAt(m_fd, name);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    // On success the QFile takes over the descriptor and closes it with itself; after a failed
    // open it is still this function's to close.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

QStringList HeldFolder::files() const
{
    return FileUtils::regularFilesAt(m_fd);
}

QStringList HeldFolder::entries() const
{
    QStringList names;
    if (m_fd >= 0) {
        for (const QByteArray &name : FileUtils::entryNamesAt(m_fd))
            names.append(QFile::decodeName(name));
    }
    return names;
}

void HeldFolder::remove(const QString &name) const
{
    if (m_fd >= 0)
        FileUtils::removeEntryAt(m_fd, name);
}

void HeldFolder::removeLeftoverTemporaries(const std::function<bool(const QString &)> &isOwn) const
{
    if (m_fd < 0)
        return;
    FileUtils::removeLeftoverTemporariesAt(m_fd, [&isOwn](const QString &entry) {
        // The empty check comes first, so `isOwn` is asked only about names that a temporary file
        // was really for.
        const QString target = FileUtils::temporaryTargetOf(entry);
        return !target.isEmpty() && isOwn(target);
    });
}
