/*
 * Applies an "Open at login" choice to the login item, and separately holds the guide's pending
 * choice in memory.
 */
#include "settings/open_at_login.h"

#include "platform/login_item.h"
#include "platform/platform.h"

namespace {
bool pending = true;
}

std::optional<QString> setOpenAtLogin(bool enable)
{
    LoginItem &item = *platform().loginItem;
    const bool enabled = item.status() == LoginItem::Status::Enabled;
    // Nothing to change counts as success. Any status other than Enabled is taken as off.
    if (enable == enabled)
        return std::nullopt;
    return enable ? item.registerItem() : item.unregisterItem();
}

bool PendingOpenAtLogin::value()
{
    return pending;
}

void PendingOpenAtLogin::set(bool value)
{
    pending = value;
}

void PendingOpenAtLogin::reset()
{
    pending = true;
}
