#pragma once

#include <QString>
#include <functional>

class ScreenshotWatcher;

// What the settings window asks of the rest of the application.
struct SettingsServices
{
    std::function<ScreenshotWatcher &()> screenshots;
    std::function<void()> requestAccessibilityTrust;
    // The tray menu's own commands, so both places behave alike.
    std::function<void()> confirmClearHistory;
    std::function<void(bool paused)> showPausedHUD;
    std::function<void()> turnOffScreenshots;
    // The maker's web site, ending in "/".
    QString makerSite;
};
