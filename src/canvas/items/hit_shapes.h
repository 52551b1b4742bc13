#pragma once

#include <QPainterPath>
#include <QRectF>

// A frame takes hits on its top band and on 8-point strips along its other edges, so that
// clicks in its empty middle reach what lies below.
struct FrameHitShape
{
    double band = 34;

    QPainterPath path(const QRectF &rect) const;
};

// Whether the pen row of a note shown at `shown` on a board `boardHeight` points high goes above
// it: when the note's bottom lies within 114 points of the board's bottom.
bool penRowAbove(const QRectF &shown, double boardHeight);

// A note being drawn on also takes hits on the strip of its pen row, above or below it.
struct PenRowHitShape
{
    double extra = 42;
    double rowWidth = 360;
    bool above = false;

    QPainterPath path(const QRectF &rect) const;
};
