#pragma once

class HotKey;

// The application's two global hot keys. The application sets itself here at start, so that
// saving a shortcut and a keyboard layout change register the pair again.
class HotKeyRegistry
{
public:
    virtual ~HotKeyRegistry() = default;
    virtual void registerHotKeys() = 0;
    virtual HotKey *hotKey() const = 0;
    virtual HotKey *canvasHotKey() const = 0;

    // None until the application sets one.
    static HotKeyRegistry *current();
    // The registry unsets itself when it goes.
    static void setCurrent(HotKeyRegistry *registry);
};
