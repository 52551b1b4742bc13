/*
 * Reads the preference on each call; without defaults or a stored value it counts as off.
 */
#include "platform/reduce_motion.h"

#include "platform/defaults.h"
#include "platform/platform.h"

bool ReduceMotion::isOn()
{
    const Defaults *defaults = platform().defaults;
    return defaults && defaults->boolValue(key).value_or(false);
}
