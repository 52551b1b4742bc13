#include "platform/paths.h"

#include "platform/file_utils.h"
#include "platform/workspace.h"

#include <QDir>
#include <QStandardPaths>

namespace Paths {

QString applicationSupport()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString caches()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/')
        + OwnBundle::identifier;
}

QString userTemporary()
{
    const QString folder = caches() + QStringLiteral("/tmp");
    FileUtils::makeOwnFolder(caches(), FileUtils::LinkAtFolder::Replace);
    FileUtils::makePrivateFolder(folder, FileUtils::LinkAtFolder::Replace);
    return folder;
}

QString pictures()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString runtime()
{
    // Qt falls back on a name in the shared temporary folder when the variable is unsuitable.
    const QString given = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!given.isEmpty()
        && QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)) == given)
        return given;
    // Never the shared temporary folder, where another user could plant the lock or the socket.
    const QString folder = userTemporary() + QStringLiteral("/runtime");
    return FileUtils::makePrivateFolder(folder, FileUtils::LinkAtFolder::Replace) ? folder : QString();
}

} // namespace Paths
