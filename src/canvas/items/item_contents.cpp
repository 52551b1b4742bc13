/*
 * Keeps one painter per content kind in an array indexed by the kind, and defines the simpler ones
 * here: pictures, plain and coloured cards, the card beneath an open text editor, and a fallback
 * that hands the item to the store's renderer. The board looks a painter up by kind and calls
 * paint with the item and a context. Most drawing is in canvas units, but a coloured card's paper
 * is drawn in board points, with the painter scaled back for it.
 */
#include "canvas/items/item_contents.h"

#include "canvas/items/frame_content.h"
#include "canvas/items/link_card_content.h"
#include "canvas/items/note_content.h"
#include "canvas/items/sharp_image.h"
#include "canvas/items/sticky_background.h"
#include "canvas/items/text_box_content.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/font_substitutes.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

// Draws wrapped text from the top left, clipped to the rectangle. Without extra leading QPainter
// lays out the whole text at once; with it, each line is placed by hand so that the spacing can be
// added between lines.
void drawCardText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
    const QColor &color, double lineSpacing)
{
    // Margins can use up a small card: one 20 units wide with 14 on each side leaves a width of
    // -8, and nothing is drawn.
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(color);
    if (lineSpacing <= 0) {
        painter.drawText(rect, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap, text);
    } else {
        // Extra leading between lines, as the lined paper's rules expect.
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        QFontMetricsF metrics(font, painter.device());
        double y = rect.top();
        // A QTextLayout holds a single paragraph, so the text is split at its newlines and y
        // carries on from one paragraph to the next.
        for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font, painter.device());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(rect.width());
                line.setPosition(QPointF(0, 0));
                line.draw(&painter, QPointF(rect.left() - line.x(), y - line.y()));
                y += line.height() + lineSpacing;
            }
            layout.endLayout();
            if (paragraph.isEmpty())
                y += metrics.height() + lineSpacing;
        }
    }
    painter.restore();
}

// The kinds whose own views come later draw as the preview renderer draws them.
class RenderedContent : public ItemContent
{
public:
    void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const override
    {
        // The store must be set in the context for items drawn this way. The last argument is the
        // number of device pixels per canvas unit.
        context.store->render({item}, painter, context.light, context.zoom * context.pixelRatio);
    }
};

class PictureContent : public ItemContent
{
public:
    void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const override
    {
        if (!context.picture)
            return;
        const double scale = context.zoom * context.pixelRatio;
        const bool turned = normalizedQuarterTurns(item.quarterTurns) % 2 == 1;
        // An odd number of quarter turns swaps the sides, so the level is chosen by the size the
        // picture has before it is turned. At zoom 1.5 and pixel ratio 2, an item 200 by 100
        // turned once asks for 300 by 600 pixels.
        const QSizeF device = turned ? QSizeF(item.height * scale, item.width * scale)
                                     : QSizeF(item.width * scale, item.height * scale);
        drawPicture(painter, item, context.picture->levelFor(device));
    }
};

// Rounded by 10 points on screen whatever the zoom, on the translucent material.
QPainterPath screenRoundedRect(const QRectF &rect, double zoom)
{
    // The painter is in canvas units, so the radius is divided by the zoom: 5 units at zoom 2 show
    // as 10 points. The lower bound avoids a division by zero.
    const double radius = 10 / std::max(zoom, 1e-6);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// LinkCardContent::paint passes the same two colours, so a change here needs the same change there
// if the cards are to match.
QColor materialFill(bool light)
{
    return light ? QColor::fromRgbF(0.93f, 0.93f, 0.94f, 0.9f) : QColor::fromRgbF(0.2f, 0.2f, 0.21f, 0.78f);
}

void drawPlainCard(QPainter &painter, const QRectF &rect, const ItemPaintContext &context)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(screenRoundedRect(rect, context.zoom), materialFill(context.light));
    painter.restore();
}

void drawColouredCard(
    QPainter &painter, const CanvasItem &item, const QColor &fill, const ItemPaintContext &context)
{
    const QRectF rect = item.rect();
    // The paper's numbers are points on screen; draw it in those.
    const double z = context.zoom;
    painter.save();
    // The painter shrinks by the zoom and the rectangle below grows by it, so the card stays in
    // place while its paper is drawn in screen points.
    painter.scale(1 / z, 1 / z);
    StickyBackground {fill, item.style, z, item.color == QLatin1String("paper")}.paint(
        painter, QRectF(rect.x() * z, rect.y() * z, rect.width() * z, rect.height() * z));
    painter.restore();
}

class PlainCardContent : public ItemContent
{
public:
    void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const override
    {
        const QRectF rect = item.rect();
        drawPlainCard(painter, rect, context);
        // Margins and font size are in canvas units here; the painter's own scale zooms them.
        drawCardText(painter, rect.adjusted(14, 14, -14, -14), item.text.value_or(QString()),
            canvasSystemFont(14, QFont::Normal), context.primary(), 0);
    }
};

class ColouredCardContent : public ItemContent
{
public:
    void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const override
    {
        const QRectF rect = item.rect();
        const bool paper = item.color == QLatin1String("paper");
        // A colour name that yields no fill is drawn grey.
        drawColouredCard(painter, item, fillColor(item.color).value_or(QColor(Qt::gray)), context);
        const bool lined = item.style == QLatin1String("lined");
        const bool tape = item.style == QLatin1String("tape");
        const bool empty = item.text.value_or(QString()).isEmpty();
        QColor ink = paper ? QColor::fromRgbF(0.12f, 0.12f, 0.12f) : QColor(Qt::white);
        if (empty)
            ink = withOpacity(ink, 0.55);
        // On a lined card 200 units wide the text gets 200 - 2 * 26 = 148 units, against 172 on
        // the other styles.
        const double side = lined ? 26 : 14;
        // The text is dereferenced only when it is not empty, which also means that it is present.
        drawCardText(painter, rect.adjusted(side, tape ? 24 : 14, -side, -14),
            empty ? QStringLiteral("Double-click to write") : *item.text, canvasSystemFont(14, QFont::Medium),
            ink, lined ? 5 : 0);
    }
};

// The card under its editor: the editor shows the text.
class TextCardEditorContent : public ItemContent
{
public:
    void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const override
    {
        if (const std::optional<QColor> fill = fillColor(item.color))
            drawColouredCard(painter, item, *fill, context);
        else
            drawPlainCard(painter, item.rect(), context);
    }
};

} // namespace

// The default for kinds that do not override it. The result is in board points, unlike the canvas
// units paint starts from, so the rectangle and the corners are both multiplied by the zoom.
QPainterPath ItemContent::shadowShape(const CanvasItem &item, const ItemPaintContext &context) const
{
    const double z = context.zoom;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(item.x * z, item.y * z, item.width * z, item.height * z), 6 * z, 6 * z);
    return shape;
}

ItemContents::ItemContents()
{
    using Content = CanvasItemView::Content;
    const auto rendered = std::make_shared<RenderedContent>();
    // The array starts out with null pointers and the lookup dereferences its entry, so every kind
    // gets the shared fallback first. Of the kinds, only Ink still has it after the calls below.
    m_contents.fill(rendered);
    set(Content::Picture, std::make_shared<PictureContent>());
    set(Content::PlainCard, std::make_shared<PlainCardContent>());
    set(Content::ColouredCard, std::make_shared<ColouredCardContent>());
    set(Content::TextBox, std::make_shared<TextBoxContent>());
    set(Content::Frame, std::make_shared<FrameContent>());
    set(Content::Link, std::make_shared<LinkCardContent>());
    set(Content::Note, std::make_shared<NoteContent>());
    set(Content::TextCardEditor, std::make_shared<TextCardEditorContent>());
}

void ItemContents::set(CanvasItemView::Content kind, std::shared_ptr<const ItemContent> content)
{
    // The kind is the index, so contentCount has to grow with the enum. The content must not be
    // null, because operator[] dereferences it.
    m_contents[size_t(kind)] = std::move(content);
}
