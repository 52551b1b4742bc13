#pragma once

#include <Qt>

class QFont;
struct CanvasItem;

// The style fields of a text item turned into a font and alignments. The font's point size is
// the size in canvas units at `zoom`: one point is one unit on the board's 72-dpi images.
QFont textItemFont(const CanvasItem &item, double zoom);
// How the item's lines align.
Qt::Alignment textItemAlignment(const CanvasItem &item);
// Where its text sits inside the box: always at the top.
Qt::Alignment textItemFrameAlignment(const CanvasItem &item);
