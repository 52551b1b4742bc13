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
    // GNOME's screenshot tool makes its folder at its first screenshot: it is where they go
    // even before it exists.
    const bool gnome
        = qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
    return gnome || QFileInfo(screenshots).isDir() ? screenshots : pictures;
}
