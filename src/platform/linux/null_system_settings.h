#pragma once

#include "platform/system_settings.h"

// Linux desktops have no addressable panes for the permissions the system links to, and
// nothing there needs granting: opening one does nothing.
class NullSystemSettings : public SystemSettings
{
public:
    void open(const QUrl &url) override { Q_UNUSED(url) }
};
