/*
 * Prefers the desktop theme's icon over the built-in SVG, whose resource is registered first.
 */
#include "settings/app_icon.h"

QIcon appIcon()
{
    Q_INIT_RESOURCE(app_icon);
    return QIcon::fromTheme(
        QStringLiteral("com.quorint.tavelko.vantor"), QIcon(QStringLiteral(":/icons/tavelko.svg")));
}
