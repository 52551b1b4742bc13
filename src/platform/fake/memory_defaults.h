#pragma once

#include "platform/defaults.h"

// Defaults kept in memory only.
class MemoryDefaults : public Defaults
{
public:
    MemoryDefaults() = default;
    explicit MemoryDefaults(const QJsonObject &values) { load(values); }
    // Values of any type, as another program may have stored them.
    void loadValues(const QJsonObject &values) { load(values); }
};
