// The board's layout: the culled items in their order, following the store, and the hit scene over them.
#include "canvas/board/board_widget.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/board/item_grip.h"
#include "canvas/items/note_layout.h"
#include "canvas/items/sharp_image.h"
#include "canvas/model/canvas_store.h"

#include <QPainterPath>

void BoardWidget::layOut()
{
    QList<QRectF> extra;
    m_culledForAnimation = animating();
    if (m_culledForAnimation)
        extra = {visibleRect(m_animationFrom, m_state.size), visibleRect(m_state.view, m_state.size)};
    m_culled = culledIndexes(m_state, extra);
    m_cullingSlack = m_culledForAnimation ? std::nullopt : std::optional(cullingSlack(m_state));
    QList<CanvasItem> culled;
    culled.reserve(m_culled.size());
    for (const qsizetype i : std::as_const(m_culled))
        culled.append(m_state.items.at(i));
    m_crowded = culled.size() >= crowdedFrom;
    m_layered = layered(std::move(culled));

    QHash<QUuid, Rendering> kept;
    kept.reserve(m_layered.size());
    for (const CanvasItem &item : std::as_const(m_layered)) {
        Rendering rendering = m_cache.take(item.id);
        followItem(rendering, item);
        rendering.hovered = m_hovered == item.id;
        kept.insert(item.id, std::move(rendering));
        if (!m_views.contains(item.id))
            m_views.insert(item.id, std::make_shared<CanvasItemView>(item.id));
    }
    m_cache = std::move(kept);
    for (auto it = m_views.begin(); it != m_views.end();) {
        it = m_cache.contains(it.key()) ? std::next(it) : m_views.erase(it);
    }
    buildHitScene();
}

void BoardWidget::followDrafts()
{
    // Culling reads only which items are drafted, so the layout stands. The drafted items follow,
    // and the live ones, which follow every change.
    const auto follow = [this](const QUuid &id) {
        const auto found = m_cache.find(id);
        if (found != m_cache.end())
            followItem(*found, found->slot.item);
    };
    // A drafted item's hit area moves as it does, but for the drawn-on note's, whose pen row
    // changes sides.
    QHash<QUuid, QPointF> moved;
    moved.reserve(m_state.drafts.size());
    for (auto it = m_state.drafts.keyBegin(); it != m_state.drafts.keyEnd(); ++it) {
        const auto found = m_cache.find(*it);
        if (found == m_cache.end())
            continue;
        const QPointF before = m_state.view.toView(found->slot.key.rect.topLeft());
        followDraft(*found);
        if (m_state.drawingNoteID != *it)
            moved.insert(*it, m_state.view.toView(found->slot.key.rect.topLeft()) - before);
    }
    for (const QUuid &id : std::as_const(m_state.selectedIDs)) {
        if (!m_state.drafts.contains(id))
            follow(id);
    }
    for (const auto &id :
        {m_state.editingID, m_state.croppingID, m_state.drawingNoteID, m_state.zoomedImage}) {
        if (id && !m_state.drafts.contains(*id) && !m_state.selectedIDs.contains(*id))
            follow(*id);
    }
    for (QList<BoardHitScene::Entry> *entries : {&m_hitScene.frames, &m_hitScene.items, &m_hitScene.ink}) {
        for (BoardHitScene::Entry &entry : *entries) {
            if (!m_state.drafts.contains(entry.id))
                continue;
            if (const auto shift = moved.constFind(entry.id); shift != moved.cend())
                entry.area.translate(*shift);
            else if (const auto found = m_cache.constFind(entry.id); found != m_cache.cend())
                entry.area = hitArea(found->slot.item).translated(-m_hitScene.shift);
        }
    }
}

bool BoardWidget::followPan(QSizeF panned)
{
    if (!m_cullingSlack || !m_cullingSlack->holds(cullingRect(visibleRect(m_state.view, m_state.size))))
        return false;
    // Every slot stands; the hit areas move with the board.
    m_hitScene.shift += QPointF(panned.width(), panned.height());
    return true;
}

void BoardWidget::followItem(Rendering &rendering, const CanvasItem &item)
{
    const ItemSlot slot = slotFor(m_state, item, m_crowded);
    if (m_state.drafts.contains(item.id) && shiftRendering(rendering, slot)) {
        rendering.slot = slot;
    } else if (!(rendering.slot == slot)) {
        rendering.slot = slot;
        redraw(rendering);
    }
    if (item.imageName)
        m_pictures->chain(m_store->folder(), item, m_state.croppingID == item.id);
}

void BoardWidget::followDraft(Rendering &rendering)
{
    // A drag step moves nothing but the drafts: the slot differs from the last one in its
    // rectangle alone, so no new slot is made and compared whole.
    ItemSlot &slot = rendering.slot;
    const QRectF rect = shownRect(m_state, slot.item);
    if (rect != slot.key.rect || slot.live) {
        if (!shiftRendering(rendering, rect, slot.key.zoom))
            redraw(rendering);
        slot.key.rect = rect;
    }
    if (slot.item.imageName)
        m_pictures->chain(m_store->folder(), slot.item, m_state.croppingID == slot.item.id);
}

bool BoardWidget::shiftRendering(Rendering &rendering, const QRectF &rect, double zoom) const
{
    if (rendering.image.isNull() || rendering.dirty || rendering.direct || m_pixelRatio == 0
        || rendering.zoom != zoom || rendering.slot.key.rect.size() != rect.size())
        return false;
    // Within half a device pixel while moving; the drag's end draws it again exactly.
    const QPointF moved = (rect.topLeft() - rendering.drawnAt) * zoom * m_pixelRatio;
    rendering.origin = rendering.drawnOrigin + moved.toPoint();
    return true;
}

bool BoardWidget::shiftRendering(Rendering &rendering, const ItemSlot &slot) const
{
    const ItemSlot &old = rendering.slot;
    // Only the place differs: the same look, moved.
    ItemSlot same = slot;
    same.key.rect = old.key.rect;
    same.item.x = old.item.x;
    same.item.y = old.item.y;
    same.live = false;
    ItemSlot before = old;
    before.live = false;
    return same == before && shiftRendering(rendering, slot.key.rect, slot.key.zoom);
}

CanvasItemView *BoardWidget::itemView(const QUuid &id)
{
    const auto found = m_views.find(id);
    return found == m_views.end() ? nullptr : found->get();
}

void BoardWidget::buildHitScene()
{
    BoardHitScene scene;
    for (const CanvasItem &item : std::as_const(m_layered)) {
        const QPainterPath area = hitArea(item);
        switch (layerOf(item)) {
        case ItemLayer::Frames:
            scene.frames.append({item.id, area});
            break;
        case ItemLayer::Items:
            scene.items.append({item.id, area, partProbe(item)});
            break;
        case ItemLayer::Ink:
            scene.ink.append({item.id, area});
            break;
        case ItemLayer::None:
            break;
        }
    }
    scene.overlays = m_layers.value(int(Layer::Overlays)).hit;
    scene.actionBar = m_layers.value(int(Layer::ActionBar)).hit;
    scene.cropOverlay = m_layers.value(int(Layer::CropOverlay)).hit;
    scene.selectionOverlay = m_layers.value(int(Layer::SelectionOverlay)).hit;
    scene.arrows = m_layers.value(int(Layer::Arrows)).hit;
    m_hitScene = std::move(scene);
}

QPainterPath BoardWidget::hitArea(const CanvasItem &item) const
{
    const QRectF shown = m_state.view.toView(shownRect(m_state, item));
    return CanvasItemView::hitArea(
        item, shown, m_state.view.zoom, m_state.drawingNoteID == item.id, m_state.size.height());
}

std::function<int(QPointF)> BoardWidget::partProbe(const CanvasItem &item) const
{
    std::function<int(QPointF)> notePart = notePartProbe(item);
    if (!ItemGrip::minimum(item))
        return notePart;
    // The grip belongs to its item: it sits inside the item's area, in the item's place in the order.
    return [this, id = item.id, notePart = std::move(notePart)](QPointF point) {
        if (gripAt(id, point))
            return ItemGrip::part;
        return notePart ? notePart(point) : 0;
    };
}

std::function<int(QPointF)> BoardWidget::notePartProbe(const CanvasItem &item) const
{
    if (CanvasItemView::content(item, false, false) != CanvasItemView::Content::Note)
        return {};
    // Read when a point is probed: the buttons show only while the note is hovered.
    return [this, id = item.id](QPointF point) {
        const CanvasItem *note = m_state.find(id);
        if (!note)
            return int(NoteLayout::None);
        const bool drawing = m_state.drawingNoteID == id;
        const NoteLayout layout
            = NoteLayout::of(*note, m_state.view.toView(shownRect(m_state, *note)), m_state.view.zoom,
                {m_state.editingID == id, drawing, m_hovered == id, m_state.selectedIDs.contains(id),
                    m_state.light});
        return int(layout.partAt(point, drawing));
    };
}
