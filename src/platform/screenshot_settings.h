#pragma once

#include <QString>
#include <optional>

// The desktop's screenshot settings, read only: where its screenshot tool saves files and
// where it sends screenshots. A location may begin with "~" for the home folder.
class ScreenshotSettings
{
public:
    virtual ~ScreenshotSettings() = default;
    virtual std::optional<QString> location() const = 0;
    // "clipboard" when screenshots go to the clipboard instead of a file.
    virtual std::optional<QString> target() const = 0;
};
