/*
 * Builds the widgets that float over the board and registers them with the view by slot.
 * installOverlayHosts gives the view a function that makes the widget, mostly with insets
 * converted to leave room for the capsule's shadow. Once made, the notice, busy and picture pills
 * follow the viewport's `changed` signal to keep their words or opacity current. The picture pill
 * has a host of its own, which places itself through a callback and fades without leaving its
 * slot.
 */
#include "canvas/board/overlay_hosts.h"

#include "canvas/board/add_link_card.h"
#include "canvas/board/board_drop.h"
#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_tools_pill.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/empty_state.h"
#include "canvas/board/image_zoom_pill.h"
#include "canvas/board/multi_select_bar.h"
#include "canvas/board/overlay_capsule.h"
#include "canvas/board/pill_text.h"
#include "canvas/board/present_counter.h"
#include "canvas/board/viewport_animation.h"
#include "canvas/board/zoom_pill.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/model/canvas_store.h"
#include "ui/bar_button.h"
#include "ui/busy_spinner.h"
#include "ui/glass_surface.h"
#include "ui/hover_name.h"
#include "ui/key_sequence_text.h"
#include "ui/text_styles.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Plain text keeps any markup in the words from being interpreted by the label.
QLabel *pillText(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setFont(systemFont(12, QFont::Medium));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A row 32 pt tall with 14 pt either side, as the export pill is.
QWidget *pillRow(const QList<QWidget *> &parts)
{
    auto *row = new QWidget;
    row->setFixedHeight(32);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(8);
    // Adding a part to the installed layout also makes the row its parent, so the row deletes its
    // parts.
    for (QWidget *part : parts)
        layout->addWidget(part, 0, Qt::AlignVCenter);
    return row;
}

// Takes every click on the board while presenting: each one shows the next slide.
class PresentingCatcher : public QWidget
{
public:
    PresentingCatcher(CanvasViewport *viewport, QWidget *parent)
        : QWidget(parent)
        , m_viewport(viewport)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_viewport)
            m_viewport->stepPresentation(1);
        // Other buttons are accepted as well, though they step nothing; an ignored press would
        // travel on to the parent widget.
        event->accept();
    }

private:
    // Turns null if the viewport is destroyed first, which the press handler checks.
    QPointer<CanvasViewport> m_viewport;
};

// The picture pill along the bottom of the board over a 70 pt strip: pointing at the strip or
// the pill brings a faded pill back. The pill stays present while faded out.
class PicturePillHost : public QWidget
{
public:
    static constexpr int stripHeight = 70;

    explicit PicturePillHost(CanvasViewport *viewport)
        : m_viewport(viewport)
        , m_pill(new OverlayCapsule(new ImageZoomPill(viewport), SurfaceShape::capsule(), this))
    {
        // Taken before any signal is connected, so a pill made while hidden starts at opacity 0
        // without a fade.
        m_shown = viewport->imagePillVisible();
        m_opacity = new QGraphicsOpacityEffect(m_pill);
        m_opacity->setOpacity(m_shown ? 1 : 0);
        // The pill takes ownership of the effect; m_opacity only refers to it.
        m_pill->setGraphicsEffect(m_opacity);
        // An announcement is only stored here. It takes effect in follow, so it must arrive before
        // the `changed` signal that reports the new visibility; without one the pill switches at
        // once.
        QObject::connect(
            viewport, &CanvasViewport::animating, this, [this](const ViewportAnimation &animation) {
                if (animation.subject == ViewportAnimation::Subject::ImagePill)
                    m_announced = animation;
            });
        QObject::connect(viewport, &CanvasViewport::changed, this, &PicturePillHost::follow);
    }

    // Spans the board's width from the pill's surface, at `surface` in the board, or the strip
    // if that reaches higher, down to the bottom edge.
    void placeSurface(const QRect &surface)
    {
        QWidget *board = parentWidget();
        if (!board)
            return;
        // On a board 600 high, a surface starting at 540 gives min(540 - 14, 600 - 70) = 526, so
        // the host is 74 high and holds the whole upper shadow margin. A surface starting at 560
        // gives min(546, 530) = 530, the strip alone.
        const int top = std::min(surface.top() - OverlayCapsule::reach, board->height() - stripHeight);
        setGeometry(0, top, board->width(), board->height() - top);
        const int reach = OverlayCapsule::reach;
        // Moves the surface from board to host coordinates, then grows it by the reach that the
        // capsule's layout takes off again, so the visible surface lands exactly on `surface`.
        m_pill->setGeometry(surface.translated(0, -top).marginsAdded(QMargins(reach, reach, reach, reach)));
        // Only the strip and the pill take the pointer, and the strip leaves the pills beneath it
        // theirs.
        QRegion strip(0, height() - stripHeight, width(), stripHeight);
        for (QObject *sibling : board->children()) {
            const auto *capsule = qobject_cast<OverlayCapsule *>(sibling);
            // Hidden capsules have nothing to protect, and those transparent to the mouse take no
            // clicks, so neither cuts a hole in the strip. This host's own pill is not met here,
            // being a child of the host and not of the board.
            if (!capsule || !capsule->isVisible() || capsule->testAttribute(Qt::WA_TransparentForMouseEvents))
                continue;
            const QWidget *pill = capsule->surface();
            // Cuts out the visible surface only, not the shadow margin around it, after shifting
            // it from board to host coordinates.
            strip -= QRect(pill->mapTo(board, QPoint(0, 0)) - QPoint(0, top), pill->size());
        }
        // The pill's own surface is added after the holes are cut, so it stays whole even where
        // another pill overlaps it. The mask limits painting as well as the pointer.
        setMask(strip + QRegion(surface.translated(0, -top)));
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QWidget::enterEvent(event);
        // Only asks the viewport; the opacity changes in follow, when the viewport signals a
        // change and reports the pill visible.
        if (m_viewport)
            m_viewport->showImagePill();
    }

private:
    // The pill fades only as the viewport announced the change (hiding, unless Reduce Motion
    // is on); coming back is at once.
    void follow()
    {
        // `changed` also comes for other reasons, so anything but a flip of the visibility ends
        // here and leaves a stored announcement waiting.
        if (!m_viewport || m_viewport->imagePillVisible() == m_shown)
            return;
        m_shown = m_viewport->imagePillVisible();
        // Each announcement is used up by one flip, so an old one cannot lend its fade to a later
        // change.
        const std::optional<ViewportAnimation> announced = std::exchange(m_announced, std::nullopt);
        // Deleting a running fade stops it at the opacity it has reached. If it has already
        // finished, the pointer is null and this does nothing.
        delete m_fade;
        const double target = m_shown ? 1.0 : 0.0;
        if (!announced || announced->duration <= 0) {
            m_opacity->setOpacity(target);
            return;
        }
        m_fade = new QVariantAnimation(this);
        // Starts from the present opacity and not from 0 or 1, so a fade that replaces an
        // interrupted one does not jump.
        m_fade->setStartValue(m_opacity->opacity());
        m_fade->setEndValue(target);
        // Announced durations are in seconds and Qt wants milliseconds: 0.25 becomes 250.
        m_fade->setDuration(int(std::lround(announced->duration * 1000)));
        m_fade->setEasingCurve(announced->easing());
        // With the effect as the context object, the connection ends when the effect is destroyed.
        QObject::connect(m_fade, &QVariantAnimation::valueChanged, m_opacity,
            [effect = m_opacity](const QVariant &value) { effect->setOpacity(value.toDouble()); });
        m_fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

    QPointer<CanvasViewport> m_viewport;
    OverlayCapsule *m_pill;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    // The animation deletes itself when it stops, so this has to be a pointer that clears itself.
    QPointer<QVariantAnimation> m_fade;
    // Held from the announcement until the next flip of the visibility.
    std::optional<ViewportAnimation> m_announced;
    bool m_shown = true;
};

QWidget *zoomPill(CanvasView &view)
{
    return new OverlayCapsule(new ZoomPill(view.viewport()));
}

// The notice, export and focus-hint pills are the surface alone.
OverlayCapsule *unshadowed(OverlayCapsule *capsule)
{
    capsule->setShadowed(false);
    return capsule;
}

// The text falls back to an empty string if there is no notice at the moment the pill is made.
QWidget *noticePill(CanvasView &view)
{
    auto *text = new PillText(view.viewport()->notice().value_or(QString()), &view);
    // The notice may change while shown.
    QObject::connect(view.viewport(), &CanvasViewport::changed, text, [text, viewport = view.viewport()] {
        // When the notice goes away the label keeps its last words, so the pill does not turn
        // blank while it fades out.
        if (viewport->notice())
            text->setText(*viewport->notice());
    });
    return unshadowed(new OverlayCapsule(text));
}

// An export, or pictures that take more than a moment to arrive.
QWidget *busyPill(CanvasView &view)
{
    // The words come from the overlay state, both now and at each change, so one pill can pass
    // from an export to arriving pictures without being rebuilt.
    QLabel *text = pillText(busyPillText(view.overlayState()));
    QObject::connect(view.viewport(), &CanvasViewport::changed, text, [text, view = QPointer(&view)] {
        if (view)
            text->setText(busyPillText(view->overlayState()));
    });
    return unshadowed(new OverlayCapsule(pillRow({new BusySpinner(16), text})));
}

QWidget *focusHint(CanvasView &view)
{
    // Read whole at every width, as the notices are.
    auto *hint = unshadowed(new OverlayCapsule(new PillText(focusHintText(), &view)));
    // Clicks pass through to what lies below, and PicturePillHost cuts no hole for this capsule.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    return hint;
}

QWidget *showControlsButton(CanvasView &view)
{
    QAbstractButton *button = symbolButtonLabel(QStringLiteral("rectangle.topthird.inset.filled"),
        withKeys(QStringLiteral("Show Controls"), Qt::CTRL | Qt::Key_Backslash), QFont::Medium, 32, 13);
    HoverName::attach(button, button->accessibleName());
    button->setCursor(Qt::ArrowCursor);
    QObject::connect(button, &QAbstractButton::clicked, button, [viewport = QPointer(view.viewport())] {
        if (!viewport)
            return;
        // Presenting is checked first: during a presentation the button ends that, and only
        // otherwise does it turn focus mode off.
        if (viewport->presenting())
            viewport->stopPresenting();
        else
            viewport->setFocus(false, false);
    });
    auto *capsule = new OverlayCapsule(button, SurfaceShape::circle());
    capsule->setProperty(HoverName::edgeProperty, int(Qt::AlignRight));
    return capsule;
}

} // namespace

// Names the same key chord as the show-controls button, so the two must change together.
QString focusHintText()
{
    return QStringLiteral("Point to the top-right corner or press ")
        + keyChordText(Qt::CTRL | Qt::Key_Backslash) + QStringLiteral(" to show controls");
}

void installOverlayHosts(CanvasView &view)
{
    auto *empty = new EmptyState(view.store(), view.viewport(), view.board());
    QObject::connect(view.board(), &BoardWidget::updated, empty, &EmptyState::refresh);
    new BoardDrop(view.store(), view.viewport(), view.board());

    using Slot = OverlaySlot;
    // A surface inset of 14 becomes 0: the widget touches the board's edge and its visible surface
    // stands 14 points in.
    const auto capsule = OverlayCapsule::insetsFor;
    view.setOverlay(Slot::ZoomPill, {zoomPill, capsule(OverlayInsets::zoomPill)});
    view.setOverlay(Slot::ToolsPill,
        {[](CanvasView &v) { return new OverlayCapsule(new CanvasToolsPill(v.store(), v.viewport())); },
            capsule(OverlayInsets::toolsPill)});
    view.setOverlay(Slot::MultiSelectBar,
        {[](CanvasView &v) { return new OverlayCapsule(new MultiSelectBar(v.store(), v.viewport())); },
            capsule(OverlayInsets::bottomBar)});
    // The link backdrop and the click catcher are plain widgets without a shadow margin, so their
    // insets stay empty and are not converted.
    view.setOverlay(Slot::LinkEntry,
        {[](CanvasView &v) { return new LinkCardBackdrop(v.store(), v.viewport(), &v); }, {}});
    view.setOverlay(
        Slot::PresentingCatcher, {[](CanvasView &v) { return new PresentingCatcher(v.viewport(), &v); }, {}});
    view.setOverlay(Slot::ImageZoomPill,
        {[](CanvasView &v) { return new PicturePillHost(v.viewport()); }, {},
            [](QWidget *host, const QRect &surface) {
                // The cast holds because the function registered just above, for the same slot,
                // makes a PicturePillHost.
                static_cast<PicturePillHost *>(host)->placeSurface(surface);
            }});
    view.setOverlay(Slot::Notice, {noticePill, capsule(OverlayInsets::topPill)});
    // Shares the notice's insets, since both pills take the same place; overlayPresent never has
    // the two present together.
    view.setOverlay(Slot::Exporting, {busyPill, capsule(OverlayInsets::topPill)});
    view.setOverlay(Slot::PresentCounter,
        {[](CanvasView &v) { return new OverlayCapsule(new PresentCounter(v.viewport())); },
            capsule(OverlayInsets::bottomBar)});
    view.setOverlay(Slot::FocusHint, {focusHint, capsule(OverlayInsets::focusHint)});
    view.setOverlay(Slot::ShowControls, {showControlsButton, capsule(OverlayInsets::showControls)});
}
