#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QTextDocument;
struct CanvasItem;

// Where and how a text box's text stands, shared by its idle drawing and its editor so that the
// editor's lines sit exactly where the idle lines were. Lengths are board points at the zoom; the
// font's point size is in board points too (one point per pixel on a 72-dpi device).
struct TextBoxLayout
{
    QRectF textRect;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor color;

    // A text box's editor. `shown`: the item's shown rectangle on the board; `primary`: the board's
    // label colour. Its lines stand where the idle box draws them (TextBoxText), at the zoom.
    static TextBoxLayout of(const CanvasItem &item, const QRectF &shown, double zoom, const QColor &primary);
    // A text card's editor: the system font at 14 points, 10 all round, white on a coloured card
    // (near black on paper), else the primary colour.
    static TextBoxLayout card(
        const CanvasItem &item, const QRectF &shown, double zoom, const QColor &primary);
    // The unzoomed space a note's body editor keeps on its left and right.
    static constexpr double sidePadding = 5;

    // Lays `text` out in `document` as the editor does: no document margin, design metrics,
    // wrapped at the rectangle's width, the line alignment on every paragraph.
    void setUp(QTextDocument &document, const QString &text) const;
    // Gives every paragraph of `document` the line alignment.
    void alignBlocks(QTextDocument &document) const;
    // Draws `text` as its editor would show it, clipped to `clip`; the painter is in board points.
    void paint(QPainter &painter, const QString &text, const QRectF &clip) const;
};
