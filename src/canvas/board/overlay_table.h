#pragma once

#include "canvas/board/viewport_animation.h"

#include <QList>
#include <QString>
#include <Qt>
#include <optional>

// The sixteen floating overlays of a canvas window, bottom to top.
enum class OverlaySlot {
    DrawOverlay = 1,
    ZoomPill,
    DrawBar,
    ToolsPill,
    MultiSelectBar,
    LinkEntry,
    PresentingCatcher,
    ImageZoomPill,
    Notice,
    Exporting,
    PresentCounter,
    FocusHint,
    WindowDragArea,
    ShowControls,
    ShareDropdown,
    TemplateGallery,
};
constexpr int overlaySlotCount = 16;

// What the overlay conditions read.
struct OverlayState
{
    bool drawing = false;
    bool focus = false;
    bool presenting = false;
    qsizetype selectedCount = 0;
    bool addingLink = false;
    bool zoomedImage = false;
    bool notice = false;
    bool exporting = false;
    // Pictures on their way that took more than a moment; they share the export pill.
    int picturesComing = 0;
    bool showingFocusHint = false;
    bool peeking = false;
    bool showingShare = false;
    bool showingTemplates = false;

    bool operator==(const OverlayState &) const = default;
};

bool overlayPresent(OverlaySlot slot, const OverlayState &state);
// The present overlays, bottom to top.
QList<OverlaySlot> presentOverlays(const OverlayState &state);
Qt::Alignment overlayAlignment(OverlaySlot slot);
// What the busy pill of the Exporting slot says.
QString busyPillText(const OverlayState &state);

// How an overlay that appears or disappears with a change fades: as its owner announced the
// change (the notice leaving), else the animation wrapping it whose key changed, the innermost
// first; none under Reduce Motion or outside all three. An announcement already carries its
// owner's Reduce Motion decision.
struct OverlayFade
{
    double duration = 0;

    bool operator==(const OverlayFade &) const = default;
};
std::optional<OverlayFade> overlayFade(OverlaySlot slot, const OverlayState &before,
    const OverlayState &after, bool reduceMotion, const QList<ViewportAnimation> &announced = {});
