// CanvasStore rendering: drawing items, the preview picture written after changes, and PDF data.
#include "canvas/model/canvas_store.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/font_substitutes.h"
#include "canvas/model/link_card_layout.h"
#include "canvas/model/stroke_geometry.h"
#include "canvas/model/text_box_text.h"
#include "history/inline_image_draw.h"
#include "history/picture_source.h"
#include "platform/held_folder.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <cmath>

namespace {

// Turns a list of canvas items into painter calls, with one helper per kind of item and
// CanvasStore::render choosing between them. The PNG and PDF exports both measure the content with
// contentBounds, paint a grey ground, shift the painter so the bounds start at zero and then call
// render. A change reaches the preview in steps: schedulePreview delays it, writePreviewIfDirty
// copies the items and hands them to a serial queue, and writePreview encodes and stores the
// picture there. Content with no drawable bounds gives empty bytes, which the preview path turns
// into removal of the file.
const QString previewFileName = QStringLiteral("preview.png");

// A render of nothing leaves no preview standing for the canvas.
void writePreviewFile(const HeldFolder &folder, const QByteArray &png)
{
    // Empty bytes are how previewPNG reports that it had nothing to draw or could not draw it, so
    // an older picture is removed in those cases too.
    if (png.isEmpty())
        folder.remove(previewFileName);
    else
        folder.writeAtomically(previewFileName, png);
}
// Fonts are sized in points; at 72 dots per inch a point is a canvas unit.
constexpr int dotsPerMeterAt72 = 2835;

// Used by both the PNG and the PDF, so the two exports share one ground; it sits slightly apart
// from the card grey in render, 0.96 against 0.93 when light and 0.11 against 0.22 when dark.
QColor backgroundGrey(bool light)
{
    const float level = light ? 0.96f : 0.11f;
    return QColor::fromRgbF(level, level, level);
}

// Wraps at the rectangle's width and is cut off at its bottom.
void drawText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
    const QColor &color, Qt::Alignment alignment = Qt::AlignLeft)
{
    // Callers subtract padding without checking the result, so the size can arrive negative: a
    // frame 20 wide asks for a title 20 - 24 = -4 wide, and nothing is drawn.
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty())
        return;
    painter.save();
    // Intersecting keeps whatever clip the caller already set; replacing it would let text escape
    // that clip.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, int(alignment | Qt::AlignTop) | Qt::TextWordWrap, text);
    painter.restore();
}

QPainterPath roundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPen roundPen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The two colours that depend on light or dark mode. The base is black on light and white on dark,
// and helpers fade it by opacity for borders and arrows; the card colour fills items that have no
// colour of their own.
struct Theme
{
    QColor base;
    QColor card;
};

void drawFrame(QPainter &painter, const CanvasItem &item, const Theme &theme)
{
    const QRectF rect = item.rect();
    const auto fill = fillColor(item.color);
    const QPainterPath path = roundedRect(rect, 14);
    // A coloured frame is tinted at 14 percent and an uncoloured one at 5 percent of the base, so
    // the ground still shows through.
    painter.fillPath(path, fill ? withOpacity(*fill, 0.14) : withOpacity(theme.base, 0.05));
    painter.strokePath(path, QPen(withOpacity(theme.base, 0.18), 1));
    const QString title = item.text && !item.text->isEmpty() ? *item.text : QStringLiteral("Dorel");
    drawText(painter, QRectF(rect.left() + 12, rect.top() + 10, rect.width() - 24, 22), title,
        canvasSystemFont(13, QFont::DemiBold), withOpacity(theme.base, 0.85));
}

void drawInk(QPainter &painter, const CanvasItem &item)
{
    // Being a highlighter affects both the colour lookup and the default width, 16 instead of 3; a
    // width stored on the item wins over either default.
    const bool highlighter = item.highlighter.value_or(false);
    const QPainterPath path = InkShape {item.strokes.value_or(QList<QList<double>> {})}.path(item.rect());
    painter.strokePath(
        path, roundPen(textColor(item.color, highlighter), item.stroke.value_or(highlighter ? 16 : 3)));
}

void drawNote(QPainter &painter, const CanvasItem &item, bool light)
{
    const QRectF rect = item.rect();
    const StickyColors colors = stickyColors(item.color, item.fill == QLatin1String("solid"), light);
    const QPainterPath path = roundedRect(rect, 14);
    painter.fillPath(path, colors.fill);
    if (colors.border)
        painter.strokePath(path, QPen(*colors.border, 1));
    // Notes under 130 wide get smaller padding and a smaller title font, leaving more room for
    // words: at 120 wide the text column is 120 - 2 * 10 = 100.
    const bool narrow = rect.width() < 130;
    const double p = narrow ? 10 : 16;
    const QString title = item.title && !item.title->isEmpty() ? *item.title : QStringLiteral("Note");
    drawText(painter, QRectF(rect.left() + p, rect.top() + 12, rect.width() - 2 * p, 22), title,
        canvasSystemFont(narrow ? 12 : 15, QFont::Bold), colors.ink);
    // The body starts 44 below the top and ends 14 above the bottom, hence the 58. A note 50 high
    // would give -8, which is raised to 0 and makes drawText skip the body.
    drawText(painter,
        QRectF(rect.left() + p, rect.top() + 44, rect.width() - 2 * p, std::max(rect.height() - 58, 0.0)),
        *item.text, canvasSystemFont(14, QFont::Medium), colors.ink);
    painter.save();
    // Marks are clipped to the rounded outline, so a wide stroke near a corner can't paint outside
    // the note.
    painter.setClipPath(path, Qt::IntersectClip);
    for (const NoteMark &mark : item.marks.value_or(QList<NoteMark> {})) {
        const QPainterPath stroke = InkShape {{mark.points}}.path(rect);
        const double alpha = mark.highlighter.value_or(false) ? 0.38 : 1;
        // The note's own ink colour is passed along with the mark's colour, and highlighter marks
        // are drawn at 0.38 opacity so the text beneath stays readable.
        painter.strokePath(
            stroke, roundPen(withOpacity(inkColor(mark.color, colors.ink), alpha), mark.width));
    }
    painter.restore();
}

// Relies on render having checked that the item has text, since the text is read here without
// another test.
void drawPlainCard(QPainter &painter, const CanvasItem &item, const Theme &theme)
{
    const QRectF rect = item.rect();
    painter.fillPath(roundedRect(rect, item.color ? 6 : 10), fillColor(item.color).value_or(theme.card));
    // Text colour follows the fill: the theme's base on an uncoloured card, near black on paper in
    // both modes, and white on the other colours.
    QColor color = theme.base;
    if (item.color == QLatin1String("paper"))
        color = QColor::fromRgbF(0.12f, 0.12f, 0.12f);
    else if (item.color)
        color = QColor(Qt::white);
    drawText(painter, rect.adjusted(14, 14, -14, -14), *item.text,
        canvasSystemFont(14, item.color ? QFont::Medium : QFont::Normal), color);
}

void drawTextBox(QPainter &painter, const CanvasItem &item, const Theme &theme)
{
    TextBoxText::draw(painter, item, hexColor(item).value_or(theme.base));
}

} // namespace

// Painter transforms act on the picture in reverse order of these calls: it is turned first, then
// flipped along the canvas axes, then moved to the item's centre. Swapping the turn and the flip
// would change the result for a picture turned by an odd number of quarters.
void drawPicture(QPainter &painter, const CanvasItem &item, const QImage &picture)
{
    const int q = normalizedQuarterTurns(item.quarterTurns);
    // The item's size describes the picture after turning, so odd turns swap the sides beforehand.
    // An item 200 by 100 with one turn is drawn as 100 by 200, and the rotation makes it fill 200
    // by 100.
    const QSizeF drawn = q % 2 == 1 ? QSizeF(item.height, item.width) : QSizeF(item.width, item.height);
    painter.save();
    painter.translate(item.rect().center());
    painter.scale(item.flipH.value_or(false) ? -1 : 1, item.flipV.value_or(false) ? -1 : 1);
    painter.rotate(q * 90.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawImageInline(
        painter, QRectF(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height()), picture);
    painter.restore();
}

// Arrows are left out because render derives their ends from the items they join and not from a
// rectangle of their own. A canvas holding nothing but arrows therefore counts as empty.
std::optional<QRectF> unionOfContent(const QList<CanvasItem> &items)
{
    // A plain list rather than a view pipeline: clang's sanitizer build cannot read
    // libstdc++ 12's range adaptors over a QList.
    QList<QRectF> rects;
    for (const CanvasItem &item : items) {
        if (!item.isArrow())
            rects.append(item.rect());
    }
    return unionOf(rects);
}

// Adds a margin of 6 percent of the longer side on all four sides: content 1000 by 500 gets 60
// each way and becomes 1120 by 620. Returns nothing when there is no content or the size is
// unusable.
std::optional<QRectF> contentBounds(const QList<CanvasItem> &items)
{
    const std::optional<QRectF> bounds = unionOfContent(items);
    if (!bounds)
        return std::nullopt;
    const double m = 0.06 * std::max(bounds->width(), bounds->height());
    const QRectF grown = bounds->adjusted(-m, -m, m, m);
    // Writing the test as not greater than zero also rejects a size that is not a number, and the
    // finite check stops infinite sizes before callers divide by them.
    if (!std::isfinite(grown.width()) || !std::isfinite(grown.height()) || !(grown.width() > 0)
        || !(grown.height() > 0))
        return std::nullopt;
    return grown;
}

// Draws in canvas units, so the caller must already have scaled and shifted the painter. The scale
// argument moves nothing; it only decides how many pixels are requested for pictures.
void CanvasStore::render(const QList<CanvasItem> &items, QPainter &painter, bool light, double scale) const
{
    const Theme theme {light ? QColor(Qt::black) : QColor(Qt::white),
        light ? QColor::fromRgbF(0.93f, 0.93f, 0.93f) : QColor::fromRgbF(0.22f, 0.22f, 0.22f)};
    // Looks up arrow ends by id. If two items share an id, the first one in the list supplies the
    // rectangle.
    QHash<QUuid, QRectF> rects;
    for (const CanvasItem &item : items) {
        if (!rects.contains(item.id))
            rects.insert(item.id, item.rect());
    }
    // Holds pointers into the caller's list, which must stay unchanged until drawing ends. One
    // pass per layer puts frames at the back, then arrows, then other items, then ink on top,
    // while items within a layer keep their list order.
    QList<const CanvasItem *> ordered;
    ordered.reserve(items.size());
    for (const auto &layer :
        {std::function<bool(const CanvasItem &)>([](const CanvasItem &i) { return i.isFrame(); }),
            std::function<bool(const CanvasItem &)>([](const CanvasItem &i) { return i.isArrow(); }),
            std::function<bool(const CanvasItem &)>(
                [](const CanvasItem &i) { return !i.isFrame() && !i.isArrow() && !i.isInk(); }),
            std::function<bool(const CanvasItem &)>([](const CanvasItem &i) { return i.isInk(); })}) {
        for (const CanvasItem &item : items) {
            if (layer(item))
                ordered.append(&item);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const CanvasItem *entry : std::as_const(ordered)) {
        const CanvasItem &item = *entry;
        // Each item draws between a save and a restore, so a pen, clip or transform left by one
        // can't affect the next; the hints set above the loop are inherited by all.
        painter.save();
        if (item.isFrame()) {
            drawFrame(painter, item, theme);
        } else if (item.isArrow()) {
            // An arrow is skipped when either end is unset or names an item that is not in this
            // list, which can happen when only some of the items are exported.
            if (item.from && item.to && rects.contains(*item.from) && rects.contains(*item.to)) {
                // Each end is worked out from its own rectangle and the centre of the opposite
                // one, so arrows follow their items without storing coordinates.
                const QRectF a = rects.value(*item.from);
                const QRectF z = rects.value(*item.to);
                const QPainterPath path = ArrowShape {arrowEndpoint(a, z.center()),
                    arrowEndpoint(z, a.center()), !item.plain.value_or(false)}
                                              .path();
                QPen pen(withOpacity(theme.base, 0.8), 2);
                pen.setCapStyle(Qt::RoundCap);
                painter.strokePath(path, pen);
            }
        } else if (item.isInk()) {
            drawInk(painter, item);
        } else if (item.isLink()) {
            // The board's card, so an export shows what the canvas shows.
            const std::optional<QImage> picture = LinkCardLayout::picture(item, this);
            LinkCardLayout::make(item, item.rect(), 1, picture.has_value())
                .paint(painter, picture ? &*picture : nullptr, theme.card, theme.base,
                    withOpacity(theme.base, 0.6));
        } else if (const auto picture = item.imageName
                ? thumbnail(item, int(std::ceil(std::max(item.width, item.height) * scale)))
                : std::nullopt) {
            drawPicture(painter, item, *picture);
        } else if (item.fill == QLatin1String("clear") && item.text) {
            drawTextBox(painter, item, theme);
        } else if (item.isNote()) {
            drawNote(painter, item, light);
        } else if (item.text) {
            drawPlainCard(painter, item, theme);
        }
        painter.restore();
    }
}

QByteArray CanvasStore::previewPNG(
    const std::optional<QList<CanvasItem>> &items, std::optional<bool> light, double longSide) const
{
    // Given items are drawn instead of the store's own, which lets the background render work from
    // its copy; an unset mode falls back to the board's setting and then to dark.
    const QList<CanvasItem> &drawn = items ? *items : m_items;
    const bool isLight = light.value_or(meta.light.value_or(false));
    const auto bounds = contentBounds(drawn);
    if (!bounds)
        return {};
    // Fits the longer side to the requested length: bounds of 1120 by 620 with a long side of 560
    // give a scale of 0.5 and an image of 560 by 310.
    const double s = longSide / std::max(bounds->width(), bounds->height());
    if (!std::isfinite(s))
        return {};
    const double w = std::trunc(bounds->width() * s);
    const double h = std::trunc(bounds->height() * s);
    // Checked while still floating point, because converting an out-of-range double to int is
    // undefined; a side that truncates to zero is refused as well.
    if (!(w > 0) || !(h > 0) || w > 1e5 || h > 1e5)
        return {};
    QImage image(int(w), int(h), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return {};
    image.setDotsPerMeterX(dotsPerMeterAt72);
    image.setDotsPerMeterY(dotsPerMeterAt72);
    image.fill(backgroundGrey(isLight));
    QPainter painter(&image);
    // The shift is given in canvas units and the scale is applied after it, so the top left of the
    // bounds lands on pixel zero.
    painter.scale(s, s);
    painter.translate(-bounds->x(), -bounds->y());
    render(drawn, painter, isLight, s);
    painter.end();
    return PictureSource::encodePNG(image);
}

QByteArray CanvasStore::pdfData(
    const std::optional<QList<CanvasItem>> &items, std::optional<bool> light) const
{
    const QList<CanvasItem> &drawn = items ? *items : m_items;
    const bool isLight = light.value_or(meta.light.value_or(false));
    const auto bounds = contentBounds(drawn);
    if (!bounds)
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the writer before the bytes are returned, so the document is
        // complete by then.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so canvas units need no scaling and
        // the page is exactly as large as the bounds.
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Exact matching stops Qt from replacing a size close to a standard one with that standard
        // page.
        writer.setPageSize(QPageSize(bounds->size(), QPageSize::Point, QString(), QPageSize::ExactMatch));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        painter.fillRect(QRectF(QPointF(0, 0), bounds->size()), backgroundGrey(isLight));
        painter.translate(-bounds->x(), -bounds->y());
        // Pictures are requested at twice their canvas size, so a 300 wide picture asks for 600
        // pixels and stays sharper when the page is enlarged.
        render(drawn, painter, isLight, 2);
        painter.end();
    }
    return data;
}

// Being serial, it runs renders one after another in the order submitted, so an older picture
// can't overwrite a newer one.
SerialQueue &CanvasStore::previewQueue()
{
    return platform().dispatcher->serialQueue(QStringLiteral("tavelko.canvas.preview"));
}

// Each call cancels the waiting one and restarts the delay, so a burst of changes leads to one
// render after the last of them.
void CanvasStore::schedulePreview()
{
    if (previewWork)
        previewWork->cancel();
    // The delayed task may outlive the store, so it holds a guarded pointer and does nothing once
    // the store is gone.
    const QPointer<CanvasStore> self(this);
    previewWork = platform().mainQueue->asyncAfter(previewDelay, [self] {
        if (self)
            self->writePreviewIfDirty();
    });
}

void CanvasStore::writePreviewIfDirty()
{
    if (!previewDirty)
        return;
    // Cleared before the work is queued, so a change made while the render runs can set it again
    // and be picked up by a later write.
    previewDirty = false;
    // The list is implicitly shared, so this copy is cheap, and later edits to the store's list
    // detach from it instead of changing what the queue reads.
    const QList<CanvasItem> items = m_items;
    const bool light = meta.light.value_or(false);
    const std::shared_ptr<const HeldFolder> folder = m_held;
    const std::shared_ptr<std::atomic<bool>> alive = m_alive;
    // A raw pointer does not keep the store alive; the shared flag captured beside it is what
    // tells the queued task whether the pointer may still be used.
    const CanvasStore *store = this;
    m_previewSubmitted = true;
    previewQueue().async(
        [items, light, folder, store, alive] { writePreview(items, light, folder, store, alive); });
}

void CanvasStore::writePreview(const QList<CanvasItem> &items, bool light,
    const std::shared_ptr<const HeldFolder> &folder, const CanvasStore *store,
    const std::shared_ptr<std::atomic<bool>> &alive)
{
    // The store waits in its destructor for a render that got past this check.
    if (!*alive)
        return;
    writePreviewFile(*folder, store->previewPNG(items, light, previewLongSide));
}

// Renders and writes before returning, without the queue. Clearing the dirty flag makes an already
// scheduled write find nothing to do; when a file exists the flag is left as it was.
void CanvasStore::writePreviewIfMissing()
{
    if (m_held->hasFile(previewFileName))
        return;
    previewDirty = false;
    writePreviewFile(*m_held, previewPNG(std::nullopt, std::nullopt, previewLongSide));
}
