#pragma once

#include "platform/screenshot_settings.h"

// Desktop screenshot tools on Linux save into the Pictures folder: GNOME into its
// "Screenshots" subfolder, KDE and others into Pictures itself. None is set to the clipboard
// in a way another program can read, so there is never a clipboard target.
class XdgScreenshotSettings : public ScreenshotSettings
{
public:
    std::optional<QString> location() const override;
    std::optional<QString> target() const override { return std::nullopt; }
};
