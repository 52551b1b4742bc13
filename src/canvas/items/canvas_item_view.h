#pragma once

#include "canvas/items/note_marks_layer.h"
#include "canvas/model/canvas_item.h"
#include "ui/card_shadow.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>

class CanvasStore;

// A drop shadow as the item casts it; `on` false draws nothing.
struct ItemShadow
{
    bool on = false;
    double opacity = 0;
    double radius = 0;
    double y = 0;

    bool operator==(const ItemShadow &) const = default;
};

// The view of one laid-out item: the state that lives as long as the item stays on the board,
// and the rules of its look by kind. The board paints it; it is no widget.
class CanvasItemView
{
public:
    // What draws an item's content, first rule that applies.
    enum class Content {
        Frame,
        Ink,
        Link,
        Note,
        Picture,
        TextBox,
        TextCardEditor,
        PlainCard,
        ColouredCard,
    };
    static constexpr int contentCount = 9;

    explicit CanvasItemView(const QUuid &id)
        : m_id(id)
    {
    }

    QUuid id() const { return m_id; }

    // View-local state, kept while the item stays laid out.
    QString editText;
    QString editTitle;
    bool hovering = false;
    QList<QPointF> penPoints;
    bool titleFirst = false;
    bool drawCursor = false;
    bool gripCursor = false;
    // A note's marks as last drawn; kept while the note's size, the zoom and its colours stay.
    mutable NoteMarksLayer marks;

    // Fills editText from the item; every text editor of an item runs this when it shows.
    void beginTextEditing(const CanvasItem &item);

    // The rectangle in canvas units the item shows in now: the crop frame while it is cropped,
    // else its draft during a move or resize, else its own.
    static QRectF shownRect(const CanvasItem &item, const std::optional<QUuid> &croppingID,
        const QRectF &cropFrame, const QHash<QUuid, QRectF> &drafts);
    static QRectF shownRect(const CanvasItem &item, const CanvasStore &store);
    static bool isCurrent(const CanvasItem &item, const std::optional<QUuid> &id) { return id == item.id; }
    static ItemShadow shadow(const CanvasItem &item, bool selected, bool crowded);
    // `hasPicture`: the picture is ready to draw; `editing`: the item is the edited one.
    static Content content(const CanvasItem &item, bool hasPicture, bool editing);
    // Where the item takes hits, in board points. `shown` is its shown rectangle on the board;
    // `boardHeight` places a drawn-on note's pen row.
    static QPainterPath hitArea(
        const CanvasItem &item, const QRectF &shown, double zoom, bool drawnOn, double boardHeight);

private:
    QUuid m_id;
};
