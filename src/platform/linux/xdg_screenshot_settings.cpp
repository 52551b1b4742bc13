#include "platform/linux/xdg_screenshot_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

std::optional<QString> XdgScreenshotSettings::location() const
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        return std::nullopt;
    const QString screenshots = QDir(pictures).filePath(QStringLiteral("Screenshots"));
    return QFileInfo(screenshots).isDir() ? screenshots : pictures;
}
