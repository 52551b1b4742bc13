#pragma once

#include "canvas/model/canvas_item.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

// How a sample text box is set. The font "system" means the text keeps no font of its own.
struct TextStyle
{
    QString font;
    qreal size;
    bool bold = false;
    bool italic = false;
    std::optional<QString> textColor;
    std::optional<QString> align;

    TextStyle(QString fontName, qreal pointSize)
        : font(std::move(fontName))
        , size(pointSize)
    {
    }
    TextStyle inBold() const;
    TextStyle inItalic() const;
    TextStyle coloured(const QString &colour) const;
    TextStyle aligned(const QString &alignment) const;
};

// The text-box factory of the sample boards.
CanvasItem makeTemplateText(const QString &text, qreal dx, qreal dy, qreal width, qreal height,
    const QString &font, qreal size, bool bold, bool italic, const std::optional<QString> &textColor,
    const std::optional<QString> &align, qreal anchorX, qreal anchorY);
// The arrow factory: joins two items made in the same build; its box spans both of theirs.
CanvasItem makeTemplateArrow(const CanvasItem &from, const CanvasItem &to, bool plain);

NoteMark penMark(const QString &color, qreal width, QList<qreal> points);
// A pen mark in the note's own ink colour.
NoteMark inkMark(qreal width, QList<qreal> points);
NoteMark highlighterMark(const QString &color, qreal width, QList<qreal> points);

// Collects one sample board in build order, every item placed at anchor + offset.
class TemplateBoard
{
public:
    explicit TemplateBoard(QPointF anchor)
        : m_anchor(anchor)
    {
    }

    void text(qreal dx, qreal dy, qreal width, qreal height, const TextStyle &style, const QString &text);
    // A tinted note; the returned item stays valid until the next addition.
    CanvasItem &note(qreal dx, qreal dy, qreal width, qreal height, const QString &color,
        const QString &title, const QString &text);
    CanvasItem &solidNote(qreal dx, qreal dy, qreal width, qreal height, const QString &color,
        const QString &title, const QString &text);
    void picture(qreal dx, qreal dy, qreal width, qreal height, const QString &bundleName);
    void frame(qreal dx, qreal dy, qreal width, qreal height, const QString &label);
    // Joins two items added earlier, numbered from 1 in build order like the rows of a layout table.
    void arrow(int fromRow, int toRow, bool plain = false);
    void plainArrow(int fromRow, int toRow) { arrow(fromRow, toRow, true); }

    QList<CanvasItem> take() { return std::move(m_items); }

private:
    CanvasItem placed(qreal dx, qreal dy, qreal width, qreal height) const;

    QPointF m_anchor;
    QList<CanvasItem> m_items;
};
