#pragma once

#include <QString>
#include <optional>

// Registers or unregisters the application as opening at login, as the login item's status
// asks; the layer's error text on failure.
std::optional<QString> setOpenAtLogin(bool enable);

// The guide's "Open at login" choice as the user last left it: true until changed, and kept
// from one guide window to the next for the life of the process.
namespace PendingOpenAtLogin {
bool value();
void set(bool value);
// Back to the start of the process, for tests.
void reset();
} // namespace PendingOpenAtLogin
