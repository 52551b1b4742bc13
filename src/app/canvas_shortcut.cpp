/*
 * Chooses what a press of the canvas shortcut does and which picture is added after a catch. Both
 * functions look only at the newest entry and ask the given callback whether the target canvas
 * holds it; they change nothing themselves.
 */
#include "app/canvas_shortcut.h"

#include "history/screenshot_watcher.h"

namespace CanvasShortcut {

namespace {
bool targetLacks(const ClipItem &item, const TargetHolds &targetHolds)
{
    // No canvas yet counts as lacking the item.
    return !targetHolds(item.id).value_or(false);
}
} // namespace

Step step(const QList<ClipItem> &items, Timestamp now, const TargetHolds &targetHolds, bool canvasInFront)
{
    if (!items.isEmpty()) {
        const ClipItem &newest = items.first();
        // An entry dated in the future counts as recent too.
        const bool recentScreenshot = newest.kind == ClipKind::Image
            && newest.sourceApp == ScreenshotWatcher::sourceName && now.since(newest.date) < screenshotAge;
        // An age of 119 passes the limit of 120, an age of 120 does not.
        if (recentScreenshot && targetLacks(newest, targetHolds))
            return Step::AddNewest;
    }
    return canvasInFront ? Step::HideCanvases : Step::ShowAndCatch;
}

std::optional<ClipItem> caughtPicture(const QList<ClipItem> &items, const TargetHolds &targetHolds)
{
    if (items.isEmpty() || items.first().kind != ClipKind::Image || !targetLacks(items.first(), targetHolds))
        return std::nullopt;
    return items.first();
}

} // namespace CanvasShortcut
