#pragma once

#include <QMargins>
#include <QString>

class CanvasView;
class QWidget;

// Fills the board's overlay slots this window shows beyond the drawing ones: the empty-state
// message, the zoom and tools pills, the multi-selection bar, the link card, the presentation
// click catcher and counter, the notice, export and focus-hint pills and the show-controls button.
void installOverlayHosts(CanvasView &view);

// Surface insets from the board's edges (left, top, right, bottom), by slot.
namespace OverlayInsets {
inline const QMargins zoomPill {14, 14, 14, 14};
inline const QMargins toolsPill {14, 14, 14, 14};
inline const QMargins bottomBar {0, 0, 0, 16};
inline const QMargins topPill {0, 60, 0, 0};
inline const QMargins focusHint {0, 0, 0, 18};
inline const QMargins showControls {10, 10, 10, 10};
} // namespace OverlayInsets

// The focus hint's words: "Point to the top-right corner or press Ctrl+\ to show controls".
QString focusHintText();
