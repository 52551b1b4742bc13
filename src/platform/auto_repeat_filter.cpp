#include "platform/auto_repeat_filter.h"

bool AutoRepeatFilter::press(int keyCode, unsigned long time)
{
    const auto held = m_held.constFind(keyCode);
    const bool heldRecently = held != m_held.cend() && time - *held < maxRepeatGap;
    // Without detectable auto-repeat each repeat is a release and a press at the same time.
    const bool pairedRepeat = m_lastRelease && *m_lastRelease == std::pair {keyCode, time};
    m_held.insert(keyCode, time);
    return !heldRecently && !pairedRepeat;
}

void AutoRepeatFilter::release(int keyCode, unsigned long time)
{
    m_held.remove(keyCode);
    m_lastRelease = std::pair {keyCode, time};
}
