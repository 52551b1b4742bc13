/*
 * Derives the look of the theme, focus and pin controls from the canvas, the viewport and the
 * shared settings, and emits itemsChanged when a look differs from the last one. The focus and pin
 * commands write only to the viewport or the settings; the controls then follow through the
 * changed signals connected in the constructor, while the theme command refreshes the window
 * itself. Focus mode also fades the window's title strip and runs the peek timer. Document and
 * window are held by QPointer and tested before they are dereferenced, and delayed work tests its
 * pointers again when it runs.
 */
#include "canvas/document/canvas_toolbar.h"

#include "canvas/document/canvas_export.h"
#include "canvas/document/canvas_share_copy.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/document/canvas_window.h"
#include "canvas/model/canvas_store.h"
#include "canvas/templates/template_gallery_rules.h"
#include "history/key_chord_text.h"
#include "platform/alerts.h"
#include "platform/document_controller.h"
#include "platform/platform.h"
#include "ui/menu_look.h"

#include <QMenu>
#include <QVariantAnimation>

namespace {

const QString hideDistractions = QStringLiteral("Hide Distractions");
const QString showControls = QStringLiteral("Show Controls");
const QString keepOnTop = QStringLiteral("Keep on Top");
const QString solidBackground = QStringLiteral("Solid Background");
const QString focusShortcut
    = QStringLiteral(" (") + keyChordText(Qt::ControlModifier, QStringLiteral("\\")) + QLatin1Char(')');
// Serves both as the icon's name and as the menu entry's data, by which menuNeedsUpdate finds the
// entry that gets the icon.
const QString templatesSymbol = QStringLiteral("square.grid.2x2");
// Entries that act on the canvas's content.
const QStringList needsItems {QStringLiteral("Export as Image…"), QStringLiteral("Export as PDF…"),
    QStringLiteral("Present"), QStringLiteral("Clear Canvas")};

// Without a shared controller the action is dropped silently, so New and Open then do nothing.
void withController(const std::function<void(DocumentController &)> &action)
{
    if (DocumentController *controller = DocumentController::shared())
        action(*controller);
}

} // namespace

// The document is the QObject parent and so owns the toolbar. No window is set yet: a viewport
// already in focus mode records the hidden flag, sets the control and starts the timer, but fades
// nothing.
CanvasToolbar::CanvasToolbar(CanvasDocument *document)
    : QObject(document)
    , m_document(document)
    , m_shareCopy(std::make_unique<CanvasShareCopy>(document))
{
    CanvasSettings &settings = CanvasSettings::shared();
    connect(&settings, &CanvasSettings::changed, this,
        [this] { updatePinItem(CanvasSettings::shared().keepOnTop()); });
    updatePinItem(settings.keepOnTop());
    updateThemeItem();
    if (CanvasViewport *viewport = document->viewport()) {
        // The signal is used without a value, so the focus state is read afresh each time;
        // focusChanged copes with calls where it has not changed.
        connect(viewport, &CanvasViewport::changed, this, [this] {
            if (m_document && m_document->viewport())
                focusChanged(m_document->viewport()->focus());
        });
        focusChanged(viewport->focus());
    } else {
        updateFocusItem(false);
    }
}

CanvasToolbar::~CanvasToolbar() = default;

CanvasDocument *CanvasToolbar::document() const
{
    return m_document;
}

CanvasWindow *CanvasToolbar::window() const
{
    return m_window;
}

void CanvasToolbar::setWindow(CanvasWindow *window)
{
    m_window = window;
}

// The control shows where a click leads, not the present state: a light canvas gets the moon and
// "Dark Canvas".
ToolbarItem CanvasToolbar::themeItemFor(bool light)
{
    if (light)
        return {QStringLiteral("moon"), QStringLiteral("Dark Canvas"),
            QStringLiteral("Switch this canvas to dark")};
    return {QStringLiteral("sun.max"), QStringLiteral("Light Canvas"),
        QStringLiteral("Switch this canvas to light")};
}

ToolbarItem CanvasToolbar::focusItemFor(bool focus)
{
    if (focus)
        return {QStringLiteral("rectangle"), showControls, showControls + focusShortcut};
    return {QStringLiteral("rectangle.topthird.inset.filled"), hideDistractions,
        hideDistractions + focusShortcut};
}

ToolbarItem CanvasToolbar::pinItemFor(bool on)
{
    return {on ? QStringLiteral("pin.fill") : QStringLiteral("pin"), keepOnTop,
        on ? QStringLiteral("Keep on top: on") : QStringLiteral("Keep on top: off")};
}

// May be called repeatedly with the same state. The comparison keeps a running fade from being
// started over; the item and timer updates below do nothing when they already match.
void CanvasToolbar::focusChanged(bool focus)
{
    if (focus != m_chromeHidden)
        setChromeHidden(focus, focus ? hideDuration : showDuration);
    updateFocusItem(focus);
    updatePeekTimer(focus);
}

// Setting the same state twice emits nothing. The first call does emit, because m_pinItem starts
// out with empty strings.
void CanvasToolbar::updatePinItem(bool on)
{
    m_pinOn = on;
    const ToolbarItem item = pinItemFor(on);
    if (item == m_pinItem)
        return;
    m_pinItem = item;
    Q_EMIT itemsChanged();
}

void CanvasToolbar::updateFocusItem(bool focus)
{
    const ToolbarItem item = focusItemFor(focus);
    if (item == m_focusItem)
        return;
    m_focusItem = item;
    Q_EMIT itemsChanged();
}

void CanvasToolbar::updateThemeItem()
{
    // A canvas whose light value is unset counts as dark, here as in applyAppearance and
    // toggleTheme.
    const bool light = m_document && m_document->store().meta.light.value_or(false);
    const ToolbarItem item = themeItemFor(light);
    if (item == m_themeItem)
        return;
    m_themeItem = item;
    Q_EMIT itemsChanged();
}

void CanvasToolbar::applyAppearance()
{
    if (m_window)
        m_window->applyAppearance(m_document && m_document->store().meta.light.value_or(false));
    updateThemeItem();
}

// The flag is recorded even without a window or strip. Otherwise the work left from an earlier
// call is dropped before the new fade begins, so that two opposite requests never drive the strip
// together.
void CanvasToolbar::setChromeHidden(bool hidden, double duration)
{
    m_chromeHidden = hidden;
    QWidget *strip = m_window ? m_window->titleStrip() : nullptr;
    if (!strip)
        return;
    // A hide still waiting from the previous fade belongs to the old request, so it goes before a
    // new one can be queued.
    if (m_hideWork)
        m_hideWork->cancel();
    if (m_fade)
        m_fade->stop();
    // Opacity goes to 0 before show(), or the strip could flash at its former opacity before
    // fading in.
    if (!hidden && strip->isHidden()) {
        m_window->setStripOpacity(0);
        strip->show();
    }
    const double target = hidden ? 0 : 1;
    // A duration of zero or less jumps straight to the end state, with no animation and no delayed
    // hide.
    if (duration <= 0) {
        m_window->setStripOpacity(target);
        strip->setVisible(!hidden);
        return;
    }
    auto *fade = new QVariantAnimation(this);
    // Starts from the present opacity, so a turn midway does not jump: a hide stopped at 0.4 fades
    // back from 0.4 to 1.
    fade->setStartValue(m_window->stripOpacity());
    fade->setEndValue(target);
    // Seconds become the milliseconds Qt expects: hideDuration 0.25 gives 250, showDuration 0.18
    // gives 180.
    fade->setDuration(int(duration * 1000));
    fade->setEasingCurve(hidden ? QEasingCurve::InOutQuad : QEasingCurve::OutQuad);
    const QPointer<CanvasWindow> window = m_window;
    connect(fade, &QVariantAnimation::valueChanged, this, [window](const QVariant &value) {
        if (window)
            window->setStripOpacity(value.toDouble());
    });
    // The animation deletes itself when it ends or is stopped; m_fade is a QPointer and becomes
    // null with it, so the stop() above never reaches a deleted object.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_fade = fade;
    if (!hidden)
        return;
    // The strip goes only if it was not asked back while fading.
    const QPointer<CanvasToolbar> self(this);
    m_hideWork = platform().mainQueue->asyncAfter(duration, [self] {
        if (self && self->m_chromeHidden && self->m_window && self->m_window->titleStrip())
            self->m_window->titleStrip()->hide();
    });
}

// Safe to repeat: a running timer is kept when asked on again, and switching off without a timer
// does nothing. A null m_peekTimer is what isPeekTimerRunning reports as stopped.
void CanvasToolbar::updatePeekTimer(bool on)
{
    if (!on) {
        if (m_peekTimer)
            m_peekTimer->invalidate();
        m_peekTimer.reset();
        return;
    }
    if (m_peekTimer)
        return;
    const QPointer<CanvasToolbar> self(this);
    m_peekTimer = platform().mainQueue->scheduleRepeating(peekInterval, 0, [self] {
        if (self)
            self->peekTick();
    });
}

// Ticks are skipped while the window is not visible, but the timer itself runs on until focus mode
// ends.
void CanvasToolbar::peekTick()
{
    if (!m_window || !m_window->isVisible() || !m_document || !m_document->viewport())
        return;
    m_document->viewport()->peekAt(QRectF(m_window->frameGeometry()));
}

// Entries are recognised later by their text or their data, so a changed title here must stay in
// step with needsItems and menuNeedsUpdate.
QMenu *CanvasToolbar::makeMoreMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const auto add = [this, menu](const QString &title, void (CanvasToolbar::*action)()) {
        QAction *item = menu->addAction(title);
        connect(item, &QAction::triggered, this, action);
        return item;
    };
    add(QStringLiteral("New Canvas"), &CanvasToolbar::newCanvas);
    add(QStringLiteral("Open…"), &CanvasToolbar::openCanvas);
    add(QStringLiteral("Duplicate"), &CanvasToolbar::duplicate);
    QMenu *share = menu->addMenu(QStringLiteral("Share"));
    share->menuAction()->setData(shareItemTag);
    // The submenu is emptied and refilled on each opening; without clear() the entries would pile
    // up.
    connect(share, &QMenu::aboutToShow, this, [this, share] {
        share->clear();
        ShareMenu::fill(*share, ShareMenu::entries(m_shareCopy->source()));
    });
    menu->addSeparator();
    add(QStringLiteral("Templates…"), &CanvasToolbar::showTemplates)->setData(templatesSymbol);
    add(QStringLiteral("Export as Image…"), &CanvasToolbar::exportImage);
    add(QStringLiteral("Export as PDF…"), &CanvasToolbar::exportPDF);
    add(QStringLiteral("Present"), &CanvasToolbar::present);
    menu->addSeparator();
    // This entry's text switches between two titles, so it carries a tag to be found by instead.
    add(hideDistractions, &CanvasToolbar::toggleFocus)->setData(focusItemTag);
    add(keepOnTop, &CanvasToolbar::togglePin)->setCheckable(true);
    add(solidBackground, &CanvasToolbar::toggleSolid)->setCheckable(true);
    add(QStringLiteral("Clear Canvas"), &CanvasToolbar::clear);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
    return menu;
}

// Starts each entry as enabled and then restricts it, so nothing disabled at an earlier opening
// stays so. For an empty canvas the needsItems entries end up disabled.
void CanvasToolbar::menuNeedsUpdate(QMenu *menu)
{
    const CanvasSettings &settings = CanvasSettings::shared();
    const bool hasItems = m_document && !m_document->store().items().isEmpty();
    const bool focus = m_document && m_document->viewport() && m_document->viewport()->focus();
    for (QAction *item : menu->actions()) {
        item->setEnabled(true);
        if (item->text() == keepOnTop)
            item->setChecked(settings.keepOnTop());
        else if (item->text() == solidBackground)
            item->setChecked(settings.solidBackground());
        else if (item->data() == focusItemTag)
            item->setText(focus ? showControls : hideDistractions);
        else if (item->data() == shareItemTag)
            item->setEnabled(CanvasShareCopy::canShare(m_document));
        else if (needsItems.contains(item->text()))
            item->setEnabled(hasItems);
    }
    // The look is applied before the icon is made, since the icon is drawn from the menu's own
    // palette.
    takeWindowLook(menu, m_window);
    for (QAction *item : menu->actions()) {
        if (item->data() == templatesSymbol)
            item->setIcon(menuIcon(templatesSymbol, menu->palette()));
    }
}

void CanvasToolbar::exportImage()
{
    if (m_document)
        CanvasExport::beginExport(*m_document, m_window, false);
}

void CanvasToolbar::exportPDF()
{
    if (m_document)
        CanvasExport::beginExport(*m_document, m_window, true);
}

void CanvasToolbar::showTemplates()
{
    CanvasViewport *viewport = m_document ? m_document->viewport() : nullptr;
    if (!viewport)
        return;
    TemplateGalleryRules::open(*viewport);
}

void CanvasToolbar::present()
{
    if (m_document && m_document->viewport())
        m_document->viewport()->startPresenting();
}

// Switches only the viewport's state; the strip, control and timer are handled in focusChanged.
void CanvasToolbar::toggleFocus()
{
    if (CanvasViewport *viewport = m_document ? m_document->viewport() : nullptr)
        viewport->setFocus(!viewport->focus(), false);
}

void CanvasToolbar::toggleTheme()
{
    if (!m_document)
        return;
    CanvasStore &store = m_document->store();
    store.setLight(!store.meta.light.value_or(false));
    applyAppearance();
}

// The setting is shared, so the toolbars of other canvases listening to it update their pin
// control too.
void CanvasToolbar::togglePin()
{
    CanvasSettings &settings = CanvasSettings::shared();
    settings.setKeepOnTop(!settings.keepOnTop());
}

void CanvasToolbar::toggleSolid()
{
    CanvasSettings &settings = CanvasSettings::shared();
    settings.setSolidBackground(!settings.solidBackground());
}

void CanvasToolbar::newCanvas()
{
    withController([](DocumentController &controller) { controller.newDocument(); });
}

void CanvasToolbar::openCanvas()
{
    withController([](DocumentController &controller) { controller.openDocument(); });
}

// With a selection this copies the selected items within the canvas; with none it duplicates the
// whole document.
void CanvasToolbar::duplicate()
{
    if (!m_document)
        return;
    if (!m_document->store().selectedIDs().isEmpty())
        m_document->store().duplicateSelection();
    else
        m_document->duplicateDocument();
}

void CanvasToolbar::clear()
{
    if (!m_document || !m_window)
        return;
    AlertRequest alert;
    alert.messageText = QStringLiteral("Clear this canvas?");
    alert.informativeText = QStringLiteral("Everything on it is removed. You can undo this with ")
        + keyChordText(Qt::ControlModifier, QStringLiteral("Z")) + QLatin1Char('.');
    alert.buttons = {QStringLiteral("Clear"), QStringLiteral("Cancel")};
    alert.firstButtonDestructive = true;
    // The document stays until the sheet ends.
    const QPointer<CanvasDocument> document = m_document;
    // The button number is the index into alert.buttons, so 0 is "Clear". The document may be gone
    // or closed by the time the answer arrives, so both are checked before the store is touched.
    platform().alerts->beginSheet(m_window, alert, [document](int button) {
        if (button == 0 && document && !document->isClosed())
            document->store().clear();
    });
}
