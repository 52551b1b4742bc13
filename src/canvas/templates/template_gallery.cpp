// The template gallery: its state shown, laid out and driven by pointer and wheel.
#include "canvas/templates/template_gallery.h"

#include "canvas/templates/template_gallery_accessible.h"
#include "canvas/templates/template_gallery_grid.h"
#include "canvas/templates/template_gallery_look.h"
#include "canvas/templates/template_gallery_painter.h"
#include "canvas/templates/template_gallery_rules.h"
#include "canvas/templates/template_gallery_state.h"
#include "canvas/templates/template_previews.h"
#include "canvas/templates/template_search.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/reduce_motion.h"
#include "platform/screens.h"
#include "ui/hover_name.h"
#include "ui/key_sequence_text.h"
#include "ui/text_styles.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyleHints>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace {

using Hit = TemplateGalleryHit;
using TemplateGalleryLook::gridClip;
using TemplateGalleryLook::secondary;
using TemplateGalleryLook::white;

// The window size asked for through growWindow each time the gallery comes on screen.
const QSizeF wantedWindow(960, 720);
// A wheel notch scrolls this many points.
constexpr double lineStep = 40;
// How long browsing rests before the grid is painted whole again.
constexpr double restingDelay = 0.15;

// The labels the layout measures, at their fonts. Neither the labels nor the fonts change, so
// they are measured once rather than at every frame.
struct LabelWidths
{
    QStringList chips;
    // Runs parallel to chips: entry i is the text width of chip i, so both lists must keep the
    // same order and length.
    QList<double> chipWidths;
    double use = 0;
    double back = 0;
};

const LabelWidths &labelWidths()
{
    // Built on the first call rather than at program start, because font metrics need a
    // QGuiApplication to exist.
    static const LabelWidths widths = [] {
        LabelWidths measured;
        measured.chips = TemplateGalleryRules::chips();
        const QFontMetricsF chipMetrics(systemFont(12, QFont::DemiBold));
        for (const QString &chip : std::as_const(measured.chips))
            measured.chipWidths.append(chipMetrics.horizontalAdvance(chip));
        measured.use = QFontMetricsF(systemFont(14, QFont::DemiBold))
                           .horizontalAdvance(QStringLiteral("Use Template"));
        measured.back
            = QFontMetricsF(systemFont(13, QFont::Medium)).horizontalAdvance(QStringLiteral("All Templates"));
        return measured;
    }();
    return widths;
}

// A bare child widget over a painted control, there only for the control's hover label. It
// leaves every click, move and wheel to the gallery, which hit-tests and paints the control.
QWidget *hoverSpot(const QString &name, QWidget *gallery)
{
    auto *spot = new QWidget(gallery);
    HoverName::attach(spot, name);
    spot->hide();
    return spot;
}

} // namespace

TemplateGallery::TemplateGallery(TemplateGalleryState &state, TemplatePreviews &previews, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_previews(&previews)
    , m_field(new QLineEdit(this))
    , m_closeSpot(hoverSpot(withKeys(QStringLiteral("Close"), QKeyCombination(Qt::Key_Escape)), this))
    , m_clearSpot(hoverSpot(QStringLiteral("Clear search"), this))
    , m_gridArea(new GridArea(this))
    , m_scrollAnimation(new QVariantAnimation(this))
    , m_focusAnimation(new QVariantAnimation(this))
    , m_spinner(new QVariantAnimation(this))
{
    // The initialiser of a static runs once per process, so a second gallery does not install the
    // factory again. The comma expression only gives the static a value to hold.
    static const bool factoryInstalled = (QAccessible::installFactory(galleryAccessible), true);
    Q_UNUSED(factoryInstalled);
    // Without tracking, move events come only while a button is held, and hovering over cards
    // would go unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Search"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::Highlight, white(0.3));
    m_field->setPalette(palette);
    // textEdited fires for the user's typing but not for setText(), so the text that refresh()
    // puts into the field is not sent back to the state as a new query.
    connect(m_field, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_state.setTemplateQuery(text); });

    m_focusAnimation->setStartValue(0.0);
    m_focusAnimation->setEndValue(1.0);
    m_focusAnimation->setDuration(150);
    m_focusAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_focusAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_focusProgress = value.toDouble();
        update();
    });
    m_scrollAnimation->setDuration(200);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scroll = value.toDouble();
        updateBrowsing();
    });
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(360.0);
    m_spinner->setDuration(900);
    // A loop count of -1 repeats without end, so the spinner turns until refresh() stops it.
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_spinAngle = value.toDouble();
        update();
    });
    // Each change of the previews runs the whole refresh, which also stops the spinner once there
    // is an image for every template.
    connect(&previews, &TemplatePreviews::changed, this, [this] { refresh(); });
}

TemplateGallery::~TemplateGallery()
{
    cancelPendingClick();
    if (m_restingFrame)
        m_restingFrame->cancel();
    // Accessible interfaces are registered by id apart from the widget, so the ones noted in
    // m_elementIDs are removed here by hand.
    for (const QAccessible::Id id : std::as_const(m_elementIDs))
        QAccessible::deleteAccessibleInterface(id);
}

void TemplateGallery::showOver(QWidget *host)
{
    // eventFilter() follows the size of one host at a time, so the old host is let go before the
    // new one is taken.
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    setParent(host);
    host->installEventFilter(this);
    setGeometry(host->rect());
    refresh();
}

// Painting, hit-testing and the placing of controls all get their rectangles from here, from the
// same state, scroll and widget size, so what is drawn and what reacts to the pointer agree. The
// visible list is passed in so that paintFrame() can use one list for both the layout and the
// cards.
TemplateGalleryLayout TemplateGallery::layoutFor(const QList<CanvasTemplate> &visible) const
{
    TemplateGalleryLayout::Input input;
    const std::optional<CanvasTemplate> inspecting = m_state.templateInspecting();
    const QString query = m_state.templateQuery();
    input.detail = inspecting.has_value();
    input.cardCount = int(visible.size());
    input.hasQuery = !query.isEmpty();
    input.noMatchNote = !input.detail && TemplateGalleryRules::showsNoMatchNote(query);
    const LabelWidths &widths = labelWidths();
    input.chips = widths.chips;
    input.chipTextWidths = widths.chipWidths;
    input.useTextWidth = widths.use;
    input.backTextWidth = widths.back;
    input.scroll = m_scroll;
    return layoutTemplateGallery(size(), input);
}

// Crossfades the focus between two cards as m_focusProgress runs from 0 to 1. At 0.25 the focused
// card gets 0.25, the one that had the focus before gets 0.75, and other cards get 0.
double TemplateGallery::focusAmount(int index, int focus) const
{
    if (index == focus)
        return m_focusProgress;
    return index == m_previousFocus ? 1 - m_focusProgress : 0;
}

TemplateGalleryLayout TemplateGallery::currentLayout() const
{
    return layoutFor(m_state.visibleTemplates());
}

QRect TemplateGallery::browsingArea() const
{
    if (m_state.templateInspecting())
        return rect();
    // The scroll bar lies two points beyond the grid's clip; a pixel more for soft edges.
    const TemplateGalleryLayout layout = currentLayout();
    return layout.windowRect(gridClip(layout).adjusted(0, 0, 2, 0)).toAlignedRect().adjusted(-1, -1, 1, 1)
        & rect();
}

// Brings the widget into line with the state. m_onScreen remembers the last outcome, so the
// opening steps and the closed() signal each happen once per opening, however many times this is
// called in between.
void TemplateGallery::refresh()
{
    const bool showing = m_state.showingTemplates();
    if (!showing) {
        if (m_onScreen) {
            m_onScreen = false;
            cancelPendingClick();
            m_spinner->stop();
            hide();
            Q_EMIT closed();
        }
        return;
    }
    if (!m_onScreen)
        comeOnScreen();

    // Setting equal text would still move the cursor to the end, which would disturb someone
    // typing in the middle of the query.
    if (m_field->text() != m_state.templateQuery())
        m_field->setText(m_state.templateQuery());
    const TemplateGalleryLayout layout = currentLayout();
    // A search can leave fewer cards and so less to scroll: a scroll of 300 with a new maximum of
    // 120 drops to 120 at once.
    const double clamped = std::clamp(m_scroll, 0.0, layout.maxScroll());
    if (clamped != m_scroll)
        setScroll(clamped, false);
    const int focus = m_state.templateFocus();
    if (focus != m_lastFocus) {
        // m_lastFocus is -1 just after opening, so the first focus appears without a fade.
        const bool animated = m_lastFocus >= 0 && !ReduceMotion::isOn();
        m_previousFocus = std::exchange(m_lastFocus, focus);
        m_focusAnimation->stop();
        // Full focus is the resting value. When no animation starts, the new card shows it at
        // once.
        m_focusProgress = 1;
        if (animated)
            m_focusAnimation->start();
        // Only a focus moved by keys scrolls its card into view. The flag is cleared first, so
        // each request is answered once, and the range check covers a focus that has no card in
        // the present layout.
        if (m_state.templateFocusFromKeys() && focus >= 0 && focus < layout.cards.size()) {
            m_state.setTemplateFocusFromKeys(false);
            setScroll(layout.scrollShowing(focus), !ReduceMotion::isOn());
        }
    }
    // The spinner runs while there are fewer images than templates. With reduced motion it is not
    // started.
    const bool waiting = m_previews && m_previews->images().size() < CanvasTemplate::allCases().size();
    if (waiting && !ReduceMotion::isOn() && m_spinner->state() != QAbstractAnimation::Running)
        m_spinner->start();
    else if (!waiting)
        m_spinner->stop();
    placeControls();
    update();
}

void TemplateGallery::comeOnScreen()
{
    // Set before the steps below, so a refresh() that one of them sets off does not begin the
    // opening again.
    m_onScreen = true;
    m_lastFocus = -1;
    m_scroll = 0;
    if (growWindow)
        growWindow(wantedWindow);
    if (m_previews)
        m_previews->start();
    warmTemplateEmbedding();
    m_state.setTemplateQuery(QString());
    // Read after growWindow, which may have changed the parent's size.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
    const QPointer<TemplateGallery> self(this);
    // The focus is asked for in a later turn of the main queue. By then the gallery may have been
    // destroyed or closed again, so both are checked.
    platform().mainQueue->async([self] {
        if (self && self->m_onScreen)
            self->m_field->setFocus();
    });
}

void TemplateGallery::placeControls()
{
    const TemplateGalleryLayout layout = currentLayout();
    // Layout rectangles are in panel units and windowRect() maps them to the widget. An empty one
    // means the control is not there at present, so its widget is hidden.
    const auto place = [&layout](QWidget *widget, const QRectF &panelRect) {
        widget->setGeometry(layout.windowRect(panelRect).toAlignedRect());
        widget->setVisible(!panelRect.isEmpty());
    };
    place(m_closeSpot, layout.closeButton);
    const bool browsing = !m_state.templateInspecting();
    place(m_clearSpot, browsing ? layout.clearButton : QRectF());
    const QRect gridArea = browsing ? browsingArea() : QRect();
    if (gridArea != m_gridArea->geometry()) {
        // What was kept lay under the grid's old place.
        forgetBeneath();
        m_gridArea->setGeometry(gridArea);
    }
    m_gridArea->setVisible(browsing);
    if (!browsing) {
        // Hiding a focused widget makes Qt pass the focus along the tab chain. Taking it first
        // keeps key presses coming to the gallery.
        if (m_field->hasFocus())
            setFocus();
        m_field->hide();
        return;
    }
    // The field is a real widget and does not pass through the painter's transform, so its font is
    // scaled by hand: a scale of 1.5 gives size 19.5.
    m_field->setFont(systemFont(13 * layout.scale));
    m_field->setGeometry(layout.windowRect(layout.searchText).toAlignedRect());
    // The focus is taken only when the field reappears, so later calls do not pull it away from
    // elsewhere.
    if (!m_field->isVisible()) {
        m_field->show();
        m_field->setFocus();
    }
}

void TemplateGallery::setScroll(double scroll, bool animated)
{
    // A scroll still running would overwrite the new value at its next step, so it is stopped even
    // when the new scroll is not animated. An animated scroll reaches updateBrowsing() through
    // valueChanged at each step.
    m_scrollAnimation->stop();
    if (animated && scroll != m_scroll) {
        m_scrollAnimation->setStartValue(m_scroll);
        m_scrollAnimation->setEndValue(scroll);
        m_scrollAnimation->start();
        return;
    }
    m_scroll = scroll;
    updateBrowsing();
}

void TemplateGallery::updateBrowsing()
{
    if (m_gridArea->isHidden()) {
        update(browsingArea());
        return;
    }
    // An opaque grid area tells Qt to paint nothing beneath it. That holds only while m_underGrid
    // has a copy to put there instead, so the attribute is set anew from isKept() before each
    // repaint.
    setGridOpaque(m_underGrid.isKept());
    m_gridArea->update();
}

void TemplateGallery::setGridOpaque(bool opaque)
{
    m_gridArea->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

// The two steps belong together: an area still marked opaque with no copy to draw would keep old
// pixels under the cards.
void TemplateGallery::forgetBeneath()
{
    m_underGrid.clear();
    setGridOpaque(false);
}

void TemplateGallery::paintWholeGridOnceResting()
{
    // Every step starts the wait afresh, so a run of steps ends in a single whole repaint, 0.15
    // seconds after the last one. The update goes to the gallery itself, whose paintEvent() passes
    // step as false.
    if (m_restingFrame)
        m_restingFrame->cancel();
    const QPointer<TemplateGallery> self(this);
    m_restingFrame = platform().mainQueue->asyncAfter(restingDelay, [self] {
        if (self)
            self->update(self->browsingArea());
    });
}

void TemplateGallery::cancelPendingClick()
{
    if (m_pendingClick)
        m_pendingClick->cancel();
    m_pendingClick.reset();
}

void TemplateGallery::use(CanvasTemplate tpl)
{
    // The first click of a double click on a card has already started a wait. Left running, it
    // would open the detail view after the template was asked for.
    cancelPendingClick();
    Q_EMIT useRequested(tpl);
}

void TemplateGallery::closeGallery()
{
    TemplateGalleryRules::close(m_state);
}

bool TemplateGallery::event(QEvent *event)
{
    // Forgetting the card lets the pointer report a hover again when it comes back to the same
    // one.
    if (event->type() == QEvent::Leave)
        m_hoverCard = -1;
    return QWidget::event(event);
}

bool TemplateGallery::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        setGeometry(m_host->rect());
    return QWidget::eventFilter(watched, event);
}

void TemplateGallery::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scale follows the widget's size, so cached images, shadows and the copy under the grid
    // are dropped before the controls are placed for the new size.
    m_imageCache.clear();
    m_shadows.clear();
    forgetBeneath();
    placeControls();
}

void TemplateGallery::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    paintFrame(p, event->region(), false);
}

void TemplateGallery::paintFrame(QPainter &p, const QRegion &region, bool step)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QList<CanvasTemplate> visible = m_state.visibleTemplates();
    const TemplateGalleryLayout layout = layoutFor(visible);
    Painter painter(*this, p, layout);
    const std::optional<CanvasTemplate> inspecting = m_state.templateInspecting();
    // A step paints the grid alone, Qt having painted nothing beneath it: over the copy of what
    // lay there when all of the grid was last painted over a board painted anew. Every other
    // frame paints over what Qt just painted beneath, which may have changed.
    const QRect grid = browsingArea();
    if (step && m_underGrid.put(p, grid)) {
        paintWholeGridOnceResting();
    } else {
        // The copy is kept after the chrome and before the cards are drawn, so it holds what lies
        // under the cards but not the cards themselves.
        painter.chrome(size());
        if (inspecting)
            forgetBeneath();
        else if (step)
            // Not the device the copy was taken from: painted again over what lies beneath.
            update(grid);
        else
            m_underGrid.keep(p, grid, region);
    }
    // Up to here everything is drawn in widget coordinates, from here on in panel coordinates. The
    // true argument combines the transform with the one the painter already has instead of
    // replacing it.
    p.setTransform(layout.toWindow, true);
    if (inspecting)
        painter.detail(*inspecting);
    else
        painter.browse(m_state, visible);
}

void TemplateGallery::mousePressEvent(QMouseEvent *event)
{
    // Accepted so that the press does not travel on to the host underneath. The gallery acts on
    // the release.
    event->accept();
}

void TemplateGallery::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends one more release after a double click. The flag swallows that one and is reset by
    // the same call, so the next click counts again.
    if (std::exchange(m_afterDoubleClick, false))
        return;
    const bool detail = m_state.templateInspecting().has_value();
    activate(hitTemplateGallery(currentLayout(), detail, event->position()), true);
}

// Carries out what a hit stands for. fromClick matters for cards alone: a mouse click has to wait
// for a possible second click, while any other activation opens the detail view at once.
void TemplateGallery::activate(const TemplateGalleryHit &hit, bool fromClick)
{
    switch (hit.part) {
    case Hit::Backdrop:
    case Hit::Close:
        closeGallery();
        break;
    case Hit::Back:
        TemplateGalleryRules::back(m_state);
        break;
    case Hit::Use:
        if (const std::optional<CanvasTemplate> inspecting = m_state.templateInspecting())
            use(*inspecting);
        break;
    case Hit::Chip:
        TemplateGalleryRules::chooseChip(m_state, TemplateGalleryRules::chips().value(hit.index));
        break;
    case Hit::ClearSearch:
        m_state.setTemplateQuery(QString());
        break;
    case Hit::Card: {
        cancelPendingClick();
        if (!fromClick) {
            TemplateGalleryRules::inspect(m_state, hit.index);
            break;
        }
        // A single click waits to see whether it becomes a double click.
        const CanvasTemplate tpl = m_state.visibleTemplates().at(hit.index);
        // The template is captured rather than its index, because a new query during the wait can
        // reorder or shorten the visible list. Its index is looked up when the wait ends, and is
        // -1 if it is no longer shown. The interval is in milliseconds and the queue takes
        // seconds, so 400 becomes 0.4.
        const QPointer<TemplateGallery> self(this);
        m_pendingClick = platform().mainQueue->asyncAfter(
            QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0, [self, tpl] {
                if (!self)
                    return;
                self->m_pendingClick.reset();
                TemplateGalleryRules::inspect(
                    self->m_state, int(self->m_state.visibleTemplates().indexOf(tpl)));
            });
        break;
    }
    case Hit::Search:
        m_field->setFocus();
        break;
    case Hit::Panel:
        break;
    }
}

void TemplateGallery::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const bool detail = m_state.templateInspecting().has_value();
    const Hit hit = hitTemplateGallery(currentLayout(), detail, event->position());
    if (hit.part != Hit::Card) {
        // The second click of any other control is just a click.
        mouseReleaseEvent(event);
        return;
    }
    // Tells mouseReleaseEvent() to ignore the release that ends this double click.
    m_afterDoubleClick = true;
    use(m_state.visibleTemplates().at(hit.index));
}

void TemplateGallery::mouseMoveEvent(QMouseEvent *event)
{
    const bool detail = m_state.templateInspecting().has_value();
    const Hit hit = hitTemplateGallery(currentLayout(), detail, event->position());
    const bool clickable = hit.part != Hit::Panel && hit.part != Hit::Search && hit.part != Hit::Backdrop;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const int card = hit.part == Hit::Card ? hit.index : -1;
    // Moves within one card are dropped, so hover() is told only when the pointer enters a card.
    // Going from card 2 to a gap and back reports card 2 twice.
    if (card == m_hoverCard)
        return;
    m_hoverCard = card;
    if (card >= 0)
        TemplateGalleryRules::hover(m_state, card, platform().clock->now());
}

void TemplateGallery::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (m_state.templateInspecting())
        return;
    const TemplateGalleryLayout layout = currentLayout();
    // Pixel deltas are used where the device gives them; otherwise 120 angle units make one notch.
    // Both are in widget pixels and are divided by the scale, as m_scroll is in panel units. At
    // scale 2 a notch gives 80 pixels and scrolls 40 units, and a pixel delta of 30 scrolls 15. A
    // positive delta moves towards the top, hence the minus.
    const double delta = !event->pixelDelta().isNull()
        ? event->pixelDelta().y()
        : event->angleDelta().y() / 120.0 * lineStep * layout.scale;
    setScroll(std::clamp(m_scroll - delta / layout.scale, 0.0, layout.maxScroll()), false);
}

// Picks the screen that holds the centre of the window, or the main screen when none does, and
// lets grownWindowFrame() work out the new frame within that screen's visible part. With no
// window, no screens or no frame returned, the window stays as it is.
void growCanvasWindow(QWidget *window, const QSizeF &minimum)
{
    const Screens *screens = platform().screens;
    if (!window || !screens)
        return;
    // Kept in a local because holding points into this list until the new frame has been worked
    // out.
    const QList<ScreenInfo> all = screens->screens();
    const QRectF frame = screens->fromNative(window->frameGeometry());
    auto holding = std::find_if(
        all.begin(), all.end(), [&](const ScreenInfo &s) { return s.frame.contains(frame.center()); });
    if (holding == all.end()) {
        const int main = screens->mainScreenIndex();
        if (main < 0 || main >= all.size())
            return;
        holding = all.begin() + main;
    }
    const std::optional<QRectF> grown
        = TemplateGalleryRules::grownWindowFrame(frame, window->size(), holding->visibleFrame, minimum);
    if (!grown)
        return;
    // The window's geometry leaves out what the window manager draws around it.
    const QMargins decoration(window->geometry().left() - window->frameGeometry().left(),
        window->geometry().top() - window->frameGeometry().top(),
        window->frameGeometry().right() - window->geometry().right(),
        window->frameGeometry().bottom() - window->geometry().bottom());
    // setGeometry() takes the area inside the decoration, while the grown frame includes it. With
    // a title bar of 28 pixels the top margin is 28, and the content starts that far below the top
    // of the frame.
    window->setGeometry(screens->toNative(*grown).toRect().marginsRemoved(decoration));
}
