/*
 * Wraps a text box's text and draws it. draw builds a layout with the item's font at zoom 1 and
 * its alignment, takes place and width from textRect, and has layOut break the lines before it
 * paints them.
 */
#include "canvas/model/text_box_text.h"

#include "canvas/model/canvas_item.h"
#include "canvas/model/font_substitutes.h"
#include "canvas/model/text_item_font.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace TextBoxText {

double lineWidth(double boxWidth)
{
    // A box of 200 wraps at 178. One narrower than 42 still gets 20, so its lines can reach past
    // the edge, where draw clips them.
    return std::max(20.0, boxWidth - 2 * sideInset);
}

double layOut(QTextLayout &layout, double width)
{
    // Starting from the layout's own option keeps the alignment draw has set.
    QTextOption option = layout.textOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Advances of the outline rather than of one pixel size's hinting, so the lines keep their
    // breaks whatever size they are drawn at.
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QRectF textRect(const CanvasItem &item)
{
    return QRectF(item.x + sideInset, item.y + topInset, lineWidth(item.width),
        std::max(0.0, item.height - 2 * topInset));
}

void draw(QPainter &painter, const CanvasItem &item, const QColor &color)
{
    if (!item.text || item.text->isEmpty())
        return;
    QString text = *item.text;
    // QTextLayout breaks a line at a line separator, not at a newline.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, textItemFont(item, 1), const_cast<QImage *>(&canvasMetricsDevice()));
    QTextOption option(textItemAlignment(item));
    layout.setTextOption(option);
    const QRectF lines = textRect(item);
    layOut(layout, lines.width());
    painter.save();
    painter.setClipRect(item.rect(), Qt::IntersectClip);
    painter.setPen(color);
    layout.draw(&painter, lines.topLeft());
    painter.restore();
}

} // namespace TextBoxText
