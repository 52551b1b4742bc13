// The board's pointer input: presses, drags, menus, drawing on a note, grips, cursors, hover and pinches.
#include "canvas/board/board_widget.h"

#include "canvas/board/board_widget_internal.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/crop_overlay.h"
#include "canvas/board/draw_overlay.h"
#include "canvas/board/item_grip.h"
#include "canvas/board/item_menu.h"
#include "canvas/board/selection_overlay.h"
#include "canvas/model/canvas_store.h"
#include "ui/hover_name.h"
#include "ui/menu_look.h"

#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <cmath>
#include <utility>

namespace {

// Presses and releases within this distance are taps; beyond it a drag on the board pans.
constexpr double tapSlop = 3;

} // namespace

// Routes a press by what lies under it; each branch returns, so one press starts at most one
// gesture. What it leaves behind (a note stroke, an overlay drag, a pressed item, a taken press or
// a board press) is what the move and release handlers test to carry on with that gesture.
void BoardWidget::mousePressEvent(QMouseEvent *event)
{
    // Hit areas are laid out for m_state.view, where an ease ends, so a running ease is finished
    // before the hit test.
    finishAnimation();
    const QPointF point = event->position();
    m_pressTarget = hitAt(point);
    m_pressAt.reset();
    m_pressTaken = false;
    const bool onItem = m_pressTarget.layer == HitTarget::Layer::Item
        || m_pressTarget.layer == HitTarget::Layer::Ink || m_pressTarget.layer == HitTarget::Layer::Frame;
    // The grip is reported as a part of its item, so onItem holds for it too. The overlay branch
    // has to come before the item branch, or a grip press would become an item press.
    const bool overlayPart = m_pressTarget.layer == HitTarget::Layer::SelectionOverlay
        || m_pressTarget.layer == HitTarget::Layer::CropOverlay
        || (m_pressTarget.layer == HitTarget::Layer::Item && m_pressTarget.part == ItemGrip::part);
    // Tested before the item branch, since the note's surface is an Item hit as well. Its buttons
    // and its grip have a part other than 0 and fall through to the branches below.
    if (event->button() == Qt::LeftButton && onDrawingSurface(m_pressTarget, point)) {
        m_noteStroke = m_pressTarget.id;
        // The press itself sends the first point, so a click without any move still reaches the
        // stroke.
        drawOnNote(point);
        event->accept();
        return;
    }
    if (overlayPart && event->button() == Qt::LeftButton) {
        // Nothing moves yet: the drag counts as started only once dragOverlay sees it pass the
        // drag distance. The press point stays the origin of each later step.
        m_overlayDrag
            = OverlayDrag {m_pressTarget.layer, m_pressTarget.id, m_pressTarget.part, point, false, {}, {}};
        updateCursor();
        event->accept();
        return;
    }
    if (onItem && event->button() == Qt::LeftButton) {
        m_itemGestures.press(*m_pressTarget.id, point, event->modifiers(), m_pressTarget.part);
        event->accept();
        return;
    }
    // An arrow is selected on the press and no gesture is recorded, so the moves that follow only
    // hover.
    if (m_pressTarget.layer == HitTarget::Layer::Arrow && event->button() == Qt::LeftButton && m_store) {
        m_store->select(*m_pressTarget.id);
        event->accept();
        return;
    }
    // Presses with other buttons on items, grips and arrows arrive here too, because the branches
    // above take the left button alone.
    if (m_pressTarget.layer != HitTarget::Layer::Board) {
        // Overlays take their own presses; a press on them never pans.
        m_pressTaken = m_pressHandler && m_pressHandler(event, m_pressTarget);
        event->accept();
        return;
    }
    // Whether this becomes a tap or a pan is decided later, by how far the pointer moves before
    // the release.
    if (event->button() == Qt::LeftButton)
        m_pressAt = point;
    event->accept();
}

// The gesture in progress takes the move. Hover and cursor follow the pointer only when there is
// none, so they hold still during strokes, drags and pans.
void BoardWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    // Kept even during a gesture, so that updateCursor can probe the right place after a release,
    // without a move.
    m_pointer = point;
    if (m_noteStroke) {
        drawOnNote(point);
        return;
    }
    if (m_itemGestures.pressing()) {
        m_itemGestures.move(point);
        return;
    }
    if (m_overlayDrag) {
        dragOverlay(point, event->modifiers());
        return;
    }
    // The handler gets the target of the press, not what the pointer is over now.
    if (m_pressTaken && m_pressHandler) {
        m_pressHandler(event, m_pressTarget);
        return;
    }
    if (m_pressAt && (event->buttons() & Qt::LeftButton)) {
        const QPointF moved = point - *m_pressAt;
        // A move of (2, 2) is about 2.83 long and still a tap; (3, 1) is about 3.16 and pans. Once
        // panning, the distance no longer counts, so coming back near the press stays a pan. The
        // pan gets the whole offset from the press, not the last step.
        if (m_gestures.panning() || std::hypot(moved.x(), moved.y()) >= tapSlop)
            m_gestures.panChanged(QSizeF(moved.x(), moved.y()));
        return;
    }
    const HitTarget target = hitAt(point);
    setHovered(target.id
                && (target.layer == HitTarget::Layer::Item || target.layer == HitTarget::Layer::Ink
                    || target.layer == HitTarget::Layer::Frame)
            ? target.id
            : std::nullopt);
    // Must follow setHovered: the grip and the note's buttons are probed against m_hovered, so the
    // new hit test sees what the new hover shows.
    updateCursor();
}

void BoardWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_noteStroke && event->button() == Qt::LeftButton) {
        // Cleared before anything else runs, so the stroke is over even when the note no longer
        // has a view.
        const QUuid id = *std::exchange(m_noteStroke, std::nullopt);
        if (CanvasItemView *view = itemView(id))
            m_noteDraw.strokeEnded(id, *view);
        updateItemArea(id);
        return;
    }
    if (m_itemGestures.pressing() && event->button() == Qt::LeftButton) {
        m_itemGestures.release(event->position());
        return;
    }
    if (m_overlayDrag && event->button() == Qt::LeftButton) {
        // Copied, because the reset comes first: updateCursor below must find no drag, or it would
        // skip its hit test. A press that never passed the drag distance has no step to end.
        const OverlayDrag drag = *m_overlayDrag;
        m_overlayDrag.reset();
        // A crop applies only through its bar; the other drags end in one step.
        if (drag.started && drag.layer != HitTarget::Layer::CropOverlay && m_store)
            m_store->endDrag();
        updateCursor();
        return;
    }
    if (m_pressTaken && m_pressHandler) {
        m_pressHandler(event, m_pressTarget);
        m_pressTaken = false;
        return;
    }
    // Nothing is recorded after, for example, an arrow press, so its release stops here.
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return;
    const QPointF pressAt = *m_pressAt;
    m_pressAt.reset();
    if (m_gestures.panning()) {
        m_gestures.panEnded();
        return;
    }
    // The tap counts where the press was, not where the release drifted to.
    m_gestures.boardTapped(pressAt);
}

// Turns the pointer's whole way since the press into a crop or into drafts. Each step is worked
// out from the start and not from the step before, so rounding does not add up and dragging back
// undoes the change.
void BoardWidget::dragOverlay(QPointF point, Qt::KeyboardModifiers modifiers)
{
    // Handles, grips and the badge all start at the same distance.
    static_assert(SelectionOverlay::dragDistance == CropOverlay::dragDistance
        && SelectionOverlay::dragDistance == ItemGrip::dragDistance);
    const QPointF translation = point - m_overlayDrag->pressAt;
    // Only the start is held back; a started drag may come nearer to the press again than the drag
    // distance.
    if (!m_overlayDrag->started
        && std::hypot(translation.x(), translation.y()) < SelectionOverlay::dragDistance)
        return;
    if (!m_store)
        return;
    if (m_overlayDrag->layer == HitTarget::Layer::CropOverlay) {
        // Each step overwrites the store's crop unit, so the one the drag began with is kept on
        // the first step.
        if (!m_overlayDrag->started)
            m_overlayDrag->startUnit = m_store->cropUnit();
        m_overlayDrag->started = true;
        // Parts count the handles from 1, so part 1 is Handle(0).
        m_store->setCropUnit(CropOverlay::draggedUnit(CropOverlay::Handle(m_overlayDrag->part - 1),
            m_overlayDrag->startUnit, translation, m_state.view.toView(m_store->cropFrame())));
        return;
    }
    m_overlayDrag->started = true;
    const CanvasItem *item = m_overlayDrag->id ? m_state.find(*m_overlayDrag->id) : nullptr;
    if (!item)
        return;
    const double zoom = m_state.view.zoom;
    // An overlay drag on the Item layer can only be the grip's, as the press starts no other. An
    // item without a minimum size is not resized.
    if (m_overlayDrag->layer == HitTarget::Layer::Item) {
        const auto minimum = ItemGrip::minimum(*item);
        if (minimum)
            m_store->setDrafts(
                {{item->id, ItemGrip::resizedRect(item->rect(), *minimum, translation, zoom)}});
        return;
    }
    if (m_overlayDrag->part == SelectionOverlay::badgePart) {
        // Pointer distances are in view points and drafts in board points: 30 points at zoom 1.5
        // move the item by 20.
        m_store->setDrafts(m_overlayDrag->moving.drafts(*m_store, {item->id}, translation / zoom));
        return;
    }
    // Shift is read at every step: pressing or releasing it mid-drag switches the rule.
    const auto handle = SelectionOverlay::Handle(m_overlayDrag->part - 1);
    m_store->setDrafts({{item->id,
        SelectionOverlay::resizedRect(
            handle, modifiers & Qt::ShiftModifier, translation, item->rect(), zoom)}});
}

// Qt sends this in place of the second press. Off the items it is handled as that press, so a
// quick second press can still pan or grab a handle.
void BoardWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    const HitTarget target = hitAt(event->position());
    const bool onItem = target.layer == HitTarget::Layer::Item || target.layer == HitTarget::Layer::Ink
        || target.layer == HitTarget::Layer::Frame;
    if (!onItem || event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    // The first click of the two already acted as a single click.
    m_itemGestures.doubleClick(*target.id);
    event->accept();
}

// A request from the keyboard ends at the board's menu whatever lies at the centre, as both
// branches before it leave the keyboard out.
void BoardWidget::contextMenuEvent(QContextMenuEvent *event)
{
    const QPointF point = event->reason() == QContextMenuEvent::Keyboard
        ? QPointF(width() / 2.0, height() / 2.0)
        : QPointF(event->pos());
    const HitTarget target = hitAt(point);
    if (target.layer == HitTarget::Layer::Arrow && event->reason() != QContextMenuEvent::Keyboard) {
        openArrowMenu(*target.id, event->globalPos());
        event->accept();
        return;
    }
    if (target.layer != HitTarget::Layer::Board && event->reason() != QContextMenuEvent::Keyboard) {
        // The null event tells the handler that a menu is asked for, not a press; a handler must
        // check it before use. Returning true means it has dealt with the request.
        if (m_pressHandler && m_pressHandler(nullptr, target))
            return;
        const CanvasItem *item = target.id ? m_state.find(*target.id) : nullptr;
        if (item && m_store) {
            QMenu *menu = toMenu(itemMenu(*item, m_state.zoomedImage == item->id, m_store, m_viewport), this);
            menu->setObjectName(QStringLiteral("itemMenu"));
            menu->popup(event->globalPos());
            event->accept();
        }
        return;
    }
    openBoardMenu(event->globalPos());
    event->accept();
}

// popup returns at once, so the menu lives on the heap and deletes itself when closed.
void BoardWidget::openBoardMenu(QPoint globalPos)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    takeWindowLook(menu, this);
    menu->setObjectName(QStringLiteral("boardMenu"));
    menu->addAction(m_gestures.boardMenuTitle(), this, [this] { m_gestures.toggleFocusFromMenu(); });
    menu->popup(globalPos);
}

void BoardWidget::openArrowMenu(const QUuid &id, QPoint globalPos)
{
    const CanvasItem *arrow = m_state.find(id);
    if (!arrow || !m_store)
        return;
    // The titles are used by position: reverse, line style, delete. An arrow with no plain value
    // counts as not plain.
    const QStringList titles = ArrowsLayer::menuTitles(arrow->plain.value_or(false));
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    takeWindowLook(menu, this);
    menu->setObjectName(QStringLiteral("arrowMenu"));
    // The choice is made after this method has returned, when the store may be gone; the guarded
    // pointer is then null. The id is captured by value for the same reason.
    const QPointer<CanvasStore> store = m_store;
    menu->addAction(titles[0], this, [store, id] {
        if (store)
            store->reverseArrow(id);
    });
    menu->addAction(titles[1], this, [store, id] {
        if (store)
            store->toggleLineStyle(id);
    });
    menu->addSeparator();
    menu->addAction(titles[2], this, [store, id] {
        if (store)
            store->deleteItem(id);
    });
    menu->popup(globalPos);
}

// True on the body of the note being drawn on. The rectangle is checked as well as the hit,
// because the note's hit area can differ from its rectangle while its pen row shows.
bool BoardWidget::onDrawingSurface(const HitTarget &target, QPointF point) const
{
    if (target.layer != HitTarget::Layer::Item || !target.id || target.id != m_state.drawingNoteID
        || target.part != 0)
        return false;
    const CanvasItem *note = m_state.find(*target.id);
    return note && m_state.view.toView(shownRect(m_state, *note)).contains(point);
}

void BoardWidget::drawOnNote(QPointF point)
{
    const CanvasItem *note = m_noteStroke ? m_state.find(*m_noteStroke) : nullptr;
    CanvasItemView *view = m_noteStroke ? itemView(*m_noteStroke) : nullptr;
    if (!note || !view)
        return;
    const QRectF shown = m_state.view.toView(shownRect(m_state, *note));
    // The point is relative to the note's top left corner as shown. It may lie outside the note,
    // since only the press is checked against the surface.
    m_noteDraw.strokeChanged(note->id, *view, point - shown.topLeft(), shown.size());
    updateItemArea(note->id);
}

// Repaints one item with its shadow rather than the whole board. An item without a rendering has
// been culled and needs nothing.
void BoardWidget::updateItemArea(const QUuid &id)
{
    const auto found = m_cache.find(id);
    if (found == m_cache.end())
        return;
    const double reach = renderingReach;
    askPaint(drawnView().toView(found->slot.key.rect).adjusted(-reach, -reach, reach, reach).toAlignedRect());
}

void BoardWidget::setHovered(const std::optional<QUuid> &id)
{
    if (id == m_hovered)
        return;
    // Visits the item losing the hover and the one gaining it. From A to B, the comparison with id
    // gives false for A and true for B; when the hover ends, id is empty and A gets false.
    for (const auto &changed : {m_hovered, id}) {
        if (!changed)
            continue;
        if (CanvasItemView *view = itemView(*changed))
            view->hovering = changed == id;
        const auto found = m_cache.find(*changed);
        if (found != m_cache.end()) {
            found->hovered = changed == id;
            redraw(*found);
        }
    }
    m_hovered = id;
    askPaint();
}

// Runs inside hit tests through the item's part probe, so it has to read the hover and the view as
// they are at that moment.
bool BoardWidget::gripAt(const QUuid &id, QPointF point) const
{
    const CanvasItem *item = m_state.find(id);
    return item && ItemGrip::minimum(*item) && ItemGrip::shown(m_state, *item, m_hovered == id)
        && ItemGrip::square(m_state.view.toView(shownRect(m_state, *item))).contains(point);
}

void BoardWidget::updateCursor()
{
    // Empty during an overlay drag and after the pointer has left, which also makes both hover
    // names leave.
    const std::optional<HitTarget> under
        = !m_overlayDrag && m_pointer ? std::optional(hitAt(*m_pointer)) : std::nullopt;
    const bool gripDrag = m_overlayDrag && m_overlayDrag->layer == HitTarget::Layer::Item;
    const bool overGrip = under && under->layer == HitTarget::Layer::Item && under->part == ItemGrip::part;
    const bool overSurface = under && onDrawingSurface(*under, *m_pointer);
    // The grip goes before the pen, and a running stroke keeps the pen's cursor even outside the
    // note.
    if (gripDrag || overGrip)
        setCursor(Qt::SizeFDiagCursor);
    else if (m_noteStroke || overSurface)
        setCursor(m_store && m_store->notePen().tool == NotePen::Tool::Eraser ? DrawOverlay::eraserCursor()
                                                                              : QCursor(Qt::CrossCursor));
    else
        unsetCursor();
    updateHoverNames(under);
}

// Both names are told each time, so moving from the grip to the badge leaves one as it enters the
// other.
void BoardWidget::updateHoverNames(const std::optional<HitTarget> &under)
{
    std::optional<QRect> grip;
    if (under && under->layer == HitTarget::Layer::Item && under->part == ItemGrip::part) {
        if (const CanvasItem *item = m_state.find(*under->id))
            grip = ItemGrip::square(m_state.view.toView(shownRect(m_state, *item))).toAlignedRect();
    }
    std::optional<QRect> badge;
    if (under && under->layer == HitTarget::Layer::SelectionOverlay
        && under->part == SelectionOverlay::badgePart && m_selectionItem) {
        badge = SelectionOverlay(*m_selectionItem, m_state, m_state.view).badgeRect().toAlignedRect();
    }
    const auto follow = [](HoverName *name, const std::optional<QRect> &area) {
        if (area)
            name->enterArea(*area);
        else
            name->leaveArea();
    };
    follow(m_gripName, grip);
    follow(m_badgeName, badge);
}

void BoardWidget::leaveEvent(QEvent *event)
{
    // Reset before updateCursor, which would otherwise probe the last place and keep its cursor
    // and name.
    m_pointer.reset();
    updateCursor();
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

// Takes the magnification since the pinch began, not since the last step. The value that comes
// with the end is not applied.
void BoardWidget::showPinch(double magnification, QPointF anchor, bool ended)
{
    finishAnimation();
    if (ended) {
        m_gestures.pinchEnded();
        return;
    }
    m_gestures.pinchChanged(magnification, anchor);
}

bool BoardWidget::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_nativeMagnification = 1;
            m_nativeAnchor = gesture->position();
            return true;
        case Qt::ZoomNativeGesture:
            // Without a begin event the first zoom step sets the anchor. Later steps keep it, so
            // the pinch holds on to one point.
            if (m_nativeMagnification == 1 && !m_gestures.pinching())
                m_nativeAnchor = gesture->position();
            // Native steps are relative and compound: two steps of 0.1 give 1.21.
            m_nativeMagnification *= 1 + gesture->value();
            showPinch(m_nativeMagnification, m_nativeAnchor, false);
            return true;
        case Qt::EndNativeGesture:
            showPinch(m_nativeMagnification, m_nativeAnchor, true);
            // Back to 1, so that the next pinch starts afresh even if no begin event announces it.
            m_nativeMagnification = 1;
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            const QPointF anchor = mapFromGlobal(pinch->startCenterPoint());
            // This scale factor is already a total and needs no compounding. A cancelled pinch
            // ends like a finished one, so none is left open.
            showPinch(pinch->totalScaleFactor(), anchor,
                pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled);
            gestures->accept(pinch);
            return true;
        }
    }
    // The base class must get the rest, as it hands mouse, menu and leave events to the handlers
    // above.
    return QWidget::event(event);
}
