/*
 * Builds the items of a sample board. A TemplateBoard holds an anchor point and a growing list:
 * each adding call shifts its offsets by the anchor, makes an item with a fresh id and appends it,
 * and arrows then name earlier items by their place in that list. Text boxes and arrows come from
 * free functions that also work without a board. The style and mark helpers return new values and
 * leave their source as it was. take() hands the list over once the board is complete.
 */
#include "canvas/templates/template_board.h"

#include "canvas/model/stroke_geometry.h"

#include <QUuid>
#include <algorithm>

TextStyle TextStyle::inBold() const
{
    // Changes a copy, so one base style can serve several texts and the calls can be chained.
    TextStyle style = *this;
    style.bold = true;
    return style;
}

TextStyle TextStyle::inItalic() const
{
    TextStyle style = *this;
    style.italic = true;
    return style;
}

TextStyle TextStyle::coloured(const QString &colour) const
{
    TextStyle style = *this;
    style.textColor = colour;
    return style;
}

TextStyle TextStyle::aligned(const QString &alignment) const
{
    TextStyle style = *this;
    style.align = alignment;
    return style;
}

CanvasItem makeTemplateText(const QString &text, qreal dx, qreal dy, qreal width, qreal height,
    const QString &font, qreal size, bool bold, bool italic, const std::optional<QString> &textColor,
    const std::optional<QString> &align, qreal anchorX, qreal anchorY)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    item.x = anchorX + dx;
    item.y = anchorY + dy;
    item.width = width;
    item.height = height;
    item.fill = QStringLiteral("clear");
    // "system" is never stored as a font name; the item's font is simply left as it was made.
    if (font != QLatin1String("system"))
        item.font = font;
    item.fontSize = size;
    // Flags are stored only when set, never as false.
    if (bold)
        item.bold = true;
    if (italic)
        item.italic = true;
    item.textColor = textColor;
    item.align = align;
    return item;
}

CanvasItem makeTemplateArrow(const CanvasItem &from, const CanvasItem &to, bool plain)
{
    CanvasItem arrow;
    arrow.id = QUuid::createUuid();
    arrow.kind = QStringLiteral("arrow");
    arrow.from = from.id;
    arrow.to = to.id;
    // Two 100 by 50 items at (0, 0) and (200, 100) give the arrow a box at (0, 0) of 300 by 150.
    const QRectF box = unionOf(from.rect(), to.rect());
    arrow.x = box.x();
    arrow.y = box.y();
    arrow.width = box.width();
    arrow.height = box.height();
    if (plain)
        arrow.plain = true;
    return arrow;
}

NoteMark penMark(const QString &color, qreal width, QList<qreal> points)
{
    NoteMark mark;
    mark.points = std::move(points);
    mark.color = color;
    mark.width = width;
    return mark;
}

NoteMark inkMark(qreal width, QList<qreal> points)
{
    return penMark(QStringLiteral("ink"), width, std::move(points));
}

NoteMark highlighterMark(const QString &color, qreal width, QList<qreal> points)
{
    NoteMark mark = penMark(color, width, std::move(points));
    mark.highlighter = true;
    return mark;
}

CanvasItem TemplateBoard::placed(qreal dx, qreal dy, qreal width, qreal height) const
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.x = m_anchor.x() + dx;
    item.y = m_anchor.y() + dy;
    item.width = width;
    item.height = height;
    return item;
}

void TemplateBoard::text(
    qreal dx, qreal dy, qreal width, qreal height, const TextStyle &style, const QString &text)
{
    m_items.append(makeTemplateText(text, dx, dy, width, height, style.font, style.size, style.bold,
        style.italic, style.textColor, style.align, m_anchor.x(), m_anchor.y()));
}

CanvasItem &TemplateBoard::note(qreal dx, qreal dy, qreal width, qreal height, const QString &color,
    const QString &title, const QString &text)
{
    CanvasItem item = placed(dx, dy, width, height);
    item.text = text;
    item.color = color;
    item.title = title;
    m_items.append(item);
    // Hands out the element in the list, not the local copy, so what the caller sets on it reaches
    // the board.
    return m_items.last();
}

CanvasItem &TemplateBoard::solidNote(qreal dx, qreal dy, qreal width, qreal height, const QString &color,
    const QString &title, const QString &text)
{
    CanvasItem &item = note(dx, dy, width, height, color, title, text);
    item.fill = QStringLiteral("solid");
    return item;
}

void TemplateBoard::picture(qreal dx, qreal dy, qreal width, qreal height, const QString &bundleName)
{
    CanvasItem item = placed(dx, dy, width, height);
    item.imageName = bundleName;
    m_items.append(item);
}

void TemplateBoard::frame(qreal dx, qreal dy, qreal width, qreal height, const QString &label)
{
    CanvasItem item = placed(dx, dy, width, height);
    item.kind = QStringLiteral("frame");
    item.text = label;
    m_items.append(item);
}

// Every addition takes a row, arrows and frames included, so inserting an item shifts the numbers
// of those after it. arrow(1, 3) joins m_items[0] and m_items[2]; a row below 1 or above the count
// breaks the precondition of at().
void TemplateBoard::arrow(int fromRow, int toRow, bool plain)
{
    // Copies first: appending may move the list's storage.
    const CanvasItem from = m_items.at(fromRow - 1);
    const CanvasItem to = m_items.at(toRow - 1);
    m_items.append(makeTemplateArrow(from, to, plain));
}
