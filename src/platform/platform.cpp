/*
 * Holds the one installed Platform pointer, which install swaps and current dereferences after
 * asserting that it is set.
 */
#include "platform/platform.h"

#include <QtGlobal>

namespace {
Platform *installed = nullptr;
}

Platform &Platform::current()
{
    Q_ASSERT_X(installed, "Platform::current", "no platform installed");
    return *installed;
}

Platform *Platform::install(Platform *platform)
{
    Platform *previous = installed;
    installed = platform;
    return previous;
}
