/*
 * Turns presses, moves and releases on board items into drags, selection changes or edits. A press
 * only records its item, place, modifiers and part; a move past the threshold makes it a drag,
 * which shows draft rectangles through the store. The release ends that drag or, if there was
 * none, acts as a click on the part or on the item. Store and viewport are held weakly and checked
 * for null, and items are looked up by id when needed.
 */
#include "canvas/board/item_gestures.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/items/note_layout.h"
#include "canvas/model/canvas_store.h"
#include "platform/platform.h"
#include "platform/workspace.h"

#include <QUrl>
#include <cmath>

ItemGestures::ItemGestures(CanvasStore *store, CanvasViewport *viewport)
    : m_store(store)
    , m_viewport(viewport)
{
}

// The result points into the store's own list, so look the item up again after a call that may
// change the items.
const CanvasItem *ItemGestures::item(const QUuid &id) const
{
    if (!m_store)
        return nullptr;
    const qsizetype index = m_store->indexOf(id);
    return index < 0 ? nullptr : &m_store->items().at(index);
}

bool ItemGestures::press(const QUuid &id, QPointF point, Qt::KeyboardModifiers modifiers, int part)
{
    if (!item(id))
        return false;
    m_pressed = id;
    m_pressAt = point;
    m_modifiers = modifiers;
    m_part = part;
    m_moving = false;
    return true;
}

void ItemGestures::move(QPointF point)
{
    if (!m_pressed || !m_store)
        return;
    // The item's own editor or drawing surface takes drags while it is edited or drawn on.
    if (m_store->editingID() == m_pressed || m_store->drawingNoteID() == m_pressed)
        return;
    // Buttons take their drags.
    if (m_part == NoteLayout::Toggle || m_part == NoteLayout::Delete)
        return;
    const QPointF translation = point - m_pressAt;
    // A shift of (1, 1) is about 1.41 long and still a click; (2, 0) starts a drag. Once started,
    // the drag goes on even if the pointer comes back to where it was pressed.
    if (!m_moving && std::hypot(translation.x(), translation.y()) < moveDistance)
        return;
    m_moving = true;
    moveChanged(translation);
}

void ItemGestures::moveChanged(QPointF translation)
{
    if (!m_store->selectedIDs().contains(*m_pressed))
        m_store->selectWithGroup(*m_pressed);
    // The pointer moves in board points but items lie in canvas units: 30 points at zoom 2 are 15
    // units. The translation is the whole way from the press, not the last step, as drafts offsets
    // the stored rectangles.
    const double zoom = m_viewport ? m_viewport->zoom() : 1;
    m_store->setDrafts(m_movingSet.drafts(*m_store, m_store->selectedIDs(), translation / zoom));
}

void ItemGestures::release(QPointF)
{
    if (!m_pressed || !m_store)
        return;
    // Copied before the reset, since the id is still needed for the click below.
    const QUuid id = *m_pressed;
    m_pressed.reset();
    m_movingSet.clear();
    if (m_moving) {
        m_moving = false;
        m_store->endDrag();
        return;
    }
    const CanvasItem *pressed = item(id);
    const bool toggling = m_modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    // With Shift or Ctrl the part is ignored, so such a click on a note's title or buttons toggles
    // the note's selection instead.
    if (clickPart(id, toggling ? NoteLayout::None : m_part))
        return;
    if (pressed && pressed->isTextBox() && m_store->editingID() != id && !toggling)
        startEditing(id, false);
    else
        click(id, m_modifiers);
}

bool ItemGestures::clickPart(const QUuid &id, int part)
{
    switch (part) {
    case NoteLayout::Toggle:
        toggleNoteDrawing(id);
        return true;
    case NoteLayout::Delete:
        deleteNote(id);
        return true;
    case NoteLayout::Title:
        startEditing(id, true);
        return true;
    case NoteLayout::Body:
        // A body already being edited or drawn on still takes the click, so it doesn't fall
        // through to click and change the selection.
        if (m_store->editingID() != id && m_store->drawingNoteID() != id)
            startEditing(id, false);
        return true;
    default:
        return false;
    }
}

void ItemGestures::toggleNoteDrawing(const QUuid &id)
{
    if (!m_store || !item(id))
        return;
    if (m_store->drawingNoteID() == id)
        m_store->setDrawingNoteID(std::nullopt);
    else
        m_store->startDrawing(id);
    m_store->erasing = false;
}

void ItemGestures::deleteNote(const QUuid &id)
{
    if (!m_store || !item(id))
        return;
    m_store->setDrawingNoteID(std::nullopt);
    m_store->erasing = false;
    m_store->deleteItem(id);
}

QHash<QUuid, QRectF> ItemGestures::MovingSet::drafts(
    const CanvasStore &store, const QSet<QUuid> &ids, QPointF offset)
{
    // Holding a copy of the list keeps its data shared until the store changes it, and the change
    // then detaches the store's list. One pointer comparison thus tells whether the found set is
    // still good, without comparing items.
    if (m_ids != ids || !m_items.isSharedWith(store.items())) {
        m_items = store.items();
        m_ids = ids;
        m_rects.clear();
        const QSet<QUuid> moving = store.selectionClosure(ids);
        QSet<QUuid> taken;
        for (const CanvasItem &item : std::as_const(m_items)) {
            // If an id occurs twice in the list, the first item's rectangle counts.
            if (moving.contains(item.id) && !taken.contains(item.id)) {
                taken.insert(item.id);
                m_rects.append({item.id, item.rect()});
            }
        }
    }
    QHash<QUuid, QRectF> drafts;
    drafts.reserve(m_rects.size());
    for (const auto &[id, rect] : std::as_const(m_rects))
        drafts.insert(id, rect.translated(offset));
    return drafts;
}

void ItemGestures::click(const QUuid &id, Qt::KeyboardModifiers modifiers)
{
    if (!m_store || m_store->editingID() == id)
        return;
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        m_store->toggleSelection(id);
        return;
    }
    m_store->setEditingID(std::nullopt);
    if (m_store->drawingNoteID() != id) {
        m_store->setDrawingNoteID(std::nullopt);
        m_store->erasing = false;
    }
    if (m_viewport && m_viewport->zoomedImage() != id)
        m_viewport->dropImageZoom();
    m_store->selectWithGroup(id);
    // Looked up only now, after the selection calls on the store.
    const CanvasItem *clicked = item(id);
    if (clicked && !clicked->isFrame())
        m_store->bringToFront(id, false);
}

// Editing takes two steps: on an item not yet selected this only selects it and brings it to the
// front, and the next call, finding it selected, opens the edit.
void ItemGestures::startEditing(const QUuid &id, bool titleFirst)
{
    if (!m_store)
        return;
    if (m_store->selectedIDs().contains(id)) {
        m_store->setDrawingNoteID(std::nullopt);
        m_store->erasing = false;
        // Called before setEditingID, so the listener knows where the focus belongs by the time
        // the edit begins; skipped when this item is already being edited.
        if (onStartEditing && m_store->editingID() != id)
            onStartEditing(titleFirst);
        m_store->setEditingID(id);
        return;
    }
    if (m_store->drawingNoteID() != id) {
        m_store->setDrawingNoteID(std::nullopt);
        m_store->erasing = false;
    }
    m_store->setEditingID(std::nullopt);
    m_store->selectWithGroup(id);
    m_store->bringToFront(id, false);
}

// A picture zooms unless it is being cropped, ink does nothing, and the rest goes to
// itemDoubleClick.
void ItemGestures::doubleClick(const QUuid &id)
{
    const CanvasItem *clicked = item(id);
    if (!clicked || !m_store)
        return;
    if (clicked->imageName) {
        if (m_store->croppingID() != id)
            pictureDoubleClick(id);
    } else if (!clicked->isInk()) {
        itemDoubleClick(id);
    }
}

void ItemGestures::pictureDoubleClick(const QUuid &id)
{
    if (!m_viewport)
        return;
    if (m_viewport->zoomedImage() == id)
        m_viewport->leaveImageZoom();
    else
        m_viewport->zoomToImage(id);
}

void ItemGestures::itemDoubleClick(const QUuid &id)
{
    const CanvasItem *clicked = item(id);
    if (!clicked)
        return;
    // A link opens only if its address is a web one, and in either case it doesn't go on to
    // editing.
    if (clicked->isLink()) {
        if (isWebURL(clicked->url))
            platform().workspace->openUrl(QUrl(*clicked->url));
        return;
    }
    // Unlike startEditing, this selects the item and edits it at once, whether or not it was
    // selected before.
    m_store->select(id);
    if (onStartEditing && m_store->editingID() != id)
        onStartEditing(false);
    m_store->setEditingID(id);
}
