// CanvasStore's core: construction, published state, change notices and undo checkpoints.
#include "canvas/model/canvas_store.h"

#include "platform/clock.h"
#include "platform/held_folder.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"
#include "platform/undo_manager.h"

#include <algorithm>
#include <limits>

// Minus infinity as the last undo time makes the first step's gap infinite, so it exceeds
// undoGroupInterval whatever the clock reads.
CanvasStore::CanvasStore(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_lastUndoAt(-std::numeric_limits<double>::infinity())
{
    load();
}

void CanvasStore::holdFolder()
{
    // The working folder lies inside our working root: a link at its name is never ours.
    m_held = std::make_shared<const HeldFolder>(m_folder, FileUtils::LinkAtFolder::Replace);
}

CanvasStore::~CanvasStore()
{
    *m_alive = false;
    // The alive flag goes down before this wait, so a render that has not begun can see it and
    // stay off the store, while one already running ends before the members are destroyed.
    if (m_previewSubmitted)
        previewQueue().drain();
    finishSaves();
    // Jobs hold the store weakly; cancelling only spares them a wasted wake-up.
    for (const WorkItemPtr &job : {pendingWrite, quietUndoWork, previewWork}) {
        if (job)
            job->cancel();
    }
}

void CanvasStore::setItems(const QList<CanvasItem> &items)
{
    m_items = items;
    Q_EMIT stateChanged();
}

void CanvasStore::setSelectedIDs(const QSet<QUuid> &ids)
{
    m_selectedIDs = ids;
    Q_EMIT stateChanged();
}

void CanvasStore::setDrafts(const QHash<QUuid, QRectF> &drafts)
{
    m_drafts = drafts;
    Q_EMIT stateChanged();
}

void CanvasStore::setDraft(const QUuid &id, const QRectF &frame)
{
    m_drafts.insert(id, frame);
    Q_EMIT stateChanged();
}

void CanvasStore::setEditingID(std::optional<QUuid> id)
{
    m_editingID = id;
    Q_EMIT stateChanged();
}

void CanvasStore::setCroppingID(std::optional<QUuid> id)
{
    m_croppingID = id;
    Q_EMIT stateChanged();
}

void CanvasStore::setCropUnit(const QRectF &unit)
{
    m_cropUnit = unit;
    Q_EMIT stateChanged();
}

void CanvasStore::setCropFrame(const QRectF &frame)
{
    m_cropFrame = frame;
    Q_EMIT stateChanged();
}

void CanvasStore::setDrawingNoteID(std::optional<QUuid> id)
{
    m_drawingNoteID = id;
    Q_EMIT stateChanged();
}

void CanvasStore::setNotePen(const NotePen &pen)
{
    m_notePen = pen;
    Q_EMIT stateChanged();
}

UndoManager *CanvasStore::undoManager() const
{
    return m_undoManager.data();
}

void CanvasStore::setUndoManager(UndoManager *manager)
{
    // Held through a QPointer: once the manager is destroyed, undoManager() gives null and
    // registerUndo() records nothing.
    m_undoManager = manager;
}

qsizetype CanvasStore::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

// Debounces the write: each call cancels the pending job and starts a new wait of 0.4 s. Edits at
// 0 s and 0.3 s thus lead to one write at about 0.7 s. A scratch store returns before it counts or
// schedules anything.
void CanvasStore::changed()
{
    if (isScratch)
        return;
    ++m_changeCount;
    previewDirty = true;
    if (pendingWrite)
        pendingWrite->cancel();
    const QPointer<CanvasStore> self(this);
    pendingWrite = platform().mainQueue->asyncAfter(writeDelay, [self] {
        if (self)
            self->saveItemsInBackground();
    });
}

// changed() does not call onChange itself, so an edit that leaves no undo step has to report
// itself here.
void CanvasStore::changedWithoutUndo()
{
    changed();
    if (onChange)
        onChange();
}

QSet<QString> CanvasStore::referencedPictureNames() const
{
    QSet<QString> names;
    for (const CanvasItem &item : m_items) {
        if (item.imageName)
            names.insert(*item.imageName);
        if (item.linkImage)
            names.insert(*item.linkImage);
    }
    return names;
}

// An item without a sourceID never matches, and paste() clears the field, so pasted copies do not
// count.
bool CanvasStore::hasClip(const QUuid &id) const
{
    return std::any_of(
        m_items.begin(), m_items.end(), [&id](const CanvasItem &item) { return item.sourceID == id; });
}

// MARK: Undo checkpoints

void CanvasStore::registerUndo(const QString &actionName, const std::optional<QList<CanvasItem>> &before)
{
    // Any named step ends a running series of quiet changes, even when there is no undo manager.
    quietUndoID.reset();
    UndoManager *manager = m_undoManager.data();
    if (!manager)
        return;
    const double now = platform().clock->monotonic();
    // Splits the event's outermost group when the previous step is more than 0.25 s old; deeper,
    // explicitly opened groups stay whole. Steps at 10.0 s and 10.1 s share a group, while one at
    // 10.5 s starts another, as 0.4 exceeds 0.25. The gap runs from the latest step, not from the
    // group's start.
    if (manager->groupsByEvent() && manager->groupingLevel() == 1 && now - m_lastUndoAt > undoGroupInterval) {
        manager->endUndoGrouping();
        manager->beginUndoGrouping();
    }
    m_lastUndoAt = now;
    // Without `before`, the items as they are now become the undo state, so callers must register
    // before they edit m_items, or pass the earlier list.
    const QList<CanvasItem> snapshot = before.value_or(m_items);
    const QPointer<CanvasStore> self(this);
    manager->registerUndo(this, [self, snapshot, actionName] {
        if (self)
            self->restore(snapshot, actionName);
    });
    manager->setActionName(actionName);
}

// Swaps in a snapshot. The current items are registered first under the same name, which is what
// makes an undo reversible by a redo.
void CanvasStore::restore(const QList<CanvasItem> &snapshot, const QString &actionName)
{
    registerUndo(actionName);
    QSet<QUuid> vanished;
    for (const CanvasItem &item : std::as_const(m_items))
        vanished.insert(item.id);
    QSet<QUuid> present;
    for (const CanvasItem &item : snapshot)
        present.insert(item.id);
    // With items A and B now and B and C in the snapshot, only A has vanished, and a selection of
    // A and B shrinks to B.
    vanished -= present;
    m_items = snapshot;
    m_selectedIDs &= present;
    itemsVanished(vanished);
    // Every undo or redo ends drawing on a note.
    m_drawingNoteID.reset();
    erasing = false;
    Q_EMIT stateChanged();
    changed();
}

// Ends editing, drawing and cropping on items that are gone, with at most one state notice.
// onItemsGone runs regardless, even for an empty set, as when a restore removes nothing.
void CanvasStore::itemsVanished(const QSet<QUuid> &ids)
{
    bool edited = false;
    if (m_editingID && ids.contains(*m_editingID)) {
        m_editingID.reset();
        edited = true;
    }
    if (m_drawingNoteID && ids.contains(*m_drawingNoteID)) {
        m_drawingNoteID.reset();
        erasing = false;
        edited = true;
    }
    if (m_croppingID && ids.contains(*m_croppingID)) {
        m_croppingID.reset();
        edited = true;
    }
    if (edited)
        Q_EMIT stateChanged();
    if (onItemsGone)
        onItemsGone(ids);
}

void CanvasStore::resetQuietUndo()
{
    quietUndoID.reset();
}
