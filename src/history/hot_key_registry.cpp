/*
 * Keeps one process-wide registry pointer, null until set and not owned here.
 */
#include "history/hot_key_registry.h"

namespace {
HotKeyRegistry *currentRegistry = nullptr;
}

HotKeyRegistry *HotKeyRegistry::current()
{
    return currentRegistry;
}

void HotKeyRegistry::setCurrent(HotKeyRegistry *registry)
{
    currentRegistry = registry;
}
