/*
 * Reports the idle seconds a test sets; unset, it reports no value.
 */
#pragma once

#include "platform/idle_time.h"

class FakeIdleTime : public IdleTime
{
public:
    std::optional<double> seconds;
    std::optional<double> secondsSinceLastInput() const override { return seconds; }
};
