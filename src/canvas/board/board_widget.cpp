// The board widget: its construction and wiring, the board update, the view drawn and the paint order.
#include "canvas/board/board_widget.h"

#include "canvas/board/board_accessible.h"
#include "canvas/board/board_widget_internal.h"
#include "canvas/board/canvas_action_bar.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/crop_overlay.h"
#include "canvas/board/item_editors.h"
#include "canvas/board/item_grip.h"
#include "canvas/board/outline_pictures.h"
#include "canvas/board/selection_overlay.h"
#include "canvas/board/viewport_animation.h"
#include "canvas/items/note_content.h"
#include "canvas/items/sharp_image.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "ui/card_shadow.h"
#include "ui/hover_name.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVariantAnimation>
#include <cmath>
#include <utility>

namespace {

// Zoom and pan move linearly in `t`; the easing is already in the value passed. From zoom 1 to 2,
// a `t` of 0.25 gives 1.25. An easing curve that overshoots passes a `t` above 1, which carries
// the view beyond `to`.
ViewState interpolated(const ViewState &from, const ViewState &to, double t)
{
    return {from.zoom + (to.zoom - from.zoom) * t,
        QSizeF(from.pan.width() + (to.pan.width() - from.pan.width()) * t,
            from.pan.height() + (to.pan.height() - from.pan.height()) * t)};
}

} // namespace

BoardWidget::BoardWidget(CanvasStore *store, CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_viewport(viewport)
    , m_gestures(store, viewport)
    , m_itemGestures(store, viewport)
    , m_pictures(new SharpImageCache(SharpImageCache::defaultCostLimit, this))
    , m_noteDraw(store)
{
    BoardAccessible::installFactory();
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    connect(store, &CanvasStore::stateChanged, this, &BoardWidget::scheduleUpdate);
    connect(viewport, &CanvasViewport::changed, this, &BoardWidget::scheduleUpdate);
    connect(viewport, &CanvasViewport::animating, this, &BoardWidget::startAnimation);
    connect(m_pictures, &SharpImageCache::ready, this, &BoardWidget::pictureReady);
    // Paint hooks get the view being drawn, which moves during an animation. Hit hooks use
    // `m_state.view`, the view of the last update.
    setLayer(Layer::Arrows,
        {[this](QPainter &painter, const BoardState &state, const ViewState &drawn) {
             // The arrows are made by the first runUpdate, so until then this layer paints nothing
             // and is hit by nothing.
             if (m_arrows)
                 ArrowsLayer::paint(painter,
                     m_arrows->arrows(
                         drawn, m_paintingBackdrop ? ArrowsLayer::Ends::Still : ArrowsLayer::Ends::Any),
                     state.light ? Qt::black : Qt::white);
         },
            [this](QPointF point) -> std::optional<HitTarget> {
                const auto id = m_arrows ? m_arrows->arrowAt(point, m_state.view) : std::nullopt;
                return id ? std::optional(HitTarget {HitTarget::Layer::Arrow, id, 0}) : std::nullopt;
            }});
    setLayer(Layer::SelectionOverlay,
        {[this](QPainter &painter, const BoardState &state, const ViewState &drawn) {
             if (m_selectionItem)
                 SelectionOverlay(*m_selectionItem, state, drawn)
                     .paint(painter, palette().color(QPalette::Highlight),
                         state.light ? Qt::black : Qt::white, !state.light);
         },
            [this](QPointF point) -> std::optional<HitTarget> {
                return m_selectionItem ? SelectionOverlay(*m_selectionItem, m_state, m_state.view).hit(point)
                                       : std::nullopt;
            }});
    setLayer(Layer::CropOverlay,
        {[this](QPainter &painter, const BoardState &state, const ViewState &drawn) {
             if (m_cropItem)
                 CropOverlay(state, drawn, state.cropUnit).paint(painter);
         },
            [this](QPointF point) -> std::optional<HitTarget> {
                return m_cropItem ? CropOverlay(m_state, m_state.view, m_state.cropUnit).hit(point)
                                  : std::nullopt;
            }});
    // The floating bars are child widgets that take their own clicks; the board paints the
    // action bar's shadow beneath it, and its hit slot names either bar (the crop bar as part 1).
    setLayer(Layer::ActionBar,
        {[this](QPainter &painter, const BoardState &, const ViewState &) {
             if (!m_actionBar || !m_actionBar->isVisible())
                 return;
             // The corner radius is half the bar's height, which rounds the ends fully. The shadow
             // shrinks with the bar: at a scale of 0.8 its 12 and 4 become 9.6 and 3.2.
             const QRectF r = QRectF(m_actionBar->geometry());
             QPainterPath capsule;
             capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
             const double scale = m_actionBar->scale();
             CardShadow {true, 0.22, 12 * scale, 4 * scale}.paint(painter, capsule, devicePixelRatioF());
         },
            [this](QPointF point) -> std::optional<HitTarget> {
                for (QWidget *bar :
                    {static_cast<QWidget *>(m_actionBar), static_cast<QWidget *>(m_cropBar)}) {
                    if (bar && bar->isVisible() && bar->geometry().contains(point.toPoint()))
                        return HitTarget {
                            HitTarget::Layer::ActionBar, std::nullopt, bar == m_cropBar ? 1 : 0};
                }
                return std::nullopt;
            }});
    // Must exist before a gesture starts editing, since the hook below goes through it without a
    // null check.
    m_itemEditors = new ItemEditors(this);
    m_itemGestures.onStartEditing
        = [this](bool titleFirst) { m_itemEditors->controller().setTitleFirst(titleFirst); };
    m_gripName = HoverName::attachToArea(this, QStringLiteral("Drag to resize"));
    m_badgeName = HoverName::attachToArea(this, QStringLiteral("Drag to move"));
    scheduleUpdate();
}

BoardWidget::~BoardWidget() = default;

// Replaces the hooks of one layer. Pictures of the board may hold what the old hooks painted, so
// both are dropped, the hit scene is built again and the whole board is repainted.
void BoardWidget::setLayer(Layer layer, LayerHooks hooks)
{
    m_layers.insert(int(layer), std::move(hooks));
    m_backdrop.reset();
    m_kept.reset();
    buildHitScene();
    askPaint();
}

void BoardWidget::askPaint(const QRect &area)
{
    // A null area stands for the whole widget.
    if (area.isNull())
        update();
    else
        update(area);
    Q_EMIT paintAsked();
}

// Folds a burst of changes into one runUpdate. The flag is set by the first request and cleared as
// the update begins, so a change made during the update queues another. The guarded pointer covers
// a widget destroyed before the block runs, and the second look at the flag skips a block whose
// update has already been done.
void BoardWidget::scheduleUpdate()
{
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    const QPointer<BoardWidget> self(this);
    platform().mainQueue->async([self] {
        if (self && self->m_updateQueued)
            self->runUpdate();
    });
}

// Compares a new snapshot with the last one and does the least work that covers the change. A drag
// step moves only the drafts, a pan step is laid out in full only if followPan declines it, and
// other changes are laid out in full. Selection, crop, editors, bars and cursor are then brought
// in line with the new state before a paint is asked for.
void BoardWidget::runUpdate()
{
    m_updateQueued = false;
    if (!m_store || !m_viewport)
        return;
    BoardState next = BoardState::of(*m_store, *m_viewport);
    // During an animation, and until the culling made for it is replaced, neither shortcut is
    // taken.
    const bool still = !m_culledForAnimation && !animating();
    const bool dragStep = still && onlyDraftsMoved(m_state, next);
    // The pen row of a drawn-on note changes sides as it moves on the board: laid out again.
    const bool panStep = still && !next.drawingNoteID && onlyPanMoved(m_state, next);
    // A pan step starts the use of the kept board, and it lasts through updates that change
    // nothing but the pan. Another kind of change drops it, since its picture would show old
    // content.
    m_keepBoard = panStep || (m_keepBoard && still && samePanAside(m_state, next));
    if (!m_keepBoard)
        m_kept.reset();
    // The old pan is gone once the state is replaced below, so the difference is taken first.
    const QSizeF panned = next.view.pan - m_state.view.pan;
    m_state = std::move(next);
    if (m_state.drafts.isEmpty())
        m_outlinePictures.clear();
    if (dragStep)
        followDrafts();
    else if (!panStep || !followPan(panned))
        layOut();
    if (m_arrows)
        m_arrows->follow(m_state);
    else
        m_arrows.emplace(m_state);
    // Stored for the paint and hit hooks, so that both work from the same item between updates.
    m_selectionItem = selectionOverlayItem(m_state);
    m_cropItem = cropOverlayItem(m_state);
    trimCache();
    placeEditors();
    placeBars();
    updateCursor();
    // Outside where a drag step's drafts were last asked to be painted and where they go now,
    // the board shows its backdrop before and after the step.
    const std::optional<QRect> drafted
        = backdropFits() ? std::optional(movingArea(drawnView()).intersected(rect())) : std::nullopt;
    // This step's area is stored for the next one, and the last step's area is taken out: what the
    // drafts have just left must be painted too, or their old picture would stay there.
    const std::optional<QRect> before = std::exchange(m_dragPainted, drafted);
    // A partial paint needs both areas and a backdrop valid for this view; otherwise the whole
    // board is painted. Drafts that move from 0 to 100 across to 20 to 120 repaint 0 to 120. If
    // both areas are empty, because the drafts are off the board, no paint is asked for.
    if (!dragStep || !drafted || !before || !backdropValid(drawnView()))
        askPaint();
    else if (const QRect changed = before->united(*drafted); !changed.isEmpty())
        askPaint(changed);
    Q_EMIT updated();
}

// The view to paint with. It can be ahead of `m_state.view`, which changes only at the next
// update, and during an animation it is the eased step rather than the viewport's final value.
ViewState BoardWidget::drawnView() const
{
    if (animating())
        return m_animationStep;
    return m_viewport ? m_viewport->view() : m_state.view;
}

bool BoardWidget::animating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void BoardWidget::finishAnimation()
{
    if (!animating())
        return;
    // An animation stopped before its end does not emit `finished`, so the clean-up of that
    // handler is done here. From then on drawnView gives the viewport's own view, and the board
    // jumps to it.
    m_animation->stop();
    delete m_animation;
    m_animation = nullptr;
    scheduleUpdate();
    askPaint();
}

void BoardWidget::startAnimation(const ViewportAnimation &animation)
{
    // Other subjects, and durations of zero or less, are not eased here: a change of view then
    // shows at once.
    if (animation.subject != ViewportAnimation::Subject::View || animation.duration <= 0)
        return;
    // Sent before the viewport takes its new values: what is drawn now is where the ease starts.
    const ViewState from = drawnView();
    // A new ease replaces one under way. `from` had to be read before this, because drawnView
    // leaves the eased step as soon as the old animation stops.
    if (m_animation) {
        m_animation->stop();
        delete m_animation;
    }
    m_animationFrom = from;
    m_animationStep = from;
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // The duration is in seconds and Qt takes milliseconds: 0.25 becomes 250.
    m_animation->setDuration(int(std::lround(animation.duration * 1000)));
    m_animation->setEasingCurve(animation.easing());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The target is read from the viewport at each step, not stored, so a view that changes
        // midway is where the ease ends.
        if (m_viewport)
            m_animationStep = interpolated(m_animationFrom, m_viewport->view(), value.toDouble());
        placeEditors();
        placeBars();
        askPaint();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Deleted later because the animation is still emitting this signal. The pointer is
        // cleared now, so that `animating` and a new start do not meet the old object.
        m_animation->deleteLater();
        m_animation = nullptr;
        // Culling returns to the final view alone.
        scheduleUpdate();
        askPaint();
    });
    m_animation->start();
}

void BoardWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The viewport learns the new size before the update is queued, so the next snapshot reads it.
    if (m_viewport)
        m_viewport->setSize(QSizeF(size()));
    scheduleUpdate();
}

void BoardWidget::paintLayer(QPainter &painter, Layer layer)
{
    const auto found = m_layers.constFind(int(layer));
    if (found == m_layers.cend() || !found->paint)
        return;
    // Keeps a layer's pen, clip and render hints from reaching the layers painted after it.
    painter.save();
    found->paint(painter, m_state, drawnView());
    painter.restore();
}

// Paints in one of three ways. With a backdrop, only the moving area is drawn afresh and the rest
// is copied. With a kept board, its picture is copied and the overlays are drawn over it.
// Otherwise the whole area asked for is painted. Making renderings is bounded by a deadline, and
// what is left over is carried on in later paints.
void BoardWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    const double pixelRatio = devicePixelRatioF();
    if (pixelRatio != m_pixelRatio) {
        // A new pixel ratio draws everything again.
        if (m_pixelRatio != 0) {
            // The pictures were made for the old ratio, so they are let go at once as well as
            // marked for drawing again.
            for (Rendering &rendering : m_cache) {
                rendering.dirty = true;
                rendering.image = QImage();
                rendering.belowMarks = QImage();
                ++m_rebuilds;
            }
        }
        m_pixelRatio = pixelRatio;
        m_backdrop.reset();
        m_kept.reset();
    }
    const ViewState view = drawnView();
    // Only what the update needs: a caret blinking in an editor over the board repaints its own
    // small area, and the board beneath it draws just the items there.
    const QRectF visible = QRectF(event->rect()).intersected(QRectF(rect()));
    // One point in time for the whole event. `budgetLeft` is passed on by reference, so the
    // backdrop, the kept board and the items share one budget instead of having one each.
    const double deadline = platform().clock->monotonic() + (animating() ? easingFrameBudget : frameBudget);
    bool budgetLeft = true;
    // The backdrop is settled before the kept board, because the kept board is dropped whenever
    // there is a backdrop.
    if (!backdropFits())
        m_backdrop.reset();
    else if (!backdropValid(view))
        buildBackdrop(view, budgetLeft, deadline);

    // A part of the board is painted from the kept board only while it shows this view as it is.
    const bool whole = visible.toAlignedRect().contains(rect());
    bool kept = false;
    if (m_backdrop || !keptFits()) {
        m_kept.reset();
    } else if (whole || keptShift(view) == QPoint(0, 0)) {
        updateKept(view, budgetLeft, deadline);
        kept = m_kept.has_value();
    }

    if (m_backdrop) {
        // The board as usual where anything moves, the backdrop everywhere else.
        const QRect shown = visible.toAlignedRect();
        const QRect moving = movingArea(view).intersected(shown);
        painter.save();
        // Copies pixels as they are instead of blending them, so nothing has to be filled beneath
        // first. The source rectangles are in device pixels: at a ratio of 2, a piece at (10, 20)
        // is read from (20, 40).
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // A rectangle at a time: through a clip of several, Qt blends span by span instead of
        // copying rows, several times slower.
        for (const QRect &piece : QRegion(shown).subtracted(moving))
            painter.drawImage(piece, m_backdrop->image,
                QRectF(QPointF(piece.topLeft()) * m_pixelRatio, QSizeF(piece.size()) * m_pixelRatio));
        painter.restore();
        // Items that reach over the edge of the moving area are cut off here, or they would be
        // painted a second time over the copied backdrop.
        painter.setClipRect(moving);
        fillUnderneath(painter, QRectF(moving));
        paintBoard(painter, view, QRectF(moving), budgetLeft, deadline);
    } else if (kept) {
        painter.save();
        painter.setClipRect(visible.toAlignedRect(), Qt::IntersectClip);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The kept image wraps round at its origin, so it is copied in pieces. Each piece says in
        // device pixels where it goes on the board, and `moved` leads from there to where it lies
        // in the image. Only the target is divided by the pixel ratio, since the painter works in
        // board points.
        for (const auto &[piece, moved] : wrappedPieces(m_kept->origin, m_kept->image.size()))
            painter.drawImage(
                QPointF(piece.topLeft()) / m_pixelRatio, m_kept->image, QRectF(piece.translated(moved)));
        painter.restore();
        // Items and arrows come from the kept picture, so only the overlays are left to draw.
        paintOverlays(painter, view, visible);
    } else {
        fillUnderneath(painter, visible);
        paintBoard(painter, view, visible, budgetLeft, deadline);
    }

    // Queued, so that the request is made after this paint event has returned. The rounds end when
    // no rendering is pending.
    if (pendingRenderings() > 0) {
        // Carry on next frame with what the budget left.
        QMetaObject::invokeMethod(
            this, [this] { askPaint(); }, Qt::QueuedConnection);
    }
    m_peakCost = std::max(m_peakCost, cacheCost());
}

void BoardWidget::paintBoard(
    QPainter &painter, const ViewState &view, const QRectF &visible, bool &budgetLeft, double deadline)
{
    paintItemLayers(painter, view, visible, budgetLeft, deadline);
    // A backdrop is made only while everything selected moves: the outlines and the overlays
    // all go with the drafted items.
    if (!m_paintingBackdrop)
        paintOverlays(painter, view, visible);
}

void BoardWidget::paintItemLayers(
    QPainter &painter, const ViewState &view, const QRectF &visible, bool &budgetLeft, double deadline)
{
    const bool stillOnly = m_paintingBackdrop;
    // Items near the middle of the board first, so that what the user looks at settles first.
    auto paintLayerItems = [&](ItemLayer layer) {
        for (const CanvasItem &item : std::as_const(m_layered)) {
            // The backdrop leaves out the drafted items, which are painted live over it; with them
            // in it, each would also show where its drag began.
            if (layerOf(item) != layer || (stillOnly && m_state.drafts.contains(item.id)))
                continue;
            const auto found = m_cache.find(item.id);
            if (found != m_cache.end())
                paintItem(painter, *found, view, m_pixelRatio, visible, budgetLeft, deadline);
            // Painted even when the item has no cached rendering yet.
            paintGrip(painter, view, visible, item);
            // Over the note's rendering, so that a drag step draws no more than the stroke.
            if (m_state.drawingNoteID == item.id && m_store)
                if (const CanvasItemView *drawn = itemView(item.id))
                    NoteContent::paintLiveStroke(painter, item, view.toView(shownRect(m_state, item)),
                        drawn->penPoints, m_store->notePen(), view.zoom, m_state.light);
        }
    };
    // From the bottom up, the reverse of the order in which hitTest asks these layers, so that a
    // click reaches what is seen on top. A change of order here needs the same change there.
    paintLayerItems(ItemLayer::Frames);
    paintLayer(painter, Layer::Arrows);
    paintLayerItems(ItemLayer::Items);
    paintLayerItems(ItemLayer::Ink);
}

void BoardWidget::paintGrip(
    QPainter &painter, const ViewState &view, const QRectF &visible, const CanvasItem &item)
{
    // An item for which ItemGrip gives no minimum has no grip. For the others, whether the pointer
    // is over the item is part of the decision.
    if (!ItemGrip::minimum(item) || !ItemGrip::shown(m_state, item, m_hovered == item.id))
        return;
    const QRectF shown = view.toView(shownRect(m_state, item));
    if (!ItemGrip::paintedRect(shown, view.zoom).intersects(visible))
        return;
    // A note's grip takes the ink colour that goes with the note's own colour; other grips are
    // black on a light board and white on a dark one. Both are drawn at half opacity.
    const bool note = CanvasItemView::content(item, false, false) == CanvasItemView::Content::Note;
    const QColor primary = m_state.light ? Qt::black : Qt::white;
    const QColor ink
        = note ? stickyColors(item.color, item.fill == QLatin1String("solid"), m_state.light).ink : primary;
    ItemGrip::paint(painter, shown, view.zoom, withOpacity(ink, 0.5));
}

void BoardWidget::paintOverlays(QPainter &painter, const ViewState &view, const QRectF &visible)
{
    // Only what reaches the area painted, at the board's own view.
    const QRectF canvasVisible(view.toCanvas(visible.topLeft()), visible.size() / view.zoom);
    // During an animation `view` and `m_state.view` differ, and the outlines are computed at the
    // latter. The painted area is therefore taken to the canvas through one and back to the board
    // through the other. With `view` at zoom 2 and `m_state.view` at zoom 1, an area 200 wide
    // becomes 100 wide.
    const QList<QRectF> outlines = selectionOutlines(m_state, m_culled, m_state.view.toView(canvasVisible));
    if (!outlines.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        for (const QRectF &outline : outlines) {
            // Inside its bounds; drawn at the view being shown.
            const QRectF canvas(
                (outline.topLeft() - QPointF(m_state.view.pan.width(), m_state.view.pan.height()))
                    / m_state.view.zoom,
                outline.size() / m_state.view.zoom);
            // An outline at 50 across, with the state at pan 10 and zoom 2, lies at 20 on the
            // canvas; drawn at zoom 3 with no pan, it lands at 60.
            const QRectF shown = view.toView(canvas);
            // A large selection is mostly off the board, where drawing costs and shows nothing.
            if (!shown.intersects(visible))
                continue;
            // Both branches draw the same width and colour. The pictures are reused from one paint
            // to the next, and runUpdate clears them once there are no drafts.
            if (keepsOutlines())
                m_outlinePictures.paint(painter, shown, 1.5, accent, m_pixelRatio);
            else
                OutlinePictures::fill(painter, shown, 1.5, accent);
        }
        painter.restore();
    }
    // The last one lies on top, again the reverse of hitTest, which asks the action bar first and
    // the selection overlay last of the three.
    paintLayer(painter, Layer::SelectionOverlay);
    paintLayer(painter, Layer::CropOverlay);
    paintLayer(painter, Layer::ActionBar);
}
