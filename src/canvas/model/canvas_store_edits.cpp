// CanvasStore edits: canvas look, text colour, arrangement, deleting, duplicating, typed text.
#include "canvas/model/canvas_store.h"

#include "canvas/model/canvas_colors.h"
#include "platform/platform.h"
#include "platform/undo_manager.h"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace {

// Applies edits to the item list m_items, where a later place is nearer the front, and to the
// canvas settings in meta. The usual path of an edit is to return early when nothing would change,
// call registerUndo while the list still holds the old state, change the items, emit stateChanged
// and end in changed(). Edits that add no undo step of their own end in changedWithoutUndo()
// instead. Arrows hold the ids of the items at their ends, so deleting takes attached arrows along
// and duplicating gives copied arrows new ends.
constexpr double duplicateOffset = 24;
constexpr double resizeTolerance = 0.5;

} // namespace

void CanvasStore::setLight(bool light)
{
    // An absent value means dark. The early return also guarantees that !light is the old state,
    // which the undo step below relies on.
    if (meta.light.value_or(false) == light)
        return;
    if (UndoManager *manager = m_undoManager.data()) {
        const QPointer<CanvasStore> self(this);
        // Undoing runs setLight again, which registers the opposite step, so redo needs no code of
        // its own. The QPointer covers a store destroyed while the manager still holds the step.
        manager->registerUndo(this, [self, light] {
            if (self)
                self->setLight(!light);
        });
        manager->setActionName(light ? QStringLiteral("Light Canvas") : QStringLiteral("Dark Canvas"));
    }
    meta.light = light ? std::optional(true) : std::nullopt;
    Q_EMIT stateChanged();
    saveMeta();
    previewDirty = true;
    schedulePreview();
    if (onChange)
        onChange();
    if (onThemeChange)
        onThemeChange();
}

void CanvasStore::setTextColor(const QColor &color, const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    // A run of colour changes to one item makes a single undo step: only the first change
    // registers it. Another id starts a new step.
    if (quietUndoID != id) {
        registerUndo(QStringLiteral("Text Colour"));
        quietUndoID = id;
    }
    m_items[index].textColor = hexString(color);
    Q_EMIT stateChanged();
    changedWithoutUndo();
    // Each change restarts the wait, so the run ends only after quietUndoInterval has passed
    // without another colour.
    if (quietUndoWork)
        quietUndoWork->cancel();
    const QPointer<CanvasStore> self(this);
    quietUndoWork = platform().mainQueue->asyncAfter(quietUndoInterval, [self] {
        if (self)
            self->resetQuietUndo();
    });
}

// MARK: Arrangement

void CanvasStore::groupSelection()
{
    // Arrows are left out, so a note and an arrow selected together count as one member and make
    // no group.
    QSet<QUuid> members;
    for (const CanvasItem &item : std::as_const(m_items)) {
        if (!item.isArrow() && m_selectedIDs.contains(item.id))
            members.insert(item.id);
    }
    if (members.size() < 2)
        return;
    registerUndo(QStringLiteral("Group"));
    const QUuid group = QUuid::createUuid();
    for (CanvasItem &item : m_items) {
        if (members.contains(item.id))
            item.group = group;
    }
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::ungroupSelection()
{
    const bool anyGrouped = std::any_of(m_items.cbegin(), m_items.cend(),
        [this](const CanvasItem &item) { return item.group && m_selectedIDs.contains(item.id); });
    if (!anyGrouped)
        return;
    registerUndo(QStringLiteral("Ungroup"));
    for (CanvasItem &item : m_items) {
        // Only selected items leave; unselected members of the same group keep its id.
        if (m_selectedIDs.contains(item.id))
            item.group.reset();
    }
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::moveSelection(double dx, double dy)
{
    if (m_selectedIDs.isEmpty())
        return;
    registerUndo(QStringLiteral("Move"));
    // What moves is the closure of the selection, not just the selected ids; each item is clamped
    // on its own after the shift.
    const QSet<QUuid> moving = selectionClosure(m_selectedIDs);
    for (CanvasItem &item : m_items) {
        if (!moving.contains(item.id))
            continue;
        item.x += dx;
        item.y += dy;
        clampGeometry(item);
    }
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::endDrag()
{
    if (m_drafts.isEmpty())
        return;
    // Emptying m_drafts first makes a second call return at once and leaves no stale drafts for
    // listeners of stateChanged.
    const QHash<QUuid, QRectF> drafts = std::exchange(m_drafts, {});
    bool resized = false;
    for (auto it = drafts.begin(); it != drafts.end() && !resized; ++it) {
        const qsizetype index = indexOf(it.key());
        // A side dragged past its opposite gives a negative width or height, so the frame is
        // normalized before it is compared or stored: a width of -50 becomes 50, with x moved left
        // by 50.
        const QRectF frame = it.value().normalized();
        resized = index >= 0
            && (std::fabs(m_items.at(index).width - frame.width()) > resizeTolerance
                || std::fabs(m_items.at(index).height - frame.height()) > resizeTolerance);
    }
    registerUndo(resized ? QStringLiteral("Resize") : QStringLiteral("Move"));
    for (CanvasItem &item : m_items) {
        const auto draft = drafts.constFind(item.id);
        if (draft == drafts.constEnd())
            continue;
        const QRectF frame = draft->normalized();
        item.x = frame.x();
        item.y = frame.y();
        item.width = frame.width();
        item.height = frame.height();
        clampGeometry(item);
    }
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::deleteSelection()
{
    if (m_selectedIDs.isEmpty())
        return;
    registerUndo(m_selectedIDs.size() == 1 ? QStringLiteral("Delete") : QStringLiteral("Delete Items"));
    // A copy, because itemsVanished still needs the ids after the selection is cleared.
    const QSet<QUuid> gone = m_selectedIDs;
    removeWithArrows(gone);
    m_selectedIDs.clear();
    Q_EMIT stateChanged();
    itemsVanished(gone);
    changed();
}

// Copies are made in two passes: first everything but arrows, filling copyOf from old to new id,
// then the arrows whose two ends are both in copyOf. An arrow ending at another arrow is therefore
// not copied.
void CanvasStore::duplicateSelection()
{
    const QSet<QUuid> closure = selectionClosure(m_selectedIDs);
    QList<CanvasItem> sources;
    for (const CanvasItem &item : std::as_const(m_items)) {
        if (!item.isArrow() && closure.contains(item.id))
            sources.append(item);
    }
    if (sources.isEmpty())
        return;
    registerUndo(sources.size() == 1 ? QStringLiteral("Duplicate") : QStringLiteral("Duplicate Items"));

    QHash<QUuid, QUuid> copyOf;
    QHash<QUuid, QUuid> newGroup;
    QList<CanvasItem> frameCopies;
    QList<CanvasItem> otherCopies;
    for (const CanvasItem &source : std::as_const(sources)) {
        CanvasItem copy = source;
        copy.id = QUuid::createUuid();
        copy.x += duplicateOffset;
        copy.y += duplicateOffset;
        clampGeometry(copy);
        // Members of one source group share one new group, so the copies stay together without
        // joining the originals.
        if (source.group)
            copy.group = freshGroup(newGroup, *source.group);
        if (source.isNote() && source.title && !source.title->isEmpty())
            copy.title = *source.title + QStringLiteral(" copy");
        copyOf.insert(source.id, copy.id);
        (copy.isFrame() ? frameCopies : otherCopies).append(copy);
    }
    // These arrive with new ends but still the id of the original arrow, which must be replaced to
    // keep ids unique.
    for (CanvasItem copy : joiningArrows(m_items, copyOf)) {
        copy.id = QUuid::createUuid();
        otherCopies.append(copy);
    }
    placeCopies(frameCopies, otherCopies);

    QSet<QUuid> selection;
    // Only copies of selected items become selected; items that came in through the closure, and
    // arrows, which have no entry in copyOf, do not.
    for (const QUuid &id : std::as_const(m_selectedIDs)) {
        if (const auto copy = copyOf.constFind(id); copy != copyOf.constEnd())
            selection.insert(*copy);
    }
    m_selectedIDs = selection;
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::removeWithArrows(const QSet<QUuid> &ids)
{
    m_items.removeIf([&ids](const CanvasItem &item) {
        return ids.contains(item.id)
            || (item.isArrow()
                && ((item.from && ids.contains(*item.from)) || (item.to && ids.contains(*item.to))));
    });
}

// Gives the place just above the topmost frame, or 0 when there is none, so that new frames then
// go to the very back.
qsizetype CanvasStore::afterLastFrame() const
{
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items.at(i).isFrame())
            return i + 1;
    }
    return 0;
}

void CanvasStore::placeCopies(const QList<CanvasItem> &frames, const QList<CanvasItem> &others)
{
    // Taken before appending, or the new frames would count as the last ones. For [F, A, B] and
    // one new frame G the place is 1; appending gives [F, A, B, G] and the rotation [F, G, A, B].
    // The other copies then go on top.
    const qsizetype at = afterLastFrame();
    m_items.reserve(m_items.size() + frames.size() + others.size());
    m_items.append(frames);
    std::rotate(m_items.begin() + at, m_items.end() - frames.size(), m_items.end());
    m_items.append(others);
}

QUuid CanvasStore::freshGroup(QHash<QUuid, QUuid> &groups, const QUuid &group)
{
    auto mapped = groups.find(group);
    if (mapped == groups.end())
        mapped = groups.insert(group, QUuid::createUuid());
    return *mapped;
}

QList<CanvasItem> CanvasStore::joiningArrows(const QList<CanvasItem> &items, const QHash<QUuid, QUuid> &idMap)
{
    QList<CanvasItem> arrows;
    for (const CanvasItem &item : items) {
        if (!item.isArrow() || !item.from || !item.to)
            continue;
        const auto from = idMap.constFind(*item.from);
        const auto to = idMap.constFind(*item.to);
        // An arrow with just one copied end is skipped, or it would tie a copy to an original.
        if (from == idMap.constEnd() || to == idMap.constEnd())
            continue;
        CanvasItem &arrow = arrows.emplace_back(item);
        arrow.from = *from;
        arrow.to = *to;
    }
    return arrows;
}

void CanvasStore::bringToFront(const QUuid &id, bool undoable)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || index == m_items.size() - 1)
        return;
    if (undoable)
        registerUndo(QStringLiteral("Bring to Front"));
    m_items.append(m_items.takeAt(index));
    Q_EMIT stateChanged();
    if (undoable)
        changed();
    else
        changedWithoutUndo();
}

void CanvasStore::sendToBack(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    // Covers both an unknown id, -1, and an item already at the back, 0.
    if (index <= 0)
        return;
    registerUndo(QStringLiteral("Send to Back"));
    m_items.prepend(m_items.takeAt(index));
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::deleteItem(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    registerUndo(QStringLiteral("Delete"));
    m_items.removeAt(index);
    m_items.removeIf(
        [&id](const CanvasItem &item) { return item.isArrow() && (item.from == id || item.to == id); });
    m_selectedIDs.remove(id);
    Q_EMIT stateChanged();
    itemsVanished({id});
    changed();
}

void CanvasStore::clear()
{
    if (m_items.isEmpty())
        return;
    registerUndo(QStringLiteral("Clear Canvas"));
    QSet<QUuid> ids;
    for (const CanvasItem &item : std::as_const(m_items))
        ids.insert(item.id);
    itemsVanished(ids);
    m_items.clear();
    m_selectedIDs.clear();
    Q_EMIT stateChanged();
    changed();
}

// MARK: Committing typed text

void CanvasStore::commitEditing()
{
    if (!m_editingID)
        return;
    const QUuid id = *m_editingID;
    const qsizetype index = indexOf(id);
    const auto text = draftText.constFind(id);
    if (freshText.contains(id)) {
        // The step comes later, when the fresh text box is committed.
        if (text != draftText.constEnd() && index >= 0) {
            m_items[index].text = *text;
            Q_EMIT stateChanged();
        }
        return;
    }
    if (text != draftText.constEnd() && index >= 0 && m_items.at(index).text != *text)
        setText(id, *text);
    const auto title = draftTitle.constFind(id);
    // Looked up again, because setText announces its change and a listener may have altered the
    // list.
    const qsizetype after = indexOf(id);
    if (title != draftTitle.constEnd() && after >= 0 && m_items.at(after).isNote()
        && m_items.at(after).title != *title)
        setTitle(id, *title);
}

void CanvasStore::setText(const QUuid &id, const QString &text)
{
    const qsizetype index = indexOf(id);
    // Unchanged text returns before registerUndo, so it leaves no empty undo step.
    if (index < 0 || m_items.at(index).text == text)
        return;
    registerUndo(QStringLiteral("Edit Text"));
    m_items[index].text = text;
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::setTitle(const QUuid &id, const QString &title)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_items.at(index).title == title)
        return;
    registerUndo(QStringLiteral("Rename Note"));
    m_items[index].title = title;
    Q_EMIT stateChanged();
    changed();
}
