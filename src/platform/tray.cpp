/*
 * Answers from a value fixed for testing when one is set, and otherwise asks the desktop again on
 * each call. The fixed values are process-wide and stay until they are set to none.
 */
#include "platform/tray.h"

#include <QStandardPaths>
#include <QSystemTrayIcon>

namespace {
std::optional<bool> fixedAnswer;
std::optional<bool> fixedEntry;
} // namespace

bool Tray::isAvailable()
{
    return fixedAnswer ? *fixedAnswer : QSystemTrayIcon::isSystemTrayAvailable();
}

void Tray::setAvailableForTesting(std::optional<bool> available)
{
    fixedAnswer = available;
}

bool Tray::launcherEntryInstalled()
{
    if (fixedEntry)
        return *fixedEntry;
    // An empty path means that none of the standard application folders holds the entry.
    return !QStandardPaths::locate(
        QStandardPaths::ApplicationsLocation, QStringLiteral("com.quorint.tavelko.vantor.desktop"))
                .isEmpty();
}

void Tray::setLauncherEntryForTesting(std::optional<bool> installed)
{
    fixedEntry = installed;
}
