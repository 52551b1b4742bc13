#include "platform/paths.h"

#include "platform/workspace.h"

#include <QDir>
#include <QFile>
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

QString temporary()
{
    return QDir::tempPath();
}

QString userTemporary()
{
    const QString folder = caches() + QStringLiteral("/tmp");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? temporary() : folder;
}

} // namespace Paths
