#include "canvas/board/board_widget.h"

#include "canvas/board/board_accessible.h"
#include "canvas/board/canvas_action_bar.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/crop_bar.h"
#include "canvas/board/crop_overlay.h"
#include "canvas/board/draw_overlay.h"
#include "canvas/board/item_editors.h"
#include "canvas/board/item_grip.h"
#include "canvas/board/item_menu.h"
#include "canvas/board/outline_pictures.h"
#include "canvas/board/selection_overlay.h"
#include "canvas/board/viewport_animation.h"
#include "canvas/items/note_content.h"
#include "canvas/items/note_layout.h"
#include "canvas/items/sharp_image.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "history/inline_image_draw.h"
#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "ui/card_shadow.h"
#include "ui/hover_name.h"
#include "ui/menu_look.h"

#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QRegion>
#include <QVariantAnimation>
#include <cmath>
#include <utility>

namespace {

// Presses and releases within this distance are taps; beyond it a drag on the board pans.
constexpr double tapSlop = 3;
constexpr int dotsPerMeterAt72 = 2835;
// How far beyond its item's rectangle a rendering may draw (its shadow), in board points.
constexpr double renderingReach = 40;

ViewState interpolated(const ViewState &from, const ViewState &to, double t)
{
    return {from.zoom + (to.zoom - from.zoom) * t,
        QSizeF(from.pan.width() + (to.pan.width() - from.pan.width()) * t,
            from.pan.height() + (to.pan.height() - from.pan.height()) * t)};
}

// Whether two slots of a note look alike but for its marks.
bool sameBelowMarks(ItemSlot one, ItemSlot other)
{
    one.item.marks.reset();
    other.item.marks.reset();
    one.live = other.live = false;
    return one == other && one.selected == other.selected;
}

CardShadow cardShadow(const ItemShadow &shadow)
{
    return {shadow.on, shadow.opacity, shadow.radius, shadow.y};
}

// How far, in points, an item's content may draw beyond its rectangle: antialiased edges,
// half an ink stroke, the tape strip over a card's top edge.
double overflow(const CanvasItem &item, double zoom)
{
    double reach = 2;
    if (item.isInk())
        reach = std::max(reach, item.stroke.value_or(16) * zoom / 2 + 2);
    if (item.style == QLatin1String("tape"))
        reach = std::max(reach, 14 * zoom);
    return reach;
}

// A picture of the board kept wrapped around: the board's device pixel p lies at p + origin,
// modulo the picture's size. A pan moves the origin, never the pixels. The board's rectangles
// that lie unbroken in the picture, and how far each is moved there.
QList<std::pair<QRect, QPoint>> wrappedPieces(QPoint origin, QSize size)
{
    struct Span
    {
        int from;
        int length;
        int moved;
    };
    const auto spans = [](int origin, int length) {
        const int o = (origin % length + length) % length;
        QList<Span> spans {{0, length - o, o}};
        if (o > 0)
            spans.append({length - o, o, o - length});
        return spans;
    };
    QList<std::pair<QRect, QPoint>> pieces;
    for (const Span &x : spans(origin.x(), size.width())) {
        for (const Span &y : spans(origin.y(), size.height()))
            pieces.append({QRect(x.from, y.from, x.length, y.length), QPoint(x.moved, y.moved)});
    }
    return pieces;
}

// The device rectangles of a board `size` large that a move by `shift` uncovers.
QList<QRect> uncovered(QPoint shift, QSize size)
{
    QList<QRect> strips;
    if (shift.x() != 0)
        strips.append(
            QRect(shift.x() > 0 ? 0 : size.width() + shift.x(), 0, std::abs(shift.x()), size.height()));
    if (shift.y() != 0)
        strips.append(
            QRect(0, shift.y() > 0 ? 0 : size.height() + shift.y(), size.width(), std::abs(shift.y())));
    return strips;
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
    setLayer(Layer::Arrows,
        {[this](QPainter &painter, const BoardState &state, const ViewState &drawn) {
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
    m_itemEditors = new ItemEditors(this);
    m_itemGestures.onStartEditing
        = [this](bool titleFirst) { m_itemEditors->controller().setTitleFirst(titleFirst); };
    m_gripName = HoverName::attachToArea(this, QStringLiteral("Drag to resize"));
    m_badgeName = HoverName::attachToArea(this, QStringLiteral("Drag to move"));
    scheduleUpdate();
}

BoardWidget::~BoardWidget() = default;

void BoardWidget::setLayer(Layer layer, LayerHooks hooks)
{
    m_layers.insert(int(layer), std::move(hooks));
    m_backdrop.reset();
    m_kept.reset();
    buildHitScene();
    askPaint();
}

void BoardWidget::setItemEditor(const QUuid &id, QWidget *editor)
{
    if (editor)
        m_editors.insert(id, editor);
    else
        m_editors.remove(id);
    placeEditors();
}

void BoardWidget::askPaint(const QRect &area)
{
    if (area.isNull())
        update();
    else
        update(area);
    Q_EMIT paintAsked();
}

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

void BoardWidget::runUpdate()
{
    m_updateQueued = false;
    if (!m_store || !m_viewport)
        return;
    BoardState next = BoardState::of(*m_store, *m_viewport);
    const bool still = !m_culledForAnimation && !animating();
    const bool dragStep = still && onlyDraftsMoved(m_state, next);
    // The pen row of a drawn-on note changes sides as it moves on the board: laid out again.
    const bool panStep = still && !next.drawingNoteID && onlyPanMoved(m_state, next);
    m_keepBoard = panStep || (m_keepBoard && still && samePanAside(m_state, next));
    if (!m_keepBoard)
        m_kept.reset();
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
    const std::optional<QRect> before = std::exchange(m_dragPainted, drafted);
    if (!dragStep || !drafted || !before || !backdropValid(drawnView()))
        askPaint();
    else if (const QRect changed = before->united(*drafted); !changed.isEmpty())
        askPaint(changed);
    Q_EMIT updated();
}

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

void BoardWidget::redraw(Rendering &rendering)
{
    rendering.dirty = true;
    ++m_rebuilds;
    // Without an image it shows nowhere (or is drawn just for each frame, never kept).
    if (!rendering.image.isNull())
        m_kept.reset();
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
            scene.items.append({item.id, area, notePartProbe(item)});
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
    scene.grips = [this](QPointF point) { return gripAt(point); };
    m_hitScene = std::move(scene);
}

QPainterPath BoardWidget::hitArea(const CanvasItem &item) const
{
    const QRectF shown = m_state.view.toView(shownRect(m_state, item));
    return CanvasItemView::hitArea(
        item, shown, m_state.view.zoom, m_state.drawingNoteID == item.id, m_state.size.height());
}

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
    m_noteDraw.strokeChanged(note->id, *view, point - shown.topLeft(), shown.size());
    updateItemArea(note->id);
}

void BoardWidget::updateItemArea(const QUuid &id)
{
    const auto found = m_cache.find(id);
    if (found == m_cache.end())
        return;
    const double reach = renderingReach;
    askPaint(drawnView().toView(found->slot.key.rect).adjusted(-reach, -reach, reach, reach).toAlignedRect());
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
    m_animation->stop();
    delete m_animation;
    m_animation = nullptr;
    scheduleUpdate();
    askPaint();
}

void BoardWidget::startAnimation(const ViewportAnimation &animation)
{
    if (animation.subject != ViewportAnimation::Subject::View || animation.duration <= 0)
        return;
    // Sent before the viewport takes its new values: what is drawn now is where the ease starts.
    const ViewState from = drawnView();
    if (m_animation) {
        m_animation->stop();
        delete m_animation;
    }
    m_animationFrom = from;
    m_animationStep = from;
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(int(std::lround(animation.duration * 1000)));
    m_animation->setEasingCurve(animation.easing());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_viewport)
            m_animationStep = interpolated(m_animationFrom, m_viewport->view(), value.toDouble());
        placeEditors();
        placeBars();
        askPaint();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_animation->deleteLater();
        m_animation = nullptr;
        // Culling returns to the final view alone.
        scheduleUpdate();
        askPaint();
    });
    m_animation->start();
}

void BoardWidget::setHovered(const std::optional<QUuid> &id)
{
    if (id == m_hovered)
        return;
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

void BoardWidget::pictureReady(const QString &key)
{
    m_backdrop.reset();
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        const CanvasItem &item = it->slot.item;
        if (item.imageName && SharpImageCache::keyOf(item, m_state.croppingID == item.id) == key)
            redraw(*it);
    }
    askPaint();
}

QRectF BoardWidget::deviceBounds(const Rendering &rendering, double pixelRatio) const
{
    const double scale = rendering.slot.key.zoom * pixelRatio;
    const QRectF &r = rendering.slot.key.rect;
    const ItemSlot &slot = rendering.slot;
    const double reach
        = std::max(cardShadow(CanvasItemView::shadow(slot.item, slot.selected, slot.key.crowded)).reach(),
              overflow(slot.item, slot.key.zoom))
        * pixelRatio;
    return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale)
        .adjusted(-reach, -reach, reach, reach);
}

QImage BoardWidget::renderItem(
    const Rendering &rendering, const QRect &deviceClip, double pixelRatio, ItemPaintContext::Layers layers)
{
    QImage image(deviceClip.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // Fonts sized in points are canvas units, as the store measures and the renderer draws.
    image.setDotsPerMeterX(dotsPerMeterAt72);
    image.setDotsPerMeterY(dotsPerMeterAt72);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintContent(painter, rendering, deviceClip.topLeft(), pixelRatio, layers);
    return image;
}

void BoardWidget::paintContent(QPainter &painter, const Rendering &rendering, QPoint deviceOrigin,
    double pixelRatio, ItemPaintContext::Layers layers, bool changedMarksOnly)
{
    const ItemSlot &slot = rendering.slot;
    const double zoom = slot.key.zoom;
    CanvasItem shown = slot.item;
    shown.x = slot.key.rect.x();
    shown.y = slot.key.rect.y();
    shown.width = slot.key.rect.width();
    shown.height = slot.key.rect.height();

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(-deviceOrigin);
    const bool whole = m_state.croppingID == slot.item.id;
    const MipChain *picture
        = slot.item.imageName && m_store ? m_pictures->chain(m_store->folder(), slot.item, whole) : nullptr;
    const CanvasItemView::Content kind
        = CanvasItemView::content(slot.item, picture != nullptr, m_state.editingID == slot.item.id);
    ItemPaintContext context;
    context.store = m_store;
    context.view = itemView(slot.item.id);
    context.zoom = zoom;
    context.pixelRatio = pixelRatio;
    context.light = slot.key.light;
    context.selected = slot.selected;
    context.picture = picture;
    context.layers = layers;

    // Points of the unpanned board first, for the shadow of what the content draws.
    painter.scale(pixelRatio, pixelRatio);
    const ItemShadow shadow = CanvasItemView::shadow(slot.item, slot.selected, slot.key.crowded);
    if (shadow.on && layers != ItemPaintContext::Layers::Marks)
        cardShadow(shadow).paint(painter, m_contents[kind].shadowShape(shown, context), pixelRatio);
    painter.scale(zoom, zoom);
    if (changedMarksOnly) {
        // Where the marks paint differently now, over what lies below them; the clip is in device
        // pixels.
        const QRegion changed = NoteContent::updateMarks(painter, shown, context);
        if (changed.isEmpty())
            return;
        const QTransform placed = painter.transform();
        painter.resetTransform();
        painter.setClipRegion(changed);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), rendering.belowMarks);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setTransform(placed);
    }
    m_contents[kind].paint(painter, shown, context);
}

void BoardWidget::makeRendering(Rendering &rendering, QPoint origin, QSize size, double pixelRatio)
{
    const QUuid &id = rendering.slot.item.id;
    const bool drawnOn = m_state.drawingNoteID == id
        && CanvasItemView::content(rendering.slot.item, false, m_state.editingID == id)
            == CanvasItemView::Content::Note;
    if (drawnOn) {
        rendering.belowMarks
            = renderItem(rendering, QRect(origin, size), pixelRatio, ItemPaintContext::Layers::BelowMarks);
        rendering.belowMarksSlot = rendering.slot;
        rendering.belowMarksHovered = rendering.hovered;
        // The marks over a copy, as the whole item would draw them: every pixel they change.
        rendering.image = rendering.belowMarks;
        QPainter painter(&rendering.image);
        paintContent(painter, rendering, origin, pixelRatio, ItemPaintContext::Layers::Marks);
    } else {
        rendering.belowMarks = QImage();
        rendering.image = renderItem(rendering, QRect(origin, size), pixelRatio);
    }
    rendering.image.setDevicePixelRatio(pixelRatio);
    rendering.origin = origin;
    rendering.drawnOrigin = origin;
    rendering.drawnAt = rendering.slot.key.rect.topLeft();
    rendering.zoom = rendering.slot.key.zoom;
    rendering.direct = false;
    rendering.dirty = false;
}

bool BoardWidget::mendMarks(Rendering &rendering, QPoint origin, QSize size, double pixelRatio)
{
    const ItemSlot &slot = rendering.slot;
    if (rendering.belowMarks.isNull() || rendering.image.isNull() || rendering.direct
        || rendering.origin != origin || rendering.image.size() != size || rendering.zoom != slot.key.zoom
        || rendering.image.devicePixelRatio() != pixelRatio || m_state.drawingNoteID != slot.item.id
        || rendering.belowMarksHovered != rendering.hovered || !sameBelowMarks(rendering.belowMarksSlot, slot)
        || !itemView(slot.item.id))
        return false;
    rendering.image.setDevicePixelRatio(1);
    {
        QPainter painter(&rendering.image);
        paintContent(painter, rendering, origin, pixelRatio, ItemPaintContext::Layers::Marks, true);
    }
    rendering.image.setDevicePixelRatio(pixelRatio);
    rendering.dirty = false;
    return true;
}

void BoardWidget::paintItem(QPainter &painter, Rendering &rendering, const ViewState &view, double pixelRatio,
    const QRectF &visible, bool &budgetLeft, double deadline)
{
    const double reach = renderingReach;
    const QRectF onBoard = view.toView(rendering.slot.key.rect).adjusted(-reach, -reach, reach, reach);
    if (!onBoard.intersects(visible))
        return;
    const double keyZoom = rendering.slot.key.zoom;
    const QRectF bounds = deviceBounds(rendering, pixelRatio);
    const QPoint origin(int(std::floor(bounds.left())), int(std::floor(bounds.top())));
    const QSize size(
        int(std::ceil(bounds.right())) - origin.x(), int(std::ceil(bounds.bottom())) - origin.y());
    if (qsizetype(size.width()) * size.height() > largestRendering) {
        // Too large to keep: the part on the board is drawn each frame.
        rendering.direct = true;
        rendering.dirty = false;
        rendering.image = QImage();
        rendering.belowMarks = QImage();
        const QRectF canvas(view.toCanvas(visible.topLeft()), visible.size() / view.zoom);
        const double scale = keyZoom * pixelRatio;
        const QRect clip = QRectF(canvas.topLeft() * scale, canvas.size() * scale)
                               .toAlignedRect()
                               .intersected(QRect(origin, size));
        if (clip.isEmpty())
            return;
        m_leftOut |= onBoard.intersected(visible);
        QImage part = renderItem(rendering, clip, pixelRatio);
        part.setDevicePixelRatio(pixelRatio);
        drawRendering(painter, part, clip.topLeft(), keyZoom, view, pixelRatio);
        return;
    }
    if (rendering.dirty && budgetLeft && !mendMarks(rendering, origin, size, pixelRatio)) {
        makeRendering(rendering, origin, size, pixelRatio);
        budgetLeft = platform().clock->monotonic() < deadline;
    }
    if (rendering.dirty)
        m_leftOut |= onBoard.intersected(visible);
    if (!rendering.image.isNull())
        drawRendering(painter, rendering.image, rendering.origin, rendering.zoom, view, pixelRatio);
}

void BoardWidget::drawRendering(QPainter &painter, const QImage &image, QPoint origin, double zoom,
    const ViewState &view, double pixelRatio)
{
    if (zoom == view.zoom) {
        // Whole device pixels: a pan never resamples a rendering. Halves round the same way on both
        // sides of zero, so that a pan by whole pixels moves every rendering by exactly as many.
        const QPoint pan(int(std::floor(view.pan.width() * pixelRatio + 0.5)),
            int(std::floor(view.pan.height() * pixelRatio + 0.5)));
        painter.drawImage(QPointF(origin + pan) / pixelRatio, image);
        return;
    }
    // Made at another zoom: drawn scaled until it is made again.
    const double f = view.zoom / zoom;
    const QRectF target(QPointF(origin) * f / pixelRatio + QPointF(view.pan.width(), view.pan.height()),
        QSizeF(image.size()) * f / pixelRatio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawImageInline(painter, target, image);
    painter.restore();
}

void BoardWidget::paintLayer(QPainter &painter, Layer layer)
{
    const auto found = m_layers.constFind(int(layer));
    if (found == m_layers.cend() || !found->paint)
        return;
    painter.save();
    found->paint(painter, m_state, drawnView());
    painter.restore();
}

void BoardWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    const double pixelRatio = devicePixelRatioF();
    if (pixelRatio != m_pixelRatio) {
        // A new pixel ratio draws everything again.
        if (m_pixelRatio != 0) {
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
    const double deadline = platform().clock->monotonic() + (animating() ? easingFrameBudget : frameBudget);
    bool budgetLeft = true;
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
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // A rectangle at a time: through a clip of several, Qt blends span by span instead of
        // copying rows, several times slower.
        for (const QRect &piece : QRegion(shown).subtracted(moving))
            painter.drawImage(piece, m_backdrop->image,
                QRectF(QPointF(piece.topLeft()) * m_pixelRatio, QSizeF(piece.size()) * m_pixelRatio));
        painter.restore();
        painter.setClipRect(moving);
        fillUnderneath(painter, QRectF(moving));
        paintBoard(painter, view, QRectF(moving), budgetLeft, deadline);
    } else if (kept) {
        painter.save();
        painter.setClipRect(visible.toAlignedRect(), Qt::IntersectClip);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const auto &[piece, moved] : wrappedPieces(m_kept->origin, m_kept->image.size()))
            painter.drawImage(
                QPointF(piece.topLeft()) / m_pixelRatio, m_kept->image, QRectF(piece.translated(moved)));
        painter.restore();
        paintOverlays(painter, view, visible);
    } else {
        fillUnderneath(painter, visible);
        paintBoard(painter, view, visible, budgetLeft, deadline);
    }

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
            if (layerOf(item) != layer || (stillOnly && m_state.drafts.contains(item.id)))
                continue;
            const auto found = m_cache.find(item.id);
            if (found != m_cache.end())
                paintItem(painter, *found, view, m_pixelRatio, visible, budgetLeft, deadline);
            // Over the note's rendering, so that a drag step draws no more than the stroke.
            if (m_state.drawingNoteID == item.id && m_store)
                if (const CanvasItemView *drawn = itemView(item.id))
                    NoteContent::paintLiveStroke(painter, item, view.toView(shownRect(m_state, item)),
                        drawn->penPoints, m_store->notePen(), view.zoom, m_state.light);
        }
    };
    paintLayerItems(ItemLayer::Frames);
    paintLayer(painter, Layer::Arrows);
    paintLayerItems(ItemLayer::Items);
    paintGrips(painter, view, visible);
    paintLayerItems(ItemLayer::Ink);
}

void BoardWidget::paintOverlays(QPainter &painter, const ViewState &view, const QRectF &visible)
{
    // Only what reaches the area painted, at the board's own view.
    const QRectF canvasVisible(view.toCanvas(visible.topLeft()), visible.size() / view.zoom);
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
            const QRectF shown = view.toView(canvas);
            // A large selection is mostly off the board, where drawing costs and shows nothing.
            if (!shown.intersects(visible))
                continue;
            if (keepsOutlines())
                m_outlinePictures.paint(painter, shown, 1.5, accent, m_pixelRatio);
            else
                OutlinePictures::fill(painter, shown, 1.5, accent);
        }
        painter.restore();
    }
    paintLayer(painter, Layer::SelectionOverlay);
    paintLayer(painter, Layer::CropOverlay);
    paintLayer(painter, Layer::ActionBar);
}

bool BoardWidget::keptFits() const
{
    // Nothing may change on the board but its place: no ease, drag, editor, crop or pen stroke.
    // Whole pixel ratios only, so that the uncovered strips' edges fall on device pixels.
    return m_keepBoard && m_underneath && !animating() && m_state.drafts.isEmpty() && !m_state.editingID
        && !m_state.croppingID && !m_state.drawingNoteID && !m_noteStroke
        && m_pixelRatio == std::round(m_pixelRatio);
}

std::optional<QPoint> BoardWidget::keptShift(const ViewState &view) const
{
    if (!m_kept || m_kept->image.size() != size() * m_pixelRatio
        || m_kept->image.devicePixelRatio() != m_pixelRatio || m_kept->view.zoom != view.zoom
        || m_kept->hovered != m_hovered || m_kept->underneath != m_underneath()
        || !samePanAside(m_kept->state, m_state))
        return std::nullopt;
    const QPointF moved
        = QPointF(view.pan.width() - m_kept->view.pan.width(), view.pan.height() - m_kept->view.pan.height())
        * m_pixelRatio;
    const QPoint whole(int(std::round(moved.x())), int(std::round(moved.y())));
    // A part of a pixel would place every item afresh; a move past the board's edge keeps nothing.
    if (std::abs(moved.x() - whole.x()) > 1e-6 || std::abs(moved.y() - whole.y()) > 1e-6
        || std::abs(whole.x()) >= m_kept->image.width() || std::abs(whole.y()) >= m_kept->image.height())
        return std::nullopt;
    return whole;
}

void BoardWidget::updateKept(const ViewState &view, bool &budgetLeft, double deadline)
{
    const QSize device = size() * m_pixelRatio;
    const QRect board(QPoint(0, 0), device);
    const std::optional<QPoint> shift = keptShift(view);
    const QPoint by = shift.value_or(QPoint(0, 0));
    // The strips the move uncovered and what was left for this frame, where it shows now.
    QList<QRect> areas = shift ? uncovered(by, device) : QList<QRect> {board};
    if (shift && !m_kept->stale.isEmpty())
        areas.append(m_kept->stale.translated(by).intersected(board));
    if (shift && areas.isEmpty()) {
        m_kept->view = view;
        return;
    }
    if (!m_kept || m_kept->image.size() != device) {
        QImage image = boardImage();
        if (image.isNull()) {
            m_kept.reset();
            return;
        }
        m_kept.emplace();
        m_kept->image = std::move(image);
    }
    KeptBoard &kept = *m_kept;
    kept.image.setDevicePixelRatio(m_pixelRatio);
    kept.origin = shift ? kept.origin - by : QPoint(0, 0);
    m_leftOut = QRectF();
    QPainter painter(&kept.image);
    // Each area where it lies in the wrapped picture.
    const QList<std::pair<QRect, QPoint>> pieces = wrappedPieces(kept.origin, device);
    for (const QRect &area : std::as_const(areas)) {
        for (const auto &[piece, moved] : pieces) {
            const QRect part = area.intersected(piece);
            if (part.isEmpty())
                continue;
            painter.save();
            painter.translate(QPointF(moved) / m_pixelRatio);
            paintKept(painter, view,
                QRectF(QPointF(part.topLeft()) / m_pixelRatio, QSizeF(part.size()) / m_pixelRatio),
                budgetLeft, deadline);
            painter.restore();
        }
    }
    painter.end();
    if (shift && !by.isNull())
        ++m_shiftedFrames;
    kept.state = m_state;
    kept.view = view;
    kept.hovered = m_hovered;
    kept.underneath = m_underneath();
    const QRectF left(m_leftOut.topLeft() * m_pixelRatio, m_leftOut.size() * m_pixelRatio);
    kept.stale = left.toAlignedRect().intersected(board);
}

void BoardWidget::paintKept(
    QPainter &painter, const ViewState &view, const QRectF &area, bool &budgetLeft, double deadline)
{
    painter.save();
    painter.setClipRect(area);
    fillUnderneath(painter, area);
    paintItemLayers(painter, view, area, budgetLeft, deadline);
    painter.restore();
}

void BoardWidget::setUnderneath(std::function<QColor()> colour)
{
    m_underneath = std::move(colour);
    setAttribute(Qt::WA_OpaquePaintEvent, bool(m_underneath));
}

void BoardWidget::fillUnderneath(QPainter &painter, const QRectF &area) const
{
    if (!m_underneath)
        return;
    painter.save();
    // As the view beneath fills a cleared window: the colour itself, translucent or not.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, m_underneath());
    painter.restore();
}

void BoardWidget::setDragBackdrop(bool on)
{
    m_dragBackdrop = on;
    m_backdrop.reset();
    askPaint();
}

void BoardWidget::setOutlinePictures(bool on)
{
    m_keepOutlinePictures = on;
    m_outlinePictures.clear();
    askPaint();
}

bool BoardWidget::keepsOutlines() const
{
    // Whole board points then fall on whole device pixels.
    return m_keepOutlinePictures && !m_state.drafts.isEmpty() && m_pixelRatio > 0
        && m_pixelRatio == std::round(m_pixelRatio);
}

bool BoardWidget::backdropFits() const
{
    // Every still item must look the same at each step: none is live, nothing eases, no bar
    // floats. Whole pixel ratios only, so that the moving area's edges fall on device pixels.
    if (!m_dragBackdrop || !m_underneath || m_state.drafts.isEmpty() || animating() || m_state.editingID
        || m_state.croppingID || m_state.drawingNoteID || m_state.zoomedImage || m_noteStroke
        || (m_actionBar && m_actionBar->isVisible()) || m_pixelRatio != std::round(m_pixelRatio))
        return false;
    return std::none_of(m_state.selectedIDs.cbegin(), m_state.selectedIDs.cend(),
        [this](const QUuid &id) { return !m_state.drafts.contains(id) && m_cache.contains(id); });
}

QImage BoardWidget::boardImage() const
{
    QImage image(size() * m_pixelRatio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(m_pixelRatio);
    // Text measures on it as on the board.
    image.setDotsPerMeterX(int(std::lround(logicalDpiX() / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(logicalDpiY() / 0.0254)));
    return image;
}

bool BoardWidget::backdropValid(const ViewState &view) const
{
    return m_backdrop && m_backdrop->view == view && m_backdrop->hovered == m_hovered
        && m_backdrop->size == size() && m_backdrop->underneath == m_underneath()
        && onlyDraftsMoved(m_backdrop->state, m_state);
}

void BoardWidget::buildBackdrop(const ViewState &view, bool &budgetLeft, double deadline)
{
    m_backdrop.reset();
    QImage image = boardImage();
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    const QColor underneath = m_underneath();
    {
        QPainter painter(&image);
        painter.setClipRect(rect());
        // Filled as the board's parent fills, so that each pixel is what the board makes of it.
        painter.fillRect(rect(), underneath);
        m_paintingBackdrop = true;
        paintBoard(painter, view, QRectF(rect()), budgetLeft, deadline);
        m_paintingBackdrop = false;
    }
    // A still item left for a later frame would be missing from it; a budget that ran out just
    // as the last one was made leaves nothing missing.
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
        if (!m_state.drafts.contains(it.key()) && awaitsDrawing(*it, view))
            return;
    }
    m_backdrop = Backdrop {std::move(image), m_state, view, m_hovered, size(), underneath};
}

QRect BoardWidget::movingArea(const ViewState &view) const
{
    // One rectangle: through a clip of many, antialiased edges can blend a level differently.
    QRect area;
    const QRectF board = QRectF(rect());
    const auto add = [&](const QRectF &painted) {
        // Antialiasing touches the pixel beyond.
        if (painted.intersects(board))
            area |= painted.toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    const double reach = renderingReach;
    for (auto it = m_state.drafts.keyBegin(); it != m_state.drafts.keyEnd(); ++it) {
        const auto found = m_cache.constFind(*it);
        if (found == m_cache.cend())
            continue;
        const Rendering &rendering = *found;
        add(view.toView(rendering.slot.key.rect).adjusted(-reach, -reach, reach, reach));
        // Before the first paint no ratio is known and nothing of the rendering was drawn.
        if (m_pixelRatio == 0)
            continue;
        // The rendering itself, when its shadow reaches further.
        const QRectF device = deviceBounds(rendering, m_pixelRatio);
        const double f = view.zoom / rendering.slot.key.zoom / m_pixelRatio;
        add(QRectF(device.topLeft() * f + QPointF(view.pan.width(), view.pan.height()), device.size() * f));
    }
    if (m_arrows) {
        for (const ArrowsLayer::Arrow &arrow : m_arrows->arrows(view, ArrowsLayer::Ends::Moving))
            add(ArrowsLayer::paintedRect(arrow));
    }
    if (m_selectionItem) {
        // Handles and their shadows, and the badge's.
        const double margin = 24;
        const SelectionOverlay overlay(*m_selectionItem, m_state, view);
        add(overlay.screenRect().adjusted(-margin, -margin, margin, margin));
        add(overlay.badgeRect().adjusted(-margin, -margin, margin, margin));
    }
    return area;
}

bool BoardWidget::awaitsDrawing(const Rendering &rendering, const ViewState &view) const
{
    // What a paint of the whole board would make: items within reach of its edges too.
    const double reach = renderingReach;
    return rendering.dirty
        && view.toView(rendering.slot.key.rect)
               .adjusted(-reach, -reach, reach, reach)
               .intersects(QRectF(rect()));
}

int BoardWidget::pendingRenderings() const
{
    const ViewState view = drawnView();
    return int(std::count_if(m_cache.cbegin(), m_cache.cend(),
        [&](const Rendering &rendering) { return awaitsDrawing(rendering, view); }));
}

qsizetype BoardWidget::cacheCost() const
{
    qsizetype cost = 0;
    for (const Rendering &rendering : m_cache)
        cost += rendering.image.sizeInBytes() + rendering.belowMarks.sizeInBytes();
    return cost + (m_kept ? m_kept->image.sizeInBytes() : 0);
}

void BoardWidget::trimCache()
{
    qsizetype cost = cacheCost();
    if (cost <= renderCostLimit)
        return;
    // Renderings off the board go first; they are made again when they come into view.
    const QRectF visible = QRectF(rect());
    const ViewState view = drawnView();
    for (Rendering &rendering : m_cache) {
        if (cost <= renderCostLimit)
            break;
        if (!rendering.image.isNull() && !view.toView(rendering.slot.key.rect).intersects(visible)) {
            cost -= rendering.image.sizeInBytes() + rendering.belowMarks.sizeInBytes();
            rendering.image = QImage();
            rendering.belowMarks = QImage();
            rendering.dirty = true;
        }
    }
}

void BoardWidget::placeEditors()
{
    const ViewState view = drawnView();
    for (auto it = m_editors.begin(); it != m_editors.end();) {
        if (!it.value()) {
            it = m_editors.erase(it);
            continue;
        }
        const CanvasItem *item = m_state.find(it.key());
        it.value()->setVisible(item != nullptr);
        if (item)
            it.value()->setGeometry(view.toView(shownRect(m_state, *item)).toAlignedRect());
        ++it;
    }
}

void BoardWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_viewport)
        m_viewport->setSize(QSizeF(size()));
    scheduleUpdate();
}

void BoardWidget::mousePressEvent(QMouseEvent *event)
{
    finishAnimation();
    const QPointF point = event->position();
    m_pressTarget = hitAt(point);
    m_pressAt.reset();
    m_pressTaken = false;
    const bool onItem = m_pressTarget.layer == HitTarget::Layer::Item
        || m_pressTarget.layer == HitTarget::Layer::Ink || m_pressTarget.layer == HitTarget::Layer::Frame;
    const bool overlayPart = m_pressTarget.layer == HitTarget::Layer::SelectionOverlay
        || m_pressTarget.layer == HitTarget::Layer::CropOverlay
        || (m_pressTarget.layer == HitTarget::Layer::Item && m_pressTarget.part == ItemGrip::part);
    if (event->button() == Qt::LeftButton && onDrawingSurface(m_pressTarget, point)) {
        m_noteStroke = m_pressTarget.id;
        drawOnNote(point);
        event->accept();
        return;
    }
    if (overlayPart && event->button() == Qt::LeftButton) {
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
    if (m_pressTarget.layer == HitTarget::Layer::Arrow && event->button() == Qt::LeftButton && m_store) {
        m_store->select(*m_pressTarget.id);
        event->accept();
        return;
    }
    if (m_pressTarget.layer != HitTarget::Layer::Board) {
        // Overlays take their own presses; a press on them never pans.
        m_pressTaken = m_pressHandler && m_pressHandler(event, m_pressTarget);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_pressAt = point;
    event->accept();
}

void BoardWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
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
    if (m_pressTaken && m_pressHandler) {
        m_pressHandler(event, m_pressTarget);
        return;
    }
    if (m_pressAt && (event->buttons() & Qt::LeftButton)) {
        const QPointF moved = point - *m_pressAt;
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
    updateCursor();
}

void BoardWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_noteStroke && event->button() == Qt::LeftButton) {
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
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return;
    const QPointF pressAt = *m_pressAt;
    m_pressAt.reset();
    if (m_gestures.panning()) {
        m_gestures.panEnded();
        return;
    }
    m_gestures.boardTapped(pressAt);
}

void BoardWidget::dragOverlay(QPointF point, Qt::KeyboardModifiers modifiers)
{
    // Handles, grips and the badge all start at the same distance.
    static_assert(SelectionOverlay::dragDistance == CropOverlay::dragDistance
        && SelectionOverlay::dragDistance == ItemGrip::dragDistance);
    const QPointF translation = point - m_overlayDrag->pressAt;
    if (!m_overlayDrag->started
        && std::hypot(translation.x(), translation.y()) < SelectionOverlay::dragDistance)
        return;
    if (!m_store)
        return;
    if (m_overlayDrag->layer == HitTarget::Layer::CropOverlay) {
        if (!m_overlayDrag->started)
            m_overlayDrag->startUnit = m_store->cropUnit();
        m_overlayDrag->started = true;
        m_store->setCropUnit(CropOverlay::draggedUnit(CropOverlay::Handle(m_overlayDrag->part - 1),
            m_overlayDrag->startUnit, translation, m_state.view.toView(m_store->cropFrame())));
        return;
    }
    m_overlayDrag->started = true;
    const CanvasItem *item = m_overlayDrag->id ? m_state.find(*m_overlayDrag->id) : nullptr;
    if (!item)
        return;
    const double zoom = m_state.view.zoom;
    if (m_overlayDrag->layer == HitTarget::Layer::Item) {
        const auto minimum = ItemGrip::minimum(*item);
        if (minimum)
            m_store->setDrafts(
                {{item->id, ItemGrip::resizedRect(item->rect(), *minimum, translation, zoom)}});
        return;
    }
    if (m_overlayDrag->part == SelectionOverlay::badgePart) {
        m_store->setDrafts(m_overlayDrag->moving.drafts(*m_store, {item->id}, translation / zoom));
        return;
    }
    // Shift is read at every step: pressing or releasing it mid-drag switches the rule.
    const auto handle = SelectionOverlay::Handle(m_overlayDrag->part - 1);
    m_store->setDrafts({{item->id,
        SelectionOverlay::resizedRect(
            handle, modifiers & Qt::ShiftModifier, translation, item->rect(), zoom)}});
}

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
    const QStringList titles = ArrowsLayer::menuTitles(arrow->plain.value_or(false));
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    takeWindowLook(menu, this);
    menu->setObjectName(QStringLiteral("arrowMenu"));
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

std::optional<HitTarget> BoardWidget::gripAt(QPointF point) const
{
    for (auto it = m_layered.crbegin(); it != m_layered.crend(); ++it) {
        if (!ItemGrip::minimum(*it) || !ItemGrip::shown(m_state, *it, m_hovered == it->id))
            continue;
        if (ItemGrip::square(m_state.view.toView(shownRect(m_state, *it))).contains(point))
            return HitTarget {HitTarget::Layer::Item, it->id, ItemGrip::part};
    }
    return std::nullopt;
}

void BoardWidget::paintGrips(QPainter &painter, const ViewState &view, const QRectF &visible)
{
    const QColor primary = m_state.light ? Qt::black : Qt::white;
    for (const CanvasItem &item : std::as_const(m_layered)) {
        if (!ItemGrip::minimum(item) || !ItemGrip::shown(m_state, item, m_hovered == item.id)
            || (m_paintingBackdrop && m_state.drafts.contains(item.id)))
            continue;
        const QRectF shown = view.toView(shownRect(m_state, item));
        if (!ItemGrip::paintedRect(shown, view.zoom).intersects(visible))
            continue;
        const bool note = CanvasItemView::content(item, false, false) == CanvasItemView::Content::Note;
        const QColor ink = note
            ? stickyColors(item.color, item.fill == QLatin1String("solid"), m_state.light).ink
            : primary;
        ItemGrip::paint(painter, shown, view.zoom, withOpacity(ink, 0.5));
    }
}

void BoardWidget::placeBars()
{
    const auto drop = [](auto &bar) {
        if (!bar)
            return;
        bar->hide();
        bar->deleteLater();
        bar = nullptr;
    };
    const ViewState view = drawnView();
    if (m_cropItem && m_store) {
        if (!m_cropBar) {
            m_cropBar = new CropBar(m_store, this);
            m_cropBar->show();
        }
        const QPointF centre = CropOverlay::barCentre(view.toView(m_state.cropFrame), m_state.size);
        m_cropBar->move((centre - QPointF(m_cropBar->width() / 2.0, m_cropBar->height() / 2.0)).toPoint());
        m_cropBar->raise();
    } else {
        drop(m_cropBar);
    }

    // The drawn-on note's pen row, beside it and kept on the board.
    const CanvasItem *drawn = m_state.drawingNoteID ? m_state.find(*m_state.drawingNoteID) : nullptr;
    if (drawn && m_store) {
        if (!m_penRow) {
            m_penRow = new NotePenRow(m_store, this);
            m_penRow->show();
        }
        const bool solid = drawn->fill == QLatin1String("solid");
        const QRectF note = view.toView(shownRect(m_state, *drawn));
        m_penRow->setNote(drawn->id, stickyColors(drawn->color, solid, m_state.light), solid,
            NotePenRow::offeredWidth(note, m_state.size.width()));
        m_penRow->move(NotePenRow::placement(note, m_state.size, m_penRow->capsuleSize()));
        m_penRow->raise();
    } else {
        drop(m_penRow);
    }

    const std::optional<CanvasItem> item = actionBarItem(m_state);
    if (!item || !m_store || (m_actionBar && m_actionBar->itemID() != item->id))
        drop(m_actionBar);
    if (!item || !m_store)
        return;
    if (m_actionBar) {
        // Updated in place, so that what the bar holds survives the store's changes.
        m_actionBar->setItem(*item);
    } else {
        m_actionBar = new CanvasActionBar(*item, m_store, m_viewport, this);
        m_actionBar->show();
    }
    const std::optional<QRectF> ends = item->isArrow() ? m_store->arrowBounds(*item) : std::nullopt;
    const QRectF anchor = ends.value_or(item->rect());
    // A bar drawn wider than its kind is assumed to be (a text box's, with a long font name) is
    // scaled and kept inside the board by what it draws.
    const double barWidth = std::max(CanvasActionBar::barSize(*item).width(), m_actionBar->naturalWidth());
    const ActionBarPlacement placement = actionBarPlacement(
        m_state, *item, barWidth,
        [&](double scale) {
            return CanvasActionBar::barPosition(*item, anchor, view, m_state.size, scale, barWidth);
        },
        ends);
    m_actionBar->setProperty(HoverName::aboveProperty, placement.above);
    m_actionBar->setScale(placement.scale);
    m_actionBar->move(
        (QPointF(placement.x, placement.y) - QPointF(m_actionBar->width() / 2.0, m_actionBar->height() / 2.0))
            .toPoint());
    m_actionBar->raise();
}

void BoardWidget::updateCursor()
{
    const std::optional<HitTarget> under
        = !m_overlayDrag && m_pointer ? std::optional(hitAt(*m_pointer)) : std::nullopt;
    const bool gripDrag = m_overlayDrag && m_overlayDrag->layer == HitTarget::Layer::Item;
    const bool overGrip = under && under->layer == HitTarget::Layer::Item && under->part == ItemGrip::part;
    const bool overSurface = under && onDrawingSurface(*under, *m_pointer);
    if (gripDrag || overGrip)
        setCursor(Qt::SizeFDiagCursor);
    else if (m_noteStroke || overSurface)
        setCursor(m_store && m_store->notePen().tool == NotePen::Tool::Eraser ? DrawOverlay::eraserCursor()
                                                                              : QCursor(Qt::CrossCursor));
    else
        unsetCursor();
    updateHoverNames(under);
}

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
    m_pointer.reset();
    updateCursor();
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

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
            if (m_nativeMagnification == 1 && !m_gestures.pinching())
                m_nativeAnchor = gesture->position();
            m_nativeMagnification *= 1 + gesture->value();
            showPinch(m_nativeMagnification, m_nativeAnchor, false);
            return true;
        case Qt::EndNativeGesture:
            showPinch(m_nativeMagnification, m_nativeAnchor, true);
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
            showPinch(pinch->totalScaleFactor(), anchor,
                pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled);
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}
