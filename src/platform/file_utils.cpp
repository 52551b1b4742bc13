#include "platform/file_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace FileUtils {

bool writeAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
