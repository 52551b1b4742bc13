/*
 * Derives from one snapshot of the store and the viewport what the board lays out, in which order,
 * and which overlays it shows. The comparisons tell a drag step or a pan from a larger change.
 * Culling picks items by index, cullingSlack tells how far a pan may go before that pick has to be
 * made again, and layering puts the picked items into drawing order. Once the snapshot is taken,
 * these rules read it instead of the store or the viewport.
 */
#include "canvas/board/board_layers.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/items/canvas_item_view.h"
#include "canvas/model/canvas_store.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

BoardState BoardState::of(const CanvasStore &store, const CanvasViewport &viewport)
{
    BoardState state;
    state.items = store.items();
    state.selectedIDs = store.selectedIDs();
    state.drafts = store.drafts();
    state.editingID = store.editingID();
    state.croppingID = store.croppingID();
    state.cropFrame = store.cropFrame();
    state.cropUnit = store.cropUnit();
    state.drawingNoteID = store.drawingNoteID();
    // A canvas with no stored choice counts as dark.
    state.light = store.meta.light.value_or(false);
    state.view = viewport.view();
    state.size = viewport.size();
    state.focus = viewport.focus();
    state.drawing = viewport.drawTool().has_value();
    state.zoomedImage = viewport.zoomedImage();
    return state;
}

std::optional<QUuid> BoardState::selectedID() const
{
    // An empty or multiple selection gives none, which keeps the single-item overlays off.
    if (selectedIDs.size() != 1)
        return std::nullopt;
    return *selectedIDs.cbegin();
}

const CanvasItem *BoardState::find(const QUuid &id) const
{
    const auto found
        = std::find_if(items.cbegin(), items.cend(), [&](const CanvasItem &i) { return i.id == id; });
    return found == items.cend() ? nullptr : &*found;
}

namespace {

// Everything but the view and the drafts: what an item's look depends on besides its place.
bool sameBesidesPlaces(const BoardState &before, const BoardState &after)
{
    // `isSharedWith` only asks whether both lists still use the same buffer, so it costs the same
    // however many items there are. Equal lists in separate buffers count as changed: the answer
    // errs towards a full layout, not towards a stale one.
    return before.items.isSharedWith(after.items) && before.selectedIDs == after.selectedIDs
        && before.editingID == after.editingID && before.croppingID == after.croppingID
        && before.cropFrame == after.cropFrame && before.cropUnit == after.cropUnit
        && before.drawingNoteID == after.drawingNoteID && before.light == after.light
        && before.size == after.size && before.focus == after.focus && before.drawing == after.drawing
        && before.zoomedImage == after.zoomedImage;
}

} // namespace

bool onlyDraftsMoved(const BoardState &before, const BoardState &after)
{
    // No drafts means no drag. With equal sizes, finding each new ID among the old ones proves
    // both sets the same: {a, b} against {a, c} fails at c.
    if (after.drafts.isEmpty() || before.drafts.size() != after.drafts.size())
        return false;
    for (auto it = after.drafts.keyBegin(); it != after.drafts.keyEnd(); ++it) {
        if (!before.drafts.contains(*it))
            return false;
    }
    return before.view == after.view && sameBesidesPlaces(before, after);
}

bool onlyPanMoved(const BoardState &before, const BoardState &after)
{
    // The pan must differ, so two equal states are no pan step; samePanAside accepts those too.
    return before.view.pan != after.view.pan && samePanAside(before, after);
}

bool samePanAside(const BoardState &before, const BoardState &after)
{
    return before.view.zoom == after.view.zoom && before.drafts == after.drafts
        && sameBesidesPlaces(before, after);
}

QRectF cullingRect(const QRectF &visible)
{
    // An 800 by 600 view at the origin grows by 400 on each side, to run from -400 to 1200 across
    // and from -400 to 1000 down.
    const double d = std::max(visible.width(), visible.height()) / 2;
    return visible.adjusted(-d, -d, d, d);
}

namespace {

// A rectangle's edges as QRectF::intersects reads them, so that comparisons here decide alike.
struct Edges
{
    double left;
    double right;
    double top;
    double bottom;
};

Edges edgesOf(const QRectF &r)
{
    // Both edges start at the corner and one of them takes the size, so a negative width moves the
    // left edge: x 10 with width -4 gives left 6 and right 10.
    Edges e {r.x(), r.x(), r.y(), r.y()};
    (r.width() < 0 ? e.left : e.right) += r.width();
    (r.height() < 0 ? e.top : e.bottom) += r.height();
    return e;
}

// Laid out whatever the view: culling never looks at them.
bool heldOnBoard(const BoardState &state, const CanvasItem &item, const QSet<QUuid> &held)
{
    return item.isArrow() || state.editingID == item.id || state.croppingID == item.id
        || held.contains(item.id);
}

QSet<QUuid> heldIDs(const BoardState &state)
{
    QSet<QUuid> held = state.selectedIDs;
    for (auto it = state.drafts.keyBegin(); it != state.drafts.keyEnd(); ++it)
        held.insert(*it);
    return held;
}

} // namespace

QList<qsizetype> culledIndexes(const BoardState &state, const QList<QRectF> &visible)
{
    QList<QRectF> grown {cullingRect(visibleRect(state.view, state.size))};
    for (const QRectF &rect : visible)
        grown.append(cullingRect(rect));
    // What is selected or dragged is laid out wherever it is. One set of both, looked up last,
    // so that each of the many items far off the board costs one lookup.
    const QSet<QUuid> held = heldIDs(state);
    QList<qsizetype> culled;
    for (qsizetype i = 0; i < state.items.size(); ++i) {
        const CanvasItem &item = state.items[i];
        const QRectF rect = item.rect();
        const bool near
            = std::any_of(grown.cbegin(), grown.cend(), [&](const QRectF &g) { return rect.intersects(g); });
        if (near || heldOnBoard(state, item, held))
            culled.append(i);
    }
    return culled;
}

bool CullingSlack::holds(const QRectF &culling) const
{
    // Which bounds are open follows QRectF::intersects, where rectangles that only touch do not
    // meet. An item ending at 100 stays apart while the left edge is at 100 or more, and stays met
    // while it is below 100.
    const Edges e = edgesOf(culling);
    return e.left >= leftFrom && e.left < leftBelow && e.right > rightAbove && e.right <= rightTo
        && e.top >= topFrom && e.top < topBelow && e.bottom > bottomAbove && e.bottom <= bottomTo;
}

CullingSlack cullingSlack(const BoardState &state)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The edges start with unlimited room, and each item looked at below can only narrow it.
    CullingSlack slack {-inf, inf, -inf, inf, -inf, inf, -inf, inf};
    const Edges g = edgesOf(cullingRect(visibleRect(state.view, state.size)));
    const QSet<QUuid> held = heldIDs(state);
    for (const CanvasItem &item : state.items) {
        const Edges e = edgesOf(item.rect());
        // Beyond reason: no pan keeps the layout.
        if (!std::isfinite(e.left) || !std::isfinite(e.right) || !std::isfinite(e.top)
            || !std::isfinite(e.bottom))
            return {inf, -inf, inf, -inf, inf, -inf, inf, -inf};
        // Empty rectangles meet nothing, wherever the board goes.
        if (e.left == e.right || e.top == e.bottom || heldOnBoard(state, item, held))
            continue;
        // Distances between facing edges, with the item to the left, to the right, above and
        // below. The largest decides: zero or more means apart on that side, and a negative one
        // means the rectangles overlap. For a culling rectangle from 0 to 100 across and an item
        // level with it from 130 to 150, the first two are -150 and 30, so side 1 is chosen and
        // `rightTo` drops to 130.
        const double gaps[4] = {g.left - e.right, e.left - g.right, g.top - e.bottom, e.top - g.bottom};
        const int apart = int(std::max_element(std::begin(gaps), std::end(gaps)) - std::begin(gaps));
        if (gaps[apart] < 0) {
            // Met: it stays met while each edge keeps on its side of the item.
            slack.leftBelow = std::min(slack.leftBelow, e.right);
            slack.rightAbove = std::max(slack.rightAbove, e.left);
            slack.topBelow = std::min(slack.topBelow, e.bottom);
            slack.bottomAbove = std::max(slack.bottomAbove, e.top);
            continue;
        }
        // Apart: it stays apart while the widest gap stays open.
        switch (apart) {
        // The bound is cautious, since an item may stay apart by another gap after this one
        // closes. A false answer from `holds` therefore does not prove that the items changed,
        // only that they must be looked at again.
        case 0:
            slack.leftFrom = std::max(slack.leftFrom, e.right);
            break;
        case 1:
            slack.rightTo = std::min(slack.rightTo, e.left);
            break;
        case 2:
            slack.topFrom = std::max(slack.topFrom, e.bottom);
            break;
        default:
            slack.bottomTo = std::min(slack.bottomTo, e.top);
            break;
        }
    }
    return slack;
}

QList<CanvasItem> culledItems(const BoardState &state, const QList<QRectF> &visible)
{
    QList<CanvasItem> culled;
    for (const qsizetype i : culledIndexes(state, visible))
        culled.append(state.items[i]);
    return culled;
}

ItemLayer layerOf(const CanvasItem &item)
{
    if (item.isFrame())
        return ItemLayer::Frames;
    if (item.isArrow())
        return ItemLayer::None;
    if (item.isInk())
        return ItemLayer::Ink;
    return ItemLayer::Items;
}

QList<CanvasItem> layered(QList<CanvasItem> culled)
{
    // Moved, not copied: a drag lays out hundreds of items at every step. Layers are read
    // before anything moves, since a moved-from item has no kind.
    QList<ItemLayer> layers;
    layers.reserve(culled.size());
    for (const CanvasItem &item : std::as_const(culled))
        layers.append(layerOf(item));
    QList<CanvasItem> ordered;
    ordered.reserve(culled.size());
    // One pass for each layer keeps store order within it: ink a, arrow b and frame c come out as
    // c, a. Arrows belong to none of the three and drop out here. Moving an item out leaves its
    // place in the list, so `layers[i]` still matches `culled[i]` in later passes.
    for (const ItemLayer layer : {ItemLayer::Frames, ItemLayer::Items, ItemLayer::Ink}) {
        for (qsizetype i = 0; i < culled.size(); ++i) {
            if (layers[i] == layer)
                ordered.append(std::move(culled[i]));
        }
    }
    return ordered;
}

QRectF shownRect(const BoardState &state, const CanvasItem &item)
{
    return CanvasItemView::shownRect(item, state.croppingID, state.cropFrame, state.drafts);
}

ItemSlot slotFor(const BoardState &state, const CanvasItem &item, bool crowded)
{
    ItemSlot slot;
    slot.item = item;
    slot.selected = state.selectedIDs.contains(item.id);
    slot.key.rect = shownRect(state, item);
    slot.live = state.croppingID == item.id || slot.selected || state.editingID == item.id
        || state.drawingNoteID == item.id || state.zoomedImage == item.id;
    slot.key.zoom = state.view.zoom;
    slot.key.light = state.light;
    // These four tell whether some item is being edited, drawn on, cropped or zoomed, not which
    // one, so going from one item to another leaves them equal in the other items' keys.
    slot.key.editingAny = state.editingID.has_value();
    slot.key.drawingAny = state.drawingNoteID.has_value();
    slot.key.croppingAny = state.croppingID.has_value();
    slot.key.zoomedAny = state.zoomedImage.has_value();
    slot.key.crowded = crowded;
    return slot;
}

bool itemUnder(const BoardState &state, const QRectF &area)
{
    return std::any_of(state.items.begin(), state.items.end(), [&](const CanvasItem &item) {
        return !item.isArrow() && state.view.toView(shownRect(state, item)).intersects(area);
    });
}

QList<QRectF> selectionOutlines(
    const BoardState &state, const QList<qsizetype> &indexes, const std::optional<QRectF> &within)
{
    QList<QRectF> outlines;
    if (state.selectedIDs.size() < 2 || state.focus)
        return outlines;
    for (const qsizetype i : indexes) {
        const CanvasItem &item = state.items[i];
        if (!state.selectedIDs.contains(item.id) || item.isArrow())
            continue;
        // The draft comes first, so the outline follows a drag.
        const QRectF shown = state.view.toView(state.drafts.value(item.id, item.rect()));
        if (!within || shown.intersects(*within))
            outlines.append(shown);
    }
    return outlines;
}

std::optional<CanvasItem> selectionOverlayItem(const BoardState &state)
{
    const auto id = state.selectedID();
    // Drafts are not among these conditions, so the overlay stays through a drag, while
    // actionBarItem gives none then.
    if (!id || state.editingID || state.croppingID || state.focus || state.drawing || state.zoomedImage)
        return std::nullopt;
    const CanvasItem *item = state.find(*id);
    if (!item || item->isArrow() || item->isNote() || item->fill == QLatin1String("clear"))
        return std::nullopt;
    return *item;
}

std::optional<CanvasItem> cropOverlayItem(const BoardState &state)
{
    if (!state.croppingID)
        return std::nullopt;
    // The ID may name an item that is not in the list; that gives no overlay.
    const CanvasItem *item = state.find(*state.croppingID);
    return item ? std::optional(*item) : std::nullopt;
}

std::optional<CanvasItem> actionBarItem(const BoardState &state)
{
    const auto id = state.selectedID();
    if (!id || !state.drafts.isEmpty() || state.editingID || state.croppingID || state.focus || state.drawing
        || state.zoomedImage || state.drawingNoteID)
        return std::nullopt;
    const CanvasItem *item = state.find(*id);
    return item ? std::optional(*item) : std::nullopt;
}

double narrowBarScale(double boardWidth, double barWidth)
{
    // The 16 is 8 points for each edge: a board 400 wide leaves 384, so a bar 480 wide is drawn at
    // 0.8. A board narrower than 116 is treated as one of 116. A bar width of zero or less gives 1
    // and is not divided by.
    const double avail = std::max(100.0, boardWidth - 16);
    return barWidth > 0 ? std::min(1.0, avail / barWidth) : 1.0;
}

ActionBarPlacement actionBarPlacement(const BoardState &state, const CanvasItem &item, double barWidth,
    const std::function<QPointF(double scale)> &position, const std::optional<QRectF> &arrowEnds)
{
    ActionBarPlacement placement;
    // The scale comes first because the centre depends on it.
    placement.scale = narrowBarScale(state.size.width(), barWidth);
    const QPointF centre = position(placement.scale);
    placement.x = centre.x();
    placement.y = centre.y();
    const QRectF r = item.isArrow() && arrowEnds ? *arrowEnds : item.rect();
    // The item's top edge is taken to board points before it is compared with the bar's centre: a
    // top of 100 at zoom 2 and pan 30 is 230, so a centre at 200 is above the item.
    placement.above = r.top() * state.view.zoom + state.view.pan.height() > placement.y;
    return placement;
}
