// The board's renderings: made, mended, drawn and kept within their budget.
#include "canvas/board/board_widget.h"

#include "canvas/board/board_widget_internal.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/items/note_content.h"
#include "canvas/items/sharp_image.h"
#include "canvas/model/canvas_store.h"
#include "history/inline_image_draw.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "ui/card_shadow.h"

#include <QPainter>
#include <QRegion>
#include <cmath>

namespace {

// 72 dots per inch over 0.0254 m per inch gives 2834.6, rounded to a whole number for QImage.
constexpr int dotsPerMeterAt72 = 2835;

// Whether two slots of a note look alike but for its marks.
bool sameBelowMarks(ItemSlot one, ItemSlot other)
{
    // Both slots are taken by value, so clearing marks and live here leaves the caller's slots as
    // they were.
    one.item.marks.reset();
    other.item.marks.reset();
    one.live = other.live = false;
    return one == other && one.selected == other.selected;
}

CardShadow cardShadow(const ItemShadow &shadow)
{
    return {shadow.on, shadow.opacity, shadow.radius, shadow.y};
}

// How far, in points, an item's content may draw beyond its rectangle: antialiased edges,
// half an ink stroke, the tape strip over a card's top edge.
double overflow(const CanvasItem &item, double zoom)
{
    // The result is in points at the given zoom, not in device pixels: deviceBounds still
    // multiplies it by the pixel ratio. A 16 unit stroke at zoom 2 reaches 16 * 2 / 2 + 2 = 18
    // points, tape at the same zoom 28.
    double reach = 2;
    if (item.isInk())
        reach = std::max(reach, item.stroke.value_or(16) * zoom / 2 + 2);
    if (item.style == QLatin1String("tape"))
        reach = std::max(reach, 14 * zoom);
    return reach;
}

} // namespace

// Only flags the rendering. Its old image stays, and paintItem goes on showing it until the
// frame's budget allows a new one.
void BoardWidget::redraw(Rendering &rendering)
{
    rendering.dirty = true;
    ++m_rebuilds;
    // Without an image it shows nowhere (or is drawn just for each frame, never kept).
    if (!rendering.image.isNull())
        m_kept.reset();
}

// A picture's key depends on whether its item is being cropped, so the comparison asks with the
// same cropping test that paintContent uses to fetch the picture. Several items may share one key,
// hence the walk through the whole cache.
void BoardWidget::pictureReady(const QString &key)
{
    m_backdrop.reset();
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        const CanvasItem &item = it->slot.item;
        if (item.imageName && SharpImageCache::keyOf(item, m_state.croppingID == item.id) == key)
            redraw(*it);
    }
    askPaint();
}

// The item's extent in device pixels of the unpanned board, so a pan alone changes nothing here.
// The reach already holds the zoom and takes only the pixel ratio. For a rectangle at (10, 20)
// sized 100 x 50, with zoom 2, ratio 2 and a reach of 2 points, the scale is 4 and the result runs
// from (36, 76) with size 408 x 208.
QRectF BoardWidget::deviceBounds(const Rendering &rendering, double pixelRatio) const
{
    const double scale = rendering.slot.key.zoom * pixelRatio;
    const QRectF &r = rendering.slot.key.rect;
    const ItemSlot &slot = rendering.slot;
    const double reach
        = std::max(cardShadow(CanvasItemView::shadow(slot.item, slot.selected, slot.key.crowded)).reach(),
              overflow(slot.item, slot.key.zoom))
        * pixelRatio;
    return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale)
        .adjusted(-reach, -reach, reach, reach);
}

QImage BoardWidget::renderItem(
    const Rendering &rendering, const QRect &deviceClip, double pixelRatio, ItemPaintContext::Layers layers)
{
    QImage image(deviceClip.size(), QImage::Format_ARGB32_Premultiplied);
    // QImage is null for an empty size or a failed allocation, and a painter can't begin on it;
    // the null image goes back to the caller.
    if (image.isNull())
        return image;
    // Fonts sized in points are canvas units, as the store measures and the renderer draws.
    image.setDotsPerMeterX(dotsPerMeterAt72);
    image.setDotsPerMeterY(dotsPerMeterAt72);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintContent(painter, rendering, deviceClip.topLeft(), pixelRatio, layers);
    return image;
}

// Serves the whole item, the layer below the marks, the marks alone, and the changed marks alone.
// The painter must start in raw pixels of an image whose device pixel ratio is 1, because the
// ratio is applied here. With changedMarksOnly the image must still hold the earlier drawing, and
// rendering.belowMarks must cover the same pixels.
void BoardWidget::paintContent(QPainter &painter, const Rendering &rendering, QPoint deviceOrigin,
    double pixelRatio, ItemPaintContext::Layers layers, bool changedMarksOnly)
{
    const ItemSlot &slot = rendering.slot;
    const double zoom = slot.key.zoom;
    // The copy takes the rectangle of the slot's key, the same one deviceBounds measures, so that
    // the content lands inside the image made for it.
    CanvasItem shown = slot.item;
    shown.x = slot.key.rect.x();
    shown.y = slot.key.rect.y();
    shown.width = slot.key.rect.width();
    shown.height = slot.key.rect.height();

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Before any scaling, so that the offset counts whole device pixels.
    painter.translate(-deviceOrigin);
    const bool whole = m_state.croppingID == slot.item.id;
    const MipChain *picture
        = slot.item.imageName && m_store ? m_pictures->chain(m_store->folder(), slot.item, whole) : nullptr;
    const CanvasItemView::Content kind
        = CanvasItemView::content(slot.item, picture != nullptr, m_state.editingID == slot.item.id);
    ItemPaintContext context;
    context.store = m_store;
    context.view = itemView(slot.item.id);
    context.zoom = zoom;
    context.pixelRatio = pixelRatio;
    context.light = slot.key.light;
    context.selected = slot.selected;
    context.picture = picture;
    context.layers = layers;

    // Points of the unpanned board first, for the shadow of what the content draws.
    painter.scale(pixelRatio, pixelRatio);
    const ItemShadow shadow = CanvasItemView::shadow(slot.item, slot.selected, slot.key.crowded);
    // The shadow belongs to the layer below the marks. Painting it in the marks pass too would lay
    // it a second time over the copy of that layer.
    if (shadow.on && layers != ItemPaintContext::Layers::Marks)
        cardShadow(shadow).paint(painter, m_contents[kind].shadowShape(shown, context), pixelRatio);
    painter.scale(zoom, zoom);
    if (changedMarksOnly) {
        // Where the marks paint differently now, over what lies below them; the clip is in device
        // pixels.
        const QRegion changed = NoteContent::updateMarks(painter, shown, context);
        if (changed.isEmpty())
            return;
        // The region and belowMarks are in the image's own pixels, so the transform is set aside
        // while they are used. The clip outlives its return and confines the final paint to the
        // changed area.
        const QTransform placed = painter.transform();
        painter.resetTransform();
        painter.setClipRegion(changed);
        // Source replaces pixels, transparency included. Plain blending would leave old marks
        // visible wherever belowMarks is see-through.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), rendering.belowMarks);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setTransform(placed);
    }
    m_contents[kind].paint(painter, shown, context);
}

// Makes the image anew and records the origin, zoom and ratio it was made with, which
// drawRendering and mendMarks rely on. A note being drawn on also keeps its layer below the marks,
// so that the next stroke can be mended; other items give that second image up.
void BoardWidget::makeRendering(Rendering &rendering, QPoint origin, QSize size, double pixelRatio)
{
    const QUuid &id = rendering.slot.item.id;
    const bool drawnOn = m_state.drawingNoteID == id
        && CanvasItemView::content(rendering.slot.item, false, m_state.editingID == id)
            == CanvasItemView::Content::Note;
    if (drawnOn) {
        rendering.belowMarks
            = renderItem(rendering, QRect(origin, size), pixelRatio, ItemPaintContext::Layers::BelowMarks);
        rendering.belowMarksSlot = rendering.slot;
        rendering.belowMarksHovered = rendering.hovered;
        // The marks over a copy, as the whole item would draw them: every pixel they change.
        rendering.image = rendering.belowMarks;
        // QImage shares its pixels until written to: starting to paint detaches this copy, and
        // belowMarks stays without marks.
        QPainter painter(&rendering.image);
        paintContent(painter, rendering, origin, pixelRatio, ItemPaintContext::Layers::Marks);
    } else {
        rendering.belowMarks = QImage();
        rendering.image = renderItem(rendering, QRect(origin, size), pixelRatio);
    }
    // Set only after painting. QPainter would otherwise apply the ratio on top of the scaling in
    // paintContent.
    rendering.image.setDevicePixelRatio(pixelRatio);
    rendering.origin = origin;
    rendering.drawnOrigin = origin;
    rendering.drawnAt = rendering.slot.key.rect.topLeft();
    rendering.zoom = rendering.slot.key.zoom;
    rendering.direct = false;
    rendering.dirty = false;
}

// Repaints just the marks that changed, in the existing image. It refuses, touching nothing,
// unless place, size, zoom, ratio, hover and everything below the marks are as they were;
// paintItem then makes the rendering anew.
bool BoardWidget::mendMarks(Rendering &rendering, QPoint origin, QSize size, double pixelRatio)
{
    const ItemSlot &slot = rendering.slot;
    if (rendering.belowMarks.isNull() || rendering.image.isNull() || rendering.direct
        || rendering.origin != origin || rendering.image.size() != size || rendering.zoom != slot.key.zoom
        || rendering.image.devicePixelRatio() != pixelRatio || m_state.drawingNoteID != slot.item.id
        || rendering.belowMarksHovered != rendering.hovered || !sameBelowMarks(rendering.belowMarksSlot, slot)
        || !itemView(slot.item.id))
        return false;
    // Back to raw pixels for paintContent, as when the image was made. The inner block ends the
    // painter before the ratio is restored.
    rendering.image.setDevicePixelRatio(1);
    {
        QPainter painter(&rendering.image);
        paintContent(painter, rendering, origin, pixelRatio, ItemPaintContext::Layers::Marks, true);
    }
    rendering.image.setDevicePixelRatio(pixelRatio);
    rendering.dirty = false;
    return true;
}

// Culls, then makes or mends, then draws. budgetLeft is shared by the items of a frame: once it
// turns false, later ones show their old image, if they have one. The clock is read after a
// rendering is made, so a frame that starts with budget makes at least one dirty rendering,
// however slow.
void BoardWidget::paintItem(QPainter &painter, Rendering &rendering, const ViewState &view, double pixelRatio,
    const QRectF &visible, bool &budgetLeft, double deadline)
{
    const double reach = renderingReach;
    const QRectF onBoard = view.toView(rendering.slot.key.rect).adjusted(-reach, -reach, reach, reach);
    if (!onBoard.intersects(visible))
        return;
    const double keyZoom = rendering.slot.key.zoom;
    const QRectF bounds = deviceBounds(rendering, pixelRatio);
    // Rounded outwards to whole pixels: edges at -3.2 and 10.1 give origin -4 and width 11 + 4 =
    // 15.
    const QPoint origin(int(std::floor(bounds.left())), int(std::floor(bounds.top())));
    const QSize size(
        int(std::ceil(bounds.right())) - origin.x(), int(std::ceil(bounds.bottom())) - origin.y());
    // Widened before multiplying, since 50000 x 50000 pixels would overflow an int.
    if (qsizetype(size.width()) * size.height() > largestRendering) {
        // Too large to keep: the part on the board is drawn each frame.
        rendering.direct = true;
        // Nothing is left to make for later, so awaitsDrawing must not count it.
        rendering.dirty = false;
        rendering.image = QImage();
        rendering.belowMarks = QImage();
        // The visible part goes from view points to canvas units to device pixels at the key's
        // zoom, the space of origin and size, before the two are intersected.
        const QRectF canvas(view.toCanvas(visible.topLeft()), visible.size() / view.zoom);
        const double scale = keyZoom * pixelRatio;
        const QRect clip = QRectF(canvas.topLeft() * scale, canvas.size() * scale)
                               .toAlignedRect()
                               .intersected(QRect(origin, size));
        if (clip.isEmpty())
            return;
        // Counted as left out although it is drawn here, like the area of a rendering still dirty
        // below.
        m_leftOut |= onBoard.intersected(visible);
        QImage part = renderItem(rendering, clip, pixelRatio);
        part.setDevicePixelRatio(pixelRatio);
        drawRendering(painter, part, clip.topLeft(), keyZoom, view, pixelRatio);
        return;
    }
    if (rendering.dirty && budgetLeft && !mendMarks(rendering, origin, size, pixelRatio)) {
        makeRendering(rendering, origin, size, pixelRatio);
        budgetLeft = platform().clock->monotonic() < deadline;
    }
    // Still dirty means the budget was spent; what is drawn next is the older image, placed by the
    // origin and zoom it was made with.
    if (rendering.dirty)
        m_leftOut |= onBoard.intersected(visible);
    if (!rendering.image.isNull())
        drawRendering(painter, rendering.image, rendering.origin, rendering.zoom, view, pixelRatio);
}

void BoardWidget::drawRendering(QPainter &painter, const QImage &image, QPoint origin, double zoom,
    const ViewState &view, double pixelRatio)
{
    if (zoom == view.zoom) {
        // Whole device pixels: a pan never resamples a rendering. Halves round the same way on both
        // sides of zero, so that a pan by whole pixels moves every rendering by exactly as many.
        const QPoint pan(int(std::floor(view.pan.width() * pixelRatio + 0.5)),
            int(std::floor(view.pan.height() * pixelRatio + 0.5)));
        // With halves rounded up, pans of -2.5 and 2.5 pixels become -2 and 3, still 5 apart;
        // rounded away from zero they would be 6 apart.
        painter.drawImage(QPointF(origin + pan) / pixelRatio, image);
        return;
    }
    // Made at another zoom: drawn scaled until it is made again.
    const double f = view.zoom / zoom;
    // An image made at zoom 1 and shown at zoom 2 has f = 2: at ratio 2, an origin of 100 pixels
    // lands at 100 * 2 / 2 = 100 points, plus the pan.
    const QRectF target(QPointF(origin) * f / pixelRatio + QPointF(view.pan.width(), view.pan.height()),
        QSizeF(image.size()) * f / pixelRatio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawImageInline(painter, target, image);
    painter.restore();
}

bool BoardWidget::awaitsDrawing(const Rendering &rendering, const ViewState &view) const
{
    // What a paint of the whole board would make: items within reach of its edges too.
    const double reach = renderingReach;
    return rendering.dirty
        && view.toView(rendering.slot.key.rect)
               .adjusted(-reach, -reach, reach, reach)
               .intersects(QRectF(rect()));
}

int BoardWidget::pendingRenderings() const
{
    const ViewState view = drawnView();
    return int(std::count_if(m_cache.cbegin(), m_cache.cend(),
        [&](const Rendering &rendering) { return awaitsDrawing(rendering, view); }));
}

qsizetype BoardWidget::cacheCost() const
{
    // A note being drawn on counts twice, for its image and for the layer below its marks.
    qsizetype cost = 0;
    for (const Rendering &rendering : m_cache)
        cost += rendering.image.sizeInBytes() + rendering.belowMarks.sizeInBytes();
    return cost + (m_kept ? m_kept->image.sizeInBytes() : 0);
}

// Frees images only until the cost is back within the limit. Those on the board are kept, so the
// cost may stay above it.
void BoardWidget::trimCache()
{
    qsizetype cost = cacheCost();
    if (cost <= renderCostLimit)
        return;
    // Renderings off the board go first; they are made again when they come into view.
    const QRectF visible = QRectF(rect());
    const ViewState view = drawnView();
    for (Rendering &rendering : m_cache) {
        if (cost <= renderCostLimit)
            break;
        if (!rendering.image.isNull() && !view.toView(rendering.slot.key.rect).intersects(visible)) {
            cost -= rendering.image.sizeInBytes() + rendering.belowMarks.sizeInBytes();
            rendering.image = QImage();
            rendering.belowMarks = QImage();
            // Without the flag paintItem would find neither an image nor a reason to make one.
            rendering.dirty = true;
        }
    }
}
