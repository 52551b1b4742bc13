#include "platform/paths.h"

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

QString temporary()
{
    return QDir::tempPath();
}

QString runtime()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? temporary() : folder;
}

} // namespace Paths
