#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QUuid>
#include <Qt>
#include <functional>
#include <optional>

class CanvasStore;
class CanvasViewport;
struct CanvasItem;

// The pointer on items: a click selects (Shift or Ctrl toggles), a drag of 2 points moves the
// selection with its groups and the contents of selected frames, a double click zooms to a
// picture, opens a link or starts editing. Fed with board points by the board; a press on a
// painted target inside an item (a note's title, body or buttons) names it as its part.
class ItemGestures
{
public:
    static constexpr double moveDistance = 2;

    ItemGestures(CanvasStore *store, CanvasViewport *viewport);

    // Told, before editing starts, whether the edit began from a note's title.
    std::function<void(bool titleFirst)> onStartEditing;

    // A left press on the item or on one of its parts; false when the item is gone.
    bool press(const QUuid &id, QPointF point, Qt::KeyboardModifiers modifiers, int part = 0);
    void move(QPointF point);
    void release(QPointF point);
    bool pressing() const { return m_pressed.has_value(); }

    void click(const QUuid &id, Qt::KeyboardModifiers modifiers);
    void startEditing(const QUuid &id, bool titleFirst);
    void doubleClick(const QUuid &id);
    void pictureDoubleClick(const QUuid &id);
    void itemDoubleClick(const QUuid &id);
    // A note's draw/type toggle: drawing ends, or starts after any edit ends.
    void toggleNoteDrawing(const QUuid &id);
    // A note's delete button: drawing ends first, so undo brings the note back not drawn on.
    void deleteNote(const QUuid &id);

    // The items a move carries: `ids` with their groups and the contents of frames among them.
    // Finding them scans the canvas, so it is done once while the items and ids stay the same,
    // as they do while the pointer moves.
    class MovingSet
    {
    public:
        // Every moving item's stored rectangle offset by `offset` canvas units.
        QHash<QUuid, QRectF> drafts(const CanvasStore &store, const QSet<QUuid> &ids, QPointF offset);
        void clear() { *this = {}; }

    private:
        QList<CanvasItem> m_items; // the items the set was found in
        std::optional<QSet<QUuid>> m_ids;
        QList<QPair<QUuid, QRectF>> m_rects;
    };

private:
    const CanvasItem *item(const QUuid &id) const;
    void moveChanged(QPointF translation);
    // A click without a move on a part of the item; false when the item's own click applies.
    bool clickPart(const QUuid &id, int part);

    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
    std::optional<QUuid> m_pressed;
    QPointF m_pressAt;
    Qt::KeyboardModifiers m_modifiers;
    int m_part = 0;
    bool m_moving = false;
    MovingSet m_movingSet;
};
