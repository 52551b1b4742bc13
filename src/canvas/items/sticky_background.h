#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// A rectangle whose bottom-right corner is cut off by `fold` along both edges.
QPainterPath foldedCardPath(const QRectF &rect, double fold);
// The turned-over flap that closes the cut corner from the inside.
QPainterPath foldFlapPath(const QRectF &rect, double fold);
// Two open diagonals across the bottom-right corner, at 35 % and 75 % of the rectangle.
QPainterPath resizeGripPath(const QRectF &rect);

// The paper of a coloured card in its style ("fold", "lined", "tape" or plain), drawn in the
// card's rectangle in canvas units scaled by `zoom`.
struct StickyBackground
{
    QColor fill;
    std::optional<QString> style;
    double zoom = 1;
    bool light = false;

    // Where the rule lines of the lined style run, from the card's top edge.
    QList<double> ruleLines(double height) const;
    double lineWidth() const;
    // The tape strip before it is turned: centred on the top edge, then lifted.
    QRectF tapeRect(const QRectF &card) const;
    void paint(QPainter &painter, const QRectF &rect) const;
};
