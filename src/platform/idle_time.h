#pragma once

#include <optional>

// How long the user has not touched keyboard or pointer.
class IdleTime
{
public:
    virtual ~IdleTime() = default;
    // Seconds since the last input of any kind; nothing when it cannot be known.
    virtual std::optional<double> secondsSinceLastInput() const = 0;
};
