#include "ui/launcher_texts.h"

namespace {
const QString program = QStringLiteral("TavelkoVantor");
} // namespace

QString LauncherTexts::command(const QString &option)
{
    // The space does not break, nor does the word joiner after the dashes, where line breaking
    // would otherwise allow a break.
    return QStringLiteral("“%1\u00A0--\u2060%2”").arg(program, option);
}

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
