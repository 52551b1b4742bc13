#include "ui/launcher_texts.h"

namespace {
const QString program = QStringLiteral("TavelkoVantor");

QString command(const QString &option)
{
    return QStringLiteral("“%1 --%2”").arg(program, option);
}
} // namespace

QString LauncherTexts::reachMenu(const QString &subject, bool entryInstalled)
{
    if (entryInstalled)
        return QStringLiteral("right-click %1 in your app launcher for its menu").arg(subject);
    return QStringLiteral("the command %1 opens its settings and %2 quits it")
        .arg(command(QStringLiteral("settings")), command(QStringLiteral("quit")));
}

QString LauncherTexts::openSettings(bool entryInstalled)
{
    if (entryInstalled)
        return QStringLiteral("right-click Tavelko in your app launcher");
    return QStringLiteral("run the command %1").arg(command(QStringLiteral("settings")));
}
