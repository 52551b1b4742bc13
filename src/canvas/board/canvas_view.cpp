/*
 * Keeps a set of floating widgets over a board in step with the state of the canvas. Each refresh
 * takes a snapshot of that state, makes the widgets whose condition has come true, fades out those
 * whose condition has ended, then places and stacks what is left. It runs after every board update
 * and after setOverlay(), while resizes and layout requests only place the widgets again.
 * Animations announced by the viewport gather in m_announced until the next refresh, which chooses
 * its fades by them. Widgets along the bottom edge are placed together so that they clear each
 * other, the others one by one.
 */
#include "canvas/board/canvas_view.h"

#include "canvas/board/board_widget.h"
#include "canvas/board/bottom_pills.h"
#include "canvas/board/canvas_tools_pill.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/draw_bar.h"
#include "canvas/board/draw_overlay.h"
#include "canvas/board/overlay_capsule.h"
#include "canvas/board/overlay_hosts.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/model/canvas_store.h"
#include "platform/platform.h"
#include "platform/reduce_motion.h"
#include "platform/screens.h"
#include "ui/glass_surface.h"
#include "ui/hover_name.h"
#include "ui/widget_fade.h"
#include "ui/window_drag_area.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <iterator>

namespace {

// These slots take the whole area inside their insets; their size hint and alignment are not
// looked at.
bool fillsBoard(OverlaySlot slot)
{
    switch (slot) {
    case OverlaySlot::DrawOverlay:
    case OverlaySlot::LinkEntry:
    case OverlaySlot::PresentingCatcher:
    case OverlaySlot::ShareDropdown:
    case OverlaySlot::TemplateGallery:
        return true;
    default:
        return false;
    }
}

// Fades the widget in or out; `done` runs at the end (at once without a fade).
void fade(QWidget *widget, bool in, std::optional<OverlayFade> how, std::function<void()> done = {})
{
    fadeWidget(widget, in ? 0 : 1, in ? 1 : 0, how ? how->duration : 0, std::move(done));
}

// `top` drawn over `base` on a transparent surface, as one colour.
QColor over(const QColor &top, const QColor &base)
{
    // The base counts only as far as the top lets it through: a top of alpha 0.62 over a base of
    // alpha 0.5 gives 0.62 + 0.5 * 0.38 = 0.81.
    const double a = top.alphaF() + base.alphaF() * (1 - top.alphaF());
    // With both colours fully transparent the division by `a` below would be by zero.
    if (a <= 0)
        return Qt::transparent;
    // Each channel is weighted by the alpha it contributes, then divided by the total, because
    // QColor holds channels that are not multiplied by alpha.
    const auto mix
        = [&](double t, double b) { return (t * top.alphaF() + b * base.alphaF() * (1 - top.alphaF())) / a; };
    return QColor::fromRgbF(float(mix(top.redF(), base.redF())), float(mix(top.greenF(), base.greenF())),
        float(mix(top.blueF(), base.blueF())), float(a));
}

} // namespace

CanvasView::CanvasView(CanvasStore *store, CanvasSettings *settings, CanvasViewport *viewport,
    std::function<void()> onPaste, std::function<void(CanvasTemplate)> onUseTemplate, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_settings(settings)
    , m_viewport(viewport)
    , m_onPaste(std::move(onPaste))
    , m_onUseTemplate(std::move(onUseTemplate))
    , m_board(new BoardWidget(store, viewport, this))
{
    setProperty(HoverName::hostProperty, true);
    setAttribute(Qt::WA_TranslucentBackground);
    // Handed over as a function, so the board gets the present colour whenever it asks and need
    // not be told of changes.
    m_board->setUnderneath([this] { return backgroundColour(); });
    setOverlay(OverlaySlot::DrawOverlay,
        {[](CanvasView &view) { return new DrawOverlay(view.store(), view.viewport(), &view); }, {}});
    setOverlay(OverlaySlot::DrawBar,
        {[](CanvasView &view) {
             auto *bar = new DrawBar(view.store(), view.viewport());
             bar->fitWidthOf(&view);
             return new OverlayCapsule(bar);
         },
            OverlayCapsule::insetsFor(QMargins(0, 0, 0, 64))});
    setOverlay(OverlaySlot::WindowDragArea, {[](CanvasView &view) { return new WindowDragArea(&view); }, {}});
    installOverlayHosts(*this);
    connect(m_board, &BoardWidget::updated, this, &CanvasView::refresh);
    if (viewport) {
        // Only collected here: the viewport announces an animation before it makes the change, and
        // the refresh that follows the change uses it.
        connect(viewport, &CanvasViewport::animating, this,
            [this](const ViewportAnimation &animation) { m_announced.append(animation); });
    }
    // This class uses the settings for the background alone, so a repaint is enough.
    if (settings)
        connect(settings, &CanvasSettings::changed, this, qOverload<>(&QWidget::update));
    applyAppearance();
}

void CanvasView::setOverlay(OverlaySlot slot, Overlay overlay)
{
    Host &h = host(slot);
    // The old widget goes at once, without a fade. The guarded pointer turns null with it, so
    // refresh() makes a new widget from the new factory if the slot's condition holds.
    delete h.widget;
    h.overlay = std::move(overlay);
    refresh();
}

QWidget *CanvasView::overlay(OverlaySlot slot) const
{
    return host(slot).widget;
}

OverlayState CanvasView::overlayState() const
{
    OverlayState state;
    // Without a store or a viewport the default state stands.
    if (!m_viewport || !m_store)
        return state;
    state.drawing = m_viewport->drawTool().has_value();
    state.focus = m_viewport->focus();
    state.presenting = m_viewport->presenting();
    state.selectedCount = m_store->selectedIDs().size();
    state.addingLink = m_viewport->addingLink();
    state.zoomedImage = m_viewport->zoomedImage().has_value();
    state.notice = m_viewport->notice().has_value();
    state.exporting = m_viewport->exporting();
    state.picturesComing = m_viewport->picturesComingShown();
    state.showingFocusHint = m_viewport->showingFocusHint();
    state.peeking = m_viewport->peeking();
    state.showingShare = m_viewport->showingShare();
    state.showingTemplates = m_viewport->showingTemplates();
    return state;
}

void CanvasView::refresh()
{
    applyAppearance();
    const OverlayState before = m_shown;
    const OverlayState after = overlayState();
    // Stored before any factory runs, so a refresh started from within this one compares with the
    // new state and not the old.
    m_shown = after;
    const bool reduceMotion = ReduceMotion::isOn();
    // Taken and emptied in one step: an announcement counts for one refresh and cannot give a
    // later, unrelated change its fade.
    const QList<ViewportAnimation> announced = std::exchange(m_announced, {});
    const auto fadeOf
        = [&](OverlaySlot slot) { return overlayFade(slot, before, after, reduceMotion, announced); };
    // Slots count from 1; host() subtracts the 1 for the array.
    for (int n = 1; n <= overlaySlotCount; ++n) {
        const auto slot = OverlaySlot(n);
        Host &h = host(slot);
        // A slot that has no factory yet is treated as absent, whatever the state says.
        const bool present = overlayPresent(slot, after) && h.overlay.make;
        if (present && !h.widget) {
            h.widget = h.overlay.make(*this);
            // A factory may return null; the slot stays empty and is tried again at the next
            // refresh.
            if (!h.widget)
                continue;
            h.widget->setParent(this);
            // A child added to a window already on screen stays hidden until it is shown.
            h.widget->show();
            fade(h.widget, true, fadeOf(slot));
        } else if (!present && h.widget) {
            // The slot is free while its old widget still fades, so a condition that returns
            // meanwhile gets a new widget. The guarded pointer covers a widget destroyed before
            // its fade ends.
            QPointer<QWidget> leaving = h.widget;
            h.widget = nullptr;
            // Leaving overlays take no more clicks while they fade.
            leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
            fade(leaving, false, fadeOf(slot), [leaving] { delete leaving.data(); });
        }
    }
    // Gathered in slot order, which is also the stacking order from bottom to top.
    QList<QWidget *> present;
    for (int n = 1; n <= overlaySlotCount; ++n) {
        if (QWidget *widget = host(OverlaySlot(n)).widget)
            present.append(widget);
    }
    layoutOverlays();
    // Raising repaints an overlay and the board beneath it, at every store change (each drag
    // step): only when they are not on top in their order already, under the hover labels (a
    // label already showing stays over an overlay that comes after it).
    const QObjectList order = children();
    // Qt keeps child widgets in stacking order, the top one last, so the end of children() must
    // read: overlays in slot order, then labels. With board, A, B, label and both overlays
    // present, the last three match and nothing is raised. A widget still fading between A and B
    // breaks the match once; after the raise it lies beneath them.
    QObjectList wanted(present.cbegin(), present.cend());
    std::copy_if(order.cbegin(), order.cend(), std::back_inserter(wanted),
        [](const QObject *child) { return HoverName::isLabel(child); });
    // The count is compared first so that the start of the tail cannot lie before the start of the
    // list.
    if (order.size() < wanted.size()
        || !std::equal(wanted.cbegin(), wanted.cend(), order.cend() - wanted.size())) {
        // Each raise puts its widget on top, so going through them in slot order leaves the last
        // slot highest; the labels follow.
        for (QWidget *widget : std::as_const(present))
            widget->raise();
        HoverName::raiseLabels(this);
    }
}

void CanvasView::layoutOverlays()
{
    for (int n = 1; n <= overlaySlotCount; ++n) {
        if (!BottomPills::takesPart(OverlaySlot(n)))
            layoutOverlay(OverlaySlot(n));
    }
    arrangeBottomPills();
}

void CanvasView::arrangeBottomPills()
{
    // The capsule is either the overlay's widget itself or somewhere inside it; null when there is
    // none.
    const auto capsuleOf = [](QWidget *widget) {
        auto *capsule = qobject_cast<OverlayCapsule *>(widget);
        return capsule ? capsule : widget->findChild<OverlayCapsule *>();
    };
    QWidget *zoom = host(OverlaySlot::ZoomPill).widget;
    // The tools pill is scaled before the sizes are measured below, as its size hint depends on
    // the scale. Its natural width goes into the sum, so the result does not feed on the scale set
    // last time.
    if (QWidget *tools = host(OverlaySlot::ToolsPill).widget) {
        if (auto *pill = tools->findChild<CanvasToolsPill *>()) {
            // Stays empty while there is no zoom pill to leave room for.
            std::optional<int> zoomWidth;
            if (OverlayCapsule *capsule = zoom ? capsuleOf(zoom) : nullptr)
                zoomWidth = capsule->surface()->sizeHint().width();
            pill->setScale(BottomPills::toolsPillScale(width(), pill->naturalWidth(), zoomWidth));
        }
    }
    // The two lists run in step: entry i of one belongs to entry i of the other and to rectangle i
    // of the result.
    QList<BottomPills::Pill> pills;
    QList<const Host *> placing;
    // The corner pills first: the bars clear them.
    QList<OverlaySlot> order {OverlaySlot::ToolsPill, OverlaySlot::ZoomPill};
    for (int n = 1; n <= overlaySlotCount; ++n) {
        if (!order.contains(OverlaySlot(n)))
            order.append(OverlaySlot(n));
    }
    for (const OverlaySlot slot : std::as_const(order)) {
        const Host &h = host(slot);
        OverlayCapsule *capsule = h.widget && BottomPills::takesPart(slot) ? capsuleOf(h.widget) : nullptr;
        if (!capsule)
            continue;
        // The surface is measured, not the capsule, which extends beyond it by `reach` on every
        // side.
        pills.append({slot, capsule->surface()->sizeHint()});
        placing.append(&h);
    }
    const QList<QRect> surfaces = BottomPills::place(size(), pills);
    const int reach = OverlayCapsule::reach;
    // The rectangles are for the surfaces, so a plain capsule is made larger by `reach` all round
    // to bring its surface to the right spot.
    for (qsizetype i = 0; i < placing.size(); ++i) {
        const Host &h = *placing[i];
        if (h.overlay.placeSurface)
            h.overlay.placeSurface(h.widget, surfaces[i]);
        else
            h.widget->setGeometry(surfaces[i].marginsAdded(QMargins(reach, reach, reach, reach)));
    }
}

bool CanvasView::event(QEvent *event)
{
    // An overlay changed its size (a bar gained a button, a label got longer): the pills along
    // the bottom make room again.
    if (event->type() == QEvent::LayoutRequest)
        layoutOverlays();
    return QWidget::event(event);
}

void CanvasView::layoutOverlay(OverlaySlot slot)
{
    const Host &h = host(slot);
    QWidget *widget = h.widget;
    if (!widget)
        return;
    // The insets come off before alignment, so a widget aligned to the bottom ends above its
    // bottom inset.
    const QRect area = rect().marginsRemoved(h.overlay.insets);
    if (fillsBoard(slot)) {
        widget->setGeometry(area);
        return;
    }
    // The strip runs along the whole top edge and takes no notice of insets.
    if (slot == OverlaySlot::WindowDragArea) {
        widget->setGeometry(0, 0, width(), WindowDragArea::height);
        return;
    }
    // A hint of 300 in an area 200 wide gives 200. In a window smaller than the insets the area
    // has no size left, and 1 x 1 is used.
    const QSize size = widget->sizeHint().boundedTo(area.size()).expandedTo(QSize(1, 1));
    const Qt::Alignment alignment = overlayAlignment(slot);
    // Centred unless the alignment names a side: a widget 200 wide in an area from 0 to 800 lands
    // at 300, and on the right at 600. right() is the last pixel inside, hence the 1 added there.
    int x = area.left() + (area.width() - size.width()) / 2;
    if (alignment & Qt::AlignLeft)
        x = area.left();
    else if (alignment & Qt::AlignRight)
        x = area.right() + 1 - size.width();
    int y = area.top() + (area.height() - size.height()) / 2;
    if (alignment & Qt::AlignTop)
        y = area.top();
    else if (alignment & Qt::AlignBottom)
        y = area.bottom() + 1 - size.height();
    widget->setGeometry(QRect(QPoint(x, y), size));
}

void CanvasView::applyAppearance()
{
    // A canvas that does not say is dark.
    const bool light = m_store && m_store->meta.light.value_or(false);
    // m_light starts empty, so the first call sets the palette in either case; later calls stop
    // here until the flag changes.
    if (m_light == light)
        return;
    m_light = light;
    // Pills, bars and labels follow the canvas's own light flag, not the desktop's.
    QPalette palette = this->palette();
    const QColor text = light ? QColor(Qt::black) : QColor(Qt::white);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Window, light ? QColor(Qt::white) : QColor::fromRgbF(0.11f, 0.11f, 0.12f));
    // Child widgets inherit these roles, which is how the tool buttons come by their colours.
    setPalette(palette);
    update();
}

void CanvasView::paintEvent(QPaintEvent *event)
{
    // One fill of the area asked for: an editor over the board repaints only its own rectangle.
    QPainter painter(this);
    painter.fillRect(event->rect(), backgroundColour());
}

QColor CanvasView::backgroundColour() const
{
    // Read from the store and not from m_light, which is only brought up to date by the next
    // refresh.
    const bool light = m_store && m_store->meta.light.value_or(false);
    if (m_settings && m_settings->solidBackground()) {
        const float level = light ? 0.96f : 0.11f;
        return QColor::fromRgbF(level, level, level);
    }
    // Translucent pixels show black without a compositing manager.
    const bool translucent = platform().screens && platform().screens->isCompositing();
    // The canvas's wash over the surface colour: on an opaque surface the dark wash leaves 38% of
    // it to be seen, the light one 18%.
    return over(light ? QColor::fromRgbF(1, 1, 1, 0.82f) : QColor::fromRgbF(0, 0, 0, 0.62f),
        surfaceColors(!light, translucent).fill);
}

void CanvasView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The board always covers the whole view; the overlays follow, since their places depend on
    // the new size.
    m_board->setGeometry(rect());
    layoutOverlays();
}
