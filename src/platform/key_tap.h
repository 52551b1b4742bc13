#pragma once

#include <QList>
#include <QtGlobal>
#include <functional>
#include <optional>

// One key event as the system-wide key tap sees it.
struct TapEvent
{
    int keyCode = -1; // macOS virtual key code of the key's position; -1 for an unknown key
    quint32 modifiers = 0; // CarbonModifier mask held with it
    bool keyDown = true;
    // Posted by this process (KeyPoster): such events are never touched.
    bool ownInjection = false;

    bool operator==(const TapEvent &) const = default;
};

// What becomes of a watched event: it passes, is dropped, or passes with other modifiers.
struct TapDecision
{
    bool drop = false;
    std::optional<quint32> modifiers;

    bool operator==(const TapDecision &) const = default;
};

// The chords whose presses the tap may hold, drop or rewrite; every other key event it
// reports can only be observed.
struct TapChords
{
    int keyCode = -1;
    QList<quint32> modifiers;

    bool operator==(const TapChords &) const = default;
};

// A system-wide watch of key events on its own thread.
class KeyTap
{
public:
    using Handler = std::function<TapDecision(const TapEvent &)>;

    virtual ~KeyTap() = default;
    // Starts the watch; the handler runs on the tap's thread. When the watch cannot be set up,
    // failed runs on the main queue and the tap is stopped.
    virtual void start(const TapChords &chords, Handler handler, std::function<void()> failed) = 0;
    // Ends the watch and its thread; nothing is held afterwards.
    virtual void stop() = 0;
};
