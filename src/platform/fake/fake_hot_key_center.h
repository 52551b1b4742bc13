#pragma once

#include "platform/hot_key_center.h"

#include <set>
#include <utility>

class FakeHotKeyCenter : public HotKeyCenter
{
public:
    using Combination = std::pair<quint32, quint32>; // key code, modifiers
    // Combinations another client holds: grabbing them is refused.
    std::set<Combination> heldElsewhere;
    // Combinations this process holds now.
    std::set<Combination> grabbed;

    // The user presses a combination; only a held one reaches this process.
    void press(quint32 keyCode, quint32 modifiers)
    {
        if (grabbed.count({keyCode, modifiers}))
            pressed(keyCode, modifiers);
    }

protected:
    bool grab(quint32 keyCode, quint32 modifiers) override
    {
        if (heldElsewhere.count({keyCode, modifiers}))
            return false;
        grabbed.insert({keyCode, modifiers});
        return true;
    }
    void ungrab(quint32 keyCode, quint32 modifiers) override { grabbed.erase({keyCode, modifiers}); }
};
