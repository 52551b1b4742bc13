#pragma once

#include <QString>

// Where a person finds the running copy's menu when no tray shows it: the app launcher's menu
// for the installed desktop entry, otherwise the program's own commands.
namespace LauncherTexts {

// "right-click Tavelko in your app launcher for its menu", or the commands that open the
// settings and quit. The subject names the application ("Tavelko", "it").
QString reachMenu(const QString &subject, bool entryInstalled);
// "right-click Tavelko in your app launcher", or the command that opens the settings.
QString openSettings(bool entryInstalled);
// The quoted command with that option ("settings", "quit"), kept on one line wherever the text
// around it wraps.
QString command(const QString &option);

} // namespace LauncherTexts
