#pragma once

#include "platform/screens.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

class QWidget;

// Transient messages that never take the keyboard or clicks: the heads-up card and the
// paste-wait pill. Main thread only.

// Shows a heads-up card for 1.6 s, replacing any still on screen.
void showHUD(const QString &symbol, const QString &title, const QString &detail);
// The heads-up card for saving of copies paused or resumed.
void showRecordingPausedHUD(bool paused);
// Shows the pill unless it is already shown.
void showPasteWait();
void hidePasteWait();

// Fades the window's opacity to the value over the duration, then runs the completion.
// Replaces a fade still running on that window. Without a compositing manager opacity has no
// effect, so the change is instant.
void animateAlpha(QWidget *window, double alpha, double duration, std::function<void()> completion = {});

// Placement in screen coordinates: the card centred with its bottom edge at 22 % of the
// visible height, the pill centred 60 points above the bottom of the visible area.
QPointF hudOrigin(const QRectF &visibleFrame);
QPointF pasteWaitOrigin(const QRectF &visibleFrame);
// The pill's screen: the first holding the pointer, else the main screen; never just the first.
std::optional<ScreenInfo> pasteWaitScreen(
    const QList<ScreenInfo> &screens, const QPointF &mouse, int mainIndex);

// The windows currently shown, for inspection.
QWidget *currentHUDPanel();
QWidget *currentPasteWaitPanel();

namespace OverlayTiming {
constexpr double fadeIn = 0.15;
constexpr double hudShown = 1.6;
constexpr double hudFadeOut = 0.35;
constexpr double pasteWaitFadeOut = 0.25;
} // namespace OverlayTiming
