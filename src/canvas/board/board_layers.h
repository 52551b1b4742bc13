#pragma once

#include "canvas/board/view_state.h"
#include "canvas/items/item_slot.h"
#include "canvas/model/canvas_item.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QUuid>
#include <functional>
#include <optional>

class CanvasStore;
class CanvasViewport;

// Everything the board's layer rules read, taken once per board update so that the rules are
// plain functions of it.
struct BoardState
{
    QList<CanvasItem> items;
    QSet<QUuid> selectedIDs;
    QHash<QUuid, QRectF> drafts;
    std::optional<QUuid> editingID;
    std::optional<QUuid> croppingID;
    QRectF cropFrame;
    QRectF cropUnit;
    std::optional<QUuid> drawingNoteID;
    bool light = false;
    ViewState view;
    QSizeF size {760, 520};
    bool focus = false;
    bool drawing = false; // a draw tool is chosen
    std::optional<QUuid> zoomedImage;

    static BoardState of(const CanvasStore &store, const CanvasViewport &viewport);
    std::optional<QUuid> selectedID() const;
    const CanvasItem *find(const QUuid &id) const;
};

// Whether `after` is a drag step after `before`: the same drafted items in new places, nothing
// else changed. Layout and every other item's look carry over.
bool onlyDraftsMoved(const BoardState &before, const BoardState &after);
// Whether `after` only pans the board of `before`: the same items, drafts and zoom at a new pan.
// Every item's look carries over; only where it shows moves.
bool onlyPanMoved(const BoardState &before, const BoardState &after);
// The same, or nothing changed at all.
bool samePanAside(const BoardState &before, const BoardState &after);

// Items this many or more laid out draw without shadows.
constexpr qsizetype crowdedFrom = 121;

// The visible rectangle grown by half its longer side all round.
QRectF cullingRect(const QRectF &visible);
// The items to lay out, in store order. Extra visible rectangles (an animation's start and end)
// are culled against too.
QList<CanvasItem> culledItems(const BoardState &state, const QList<QRectF> &visible);
// The same, as indexes into the state's items.
QList<qsizetype> culledIndexes(const BoardState &state, const QList<QRectF> &visible);

// Where the culling rectangle's edges may go while exactly the same items meet it: a pan that
// keeps them inside lays out the same items, with no look at each one.
struct CullingSlack
{
    // left in [leftFrom, leftBelow), right in (rightAbove, rightTo]; top and bottom alike.
    double leftFrom;
    double leftBelow;
    double rightAbove;
    double rightTo;
    double topFrom;
    double topBelow;
    double bottomAbove;
    double bottomTo;

    bool holds(const QRectF &culling) const;
};
// The slack of the state's own culling rectangle (no extra visible rectangles).
CullingSlack cullingSlack(const BoardState &state);

enum class ItemLayer { Frames, Items, Ink, None };
// Arrows are drawn by the arrows layer, not as item views.
ItemLayer layerOf(const CanvasItem &item);
// The culled items in drawing order: frames, then items, then ink; store order within each.
QList<CanvasItem> layered(QList<CanvasItem> culled);

// The rectangle the item shows in: the crop frame while cropped, else its draft, else its own.
QRectF shownRect(const BoardState &state, const CanvasItem &item);
ItemSlot slotFor(const BoardState &state, const CanvasItem &item, bool crowded);

// Whether an item (arrows aside) shows within `area`, in board points.
bool itemUnder(const BoardState &state, const QRectF &area);

// Board rectangles of the accent outlines of a multiple selection; none for fewer than two. Only
// the items at `indexes` (store order) are looked at: they hold every selected one, as the culled
// items do, so a drag step need not scan the whole canvas. With `within`, only the outlines of
// items reaching into that board rectangle (each outline lies inside its item).
QList<QRectF> selectionOutlines(const BoardState &state, const QList<qsizetype> &indexes,
    const std::optional<QRectF> &within = std::nullopt);
// The single selected item that gets the selection overlay, if any.
std::optional<CanvasItem> selectionOverlayItem(const BoardState &state);
std::optional<CanvasItem> cropOverlayItem(const BoardState &state);
std::optional<CanvasItem> actionBarItem(const BoardState &state);

// The scale at which a floating bar `barWidth` points wide is drawn on a board `boardWidth`
// points wide: 1, or less so that it keeps 8 points from both edges.
double narrowBarScale(double boardWidth, double barWidth);

struct ActionBarPlacement
{
    bool above = false;
    double x = 0;
    double y = 0;
    double scale = 1;

    bool operator==(const ActionBarPlacement &) const = default;
};
// `barWidth` is the bar's natural width; `position` gives its centre (board points) at a scale.
ActionBarPlacement actionBarPlacement(const BoardState &state, const CanvasItem &item, double barWidth,
    const std::function<QPointF(double scale)> &position, const std::optional<QRectF> &arrowEnds);
