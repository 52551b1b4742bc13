#pragma once

#include "history/clip_item.h"

#include <functional>

// The decisions of the canvas shortcut, taken from the facts of the moment so that the
// app-wide state only carries them out on the canvas windows.
namespace CanvasShortcut {

// A screenshot this recent is brought onto the canvas by the shortcut.
constexpr double screenshotAge = 120;

enum class Step {
    AddNewest, // show the canvas and add the newest history entry to it
    HideCanvases, // a canvas is in front: put every canvas window away
    ShowAndCatch, // show the canvas and wait briefly for the next screenshot
};

// Whether the canvas about to be shown holds an item made from this history entry;
// no value when there is no such canvas yet.
using TargetHolds = std::function<std::optional<bool>(const QUuid &clipID)>;

// items: the history, newest first. canvasInFront: a canvas window is visible, the application
// is active and its key window belongs to a canvas document.
Step step(const QList<ClipItem> &items, Timestamp now, const TargetHolds &targetHolds, bool canvasInFront);

// After a caught screenshot: the newest entry when it is a picture of any source that the
// target canvas does not hold yet.
std::optional<ClipItem> caughtPicture(const QList<ClipItem> &items, const TargetHolds &targetHolds);

} // namespace CanvasShortcut
