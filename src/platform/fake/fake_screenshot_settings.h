/*
 * Returns two optional settings exactly as a test stored them; both start absent, which differs
 * from empty.
 */
#pragma once

#include "platform/screenshot_settings.h"

class FakeScreenshotSettings : public ScreenshotSettings
{
public:
    std::optional<QString> locationValue;
    std::optional<QString> targetValue;

    std::optional<QString> location() const override { return locationValue; }
    std::optional<QString> target() const override { return targetValue; }
};
