/*
 * Decides from plain state values which overlays are present, where each is aligned, what the busy
 * pill says and how a change fades. The functions keep no state and touch no widgets, so a caller
 * compares two OverlayState values to learn what appears, leaves or fades. The slot numbers matter
 * here: they give the stacking order and bound the groups that fade together.
 */
#include "canvas/board/overlay_table.h"

bool overlayPresent(OverlaySlot slot, const OverlayState &s)
{
    switch (slot) {
    case OverlaySlot::DrawOverlay:
        return s.drawing;
    case OverlaySlot::ZoomPill:
        return !s.focus;
    case OverlaySlot::DrawBar:
        return s.drawing && !s.focus;
    case OverlaySlot::ToolsPill:
        return !s.focus && !s.presenting;
    case OverlaySlot::MultiSelectBar:
        // A bar for several items, so a single selected item does not bring it up.
        return s.selectedCount >= 2 && !s.focus && !s.drawing;
    case OverlaySlot::LinkEntry:
        return s.addingLink;
    case OverlaySlot::PresentingCatcher:
        return s.presenting;
    case OverlaySlot::ImageZoomPill:
        return s.zoomedImage && !s.presenting;
    case OverlaySlot::Notice:
        // Waits under the busy pill, which takes the same place.
        return s.notice && !s.exporting && s.picturesComing == 0;
    case OverlaySlot::Exporting:
        return s.exporting || s.picturesComing > 0;
    case OverlaySlot::PresentCounter:
        return s.presenting;
    case OverlaySlot::FocusHint:
        return s.showingFocusHint;
    case OverlaySlot::WindowDragArea:
        return s.focus;
    case OverlaySlot::ShowControls:
        return s.focus && s.peeking;
    case OverlaySlot::ShareDropdown:
        return s.showingShare;
    case OverlaySlot::TemplateGallery:
        return s.showingTemplates;
    }
    // Reached only by a value outside the enumeration. Leaving out a default case lets compilers
    // warn when a new slot has no condition.
    return false;
}

QList<OverlaySlot> presentOverlays(const OverlayState &state)
{
    QList<OverlaySlot> present;
    // Relies on the slots being numbered from 1 to overlaySlotCount without gaps; counting upwards
    // yields the order from bottom to top.
    for (int n = 1; n <= overlaySlotCount; ++n) {
        if (overlayPresent(OverlaySlot(n), state))
            present.append(OverlaySlot(n));
    }
    return present;
}

Qt::Alignment overlayAlignment(OverlaySlot slot)
{
    switch (slot) {
    case OverlaySlot::ZoomPill:
        return Qt::AlignBottom | Qt::AlignRight;
    case OverlaySlot::ToolsPill:
        return Qt::AlignBottom | Qt::AlignLeft;
    case OverlaySlot::DrawBar:
    case OverlaySlot::MultiSelectBar:
    case OverlaySlot::ImageZoomPill:
    case OverlaySlot::PresentCounter:
    case OverlaySlot::FocusHint:
        return Qt::AlignBottom | Qt::AlignHCenter;
    case OverlaySlot::Notice:
    case OverlaySlot::Exporting:
    case OverlaySlot::WindowDragArea:
        return Qt::AlignTop | Qt::AlignHCenter;
    case OverlaySlot::ShowControls:
    case OverlaySlot::ShareDropdown:
        return Qt::AlignTop | Qt::AlignRight;
    case OverlaySlot::DrawOverlay:
    case OverlaySlot::LinkEntry:
    case OverlaySlot::PresentingCatcher:
    case OverlaySlot::TemplateGallery:
        break;
    }
    // The slots that break out above are centred.
    return Qt::AlignCenter;
}

QString busyPillText(const OverlayState &state)
{
    // An export outranks arriving pictures: with three on their way during an export, the pill
    // still says it is exporting.
    if (state.exporting)
        return QStringLiteral("Exporting…");
    return state.picturesComing > 1 ? QStringLiteral("Adding pictures…") : QStringLiteral("Adding picture…");
}

std::optional<OverlayFade> overlayFade(OverlaySlot slot, const OverlayState &before,
    const OverlayState &after, bool reduceMotion, const QList<ViewportAnimation> &announced)
{
    // Comes before the Reduce Motion check because the announcement has already taken that into
    // account. The first one about the notice wins; with none, the notice goes on to the rules
    // below like any other slot.
    if (slot == OverlaySlot::Notice && before.notice != after.notice) {
        for (const ViewportAnimation &animation : announced) {
            if (animation.subject == ViewportAnimation::Subject::Notice)
                return OverlayFade {animation.duration};
        }
    }
    if (reduceMotion)
        return std::nullopt;
    const int n = int(slot);
    // The hint's and focus mode's animations wrap the board and overlays 1 to 12; peeking's
    // wraps those and 13 and 14.
    if (n <= int(OverlaySlot::FocusHint) && before.showingFocusHint != after.showingFocusHint)
        return OverlayFade {0.3};
    // The order settles changes that come together: if the hint and focus mode both change, slots
    // 1 to 12 fade for 0.3 and not 0.2. WindowDragArea is slot 13, so a change of focus alone
    // gives it no fade.
    if (n <= int(OverlaySlot::FocusHint) && before.focus != after.focus)
        return OverlayFade {0.2};
    // ShowControls, slot 14, can fade only by this rule.
    if (n <= int(OverlaySlot::ShowControls) && before.peeking != after.peeking)
        return OverlayFade {0.15};
    // ShareDropdown and TemplateGallery, slots 15 and 16, always end here and so switch at once.
    return std::nullopt;
}
