#pragma once

#include "platform/idle_time.h"

// The XScreenSaver extension's idle time of the X server; nothing off X11 or without it.
class X11IdleTime : public IdleTime
{
public:
    std::optional<double> secondsSinceLastInput() const override;
};
