#pragma once

#include <functional>
#include <optional>

// The current keyboard layout: which key position types a character.
class KeyboardLayout
{
public:
    virtual ~KeyboardLayout() = default;

    // The macOS virtual key code of the first position (in ascending order) whose unshifted
    // level types the character; none when no key does or no layout is known.
    virtual std::optional<int> keyCodeForCharacter(char16_t character) const = 0;

    // Runs on the main thread after each change of the layout.
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

protected:
    void notifyChanged() const
    {
        if (m_changeHandler)
            m_changeHandler();
    }

private:
    std::function<void()> m_changeHandler;
};
