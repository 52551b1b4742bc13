/*
 * Turns an item and its shown rectangle into a text rectangle, font, alignment and colour, then
 * lays out and paints text from them through a QTextDocument. `of` and `card` each build a layout
 * for a different kind of item, and `setUp` applies one to a document. The colour is not part of
 * that setup; `paint` passes it in when drawing.
 */
#include "canvas/items/text_box_layout.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/font_substitutes.h"
#include "canvas/model/text_box_text.h"
#include "canvas/model/text_item_font.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

TextBoxLayout TextBoxLayout::of(
    const CanvasItem &item, const QRectF &shown, double zoom, const QColor &primary)
{
    // Every inset zoomed: the lines then wrap as the board draws them, at the zoom-1 width scaled.
    const double side = TextBoxText::sideInset * zoom;
    const double top = TextBoxText::topInset * zoom;
    TextBoxLayout layout;
    layout.textRect = shown.adjusted(side, top, -side, -top);
    layout.font = textItemFont(item, zoom);
    layout.alignment = textItemAlignment(item);
    layout.color = hexColor(item).value_or(primary);
    return layout;
}

TextBoxLayout TextBoxLayout::card(
    const CanvasItem &item, const QRectF &shown, double zoom, const QColor &primary)
{
    TextBoxLayout layout;
    const double padding = 10 * zoom;
    layout.textRect = shown.adjusted(padding, padding, -padding, -padding);
    layout.font = canvasSystemFont(14 * zoom, QFont::Normal);
    // An item without a fill takes the primary colour, "paper" takes near-black and other fills
    // take white.
    if (!fillColor(item.color))
        layout.color = primary;
    else if (item.color == QLatin1String("paper"))
        layout.color = QColor::fromRgbF(0.12f, 0.12f, 0.12f);
    else
        layout.color = Qt::white;
    return layout;
}

void TextBoxLayout::setUp(QTextDocument &document, const QString &text) const
{
    // The insets are already taken out of `textRect`, so a document margin would count them twice.
    document.setDocumentMargin(0);
    document.setUseDesignMetrics(true);
    document.setDefaultFont(font);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    // Has to follow `setPlainText`, which replaces the blocks that receive the alignment.
    alignBlocks(document);
    // A box narrower than its insets has a negative text width, which Qt reads as no width at all
    // and would stop wrapping; 15 wide with 10 on both sides gives -5, held at 0.
    document.setTextWidth(std::max(0.0, textRect.width()));
}

void TextBoxLayout::alignBlocks(QTextDocument &document) const
{
    // Blocks carry their own alignment, which the default text option does not give them.
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    // Merging changes the alignment alone and keeps the other block properties.
    cursor.mergeBlockFormat(format);
}

void TextBoxLayout::paint(QPainter &painter, const QString &text, const QRectF &clip) const
{
    if (text.isEmpty())
        return;
    QTextDocument document;
    // Set before the text is laid out, so that fonts are measured for the device they are drawn
    // on.
    document.documentLayout()->setPaintDevice(painter.device());
    setUp(document, text);
    painter.save();
    // `clip` is in the painter's coordinates as passed in, so it must be applied before the
    // translation. Text taller than the box is cut here.
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.translate(textRect.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, color);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}
