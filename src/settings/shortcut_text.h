#pragma once

#include <QString>

struct Shortcut;

// A global shortcut as a Linux user reads it: "Alt+V", "Ctrl+Shift+P", "Super+Shift+S".
QString shortcutText(const Shortcut &shortcut);
