#pragma once

#include <optional>

// Whether the desktop shows tray icons. Where it does not, the desktop entry's actions and the
// shortcuts are the way in, and the texts that would send the user to the tray say so.
namespace Tray {
bool isAvailable();
// Fixes the answer (the fake platform says yes); none asks the desktop again.
void setAvailableForTesting(std::optional<bool> available);

// Whether the program's desktop entry is installed, so the app launcher lists it with its
// actions; a build run from its folder has none.
bool launcherEntryInstalled();
void setLauncherEntryForTesting(std::optional<bool> installed);
} // namespace Tray
