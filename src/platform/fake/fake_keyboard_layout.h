#pragma once

#include "platform/key_positions.h"
#include "platform/keyboard_layout.h"

#include <map>

// A layout given as key code -> character; starts as the US layout.
class FakeKeyboardLayout : public KeyboardLayout
{
public:
    FakeKeyboardLayout()
    {
        for (const KeyPosition &position : KeyPositions::all()) {
            if (position.usCharacter && !position.keypad)
                keys[position.macKeyCode] = position.usCharacter;
        }
    }

    std::map<int, char16_t> keys;

    std::optional<int> keyCodeForCharacter(char16_t character) const override
    {
        for (const auto &[keyCode, typed] : keys) {
            if (typed == character)
                return keyCode;
        }
        return std::nullopt;
    }

    // The user switches layouts: the change notice follows at once.
    void switchTo(std::map<int, char16_t> layout)
    {
        keys = std::move(layout);
        notifyChanged();
    }
};
