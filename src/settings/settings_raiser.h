#pragma once

#include <functional>

class QWidget;

// Brings the settings window in front of other applications: the application becomes a
// regular one, shows the window, finds it, lifts it onto the current desktop and keeps
// asking for the focus until it has it; closing the window makes it an accessory again.
namespace SettingsRaiser {
constexpr double lookDelay = 0.1;
constexpr int lastLook = 10;
constexpr double reactivationDelay = 0.25;
constexpr int reactivations = 8;

void openSettingsInFront(const std::function<void()> &showWindow);
void raiseSettingsWindow(int attempt);
// The first top-level window whose object name holds "Settings".
QWidget *findSettingsWindow();
} // namespace SettingsRaiser
