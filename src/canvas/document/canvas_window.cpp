/*
 * Builds the frameless window of one canvas by stacking a board view, a title strip over its top
 * edge and four thin resize bands above both. The children have no layout: resizeEvent places them
 * by hand. The toolbar drives the strip's opacity and the palette through this window, while the
 * board's updates decide whether the strip gets a backing. A close asked for by the user is handed
 * to the document, and moves and resizes lead to a delayed save of the frame. The shared menu
 * actions must be set before a window is constructed, since the constructor reads them once.
 */
#include "canvas/document/canvas_window.h"

#include "canvas/board/board_layers.h"
#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_edit_menu.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/document/canvas_title_bar.h"
#include "canvas/document/canvas_toolbar.h"
#include "canvas/document/canvas_window_placement.h"
#include "canvas/model/canvas_store.h"
#include "canvas/templates/canvas_template.h"
#include "canvas/templates/template_gallery.h"
#include "canvas/templates/template_previews.h"
#include "platform/defaults.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "platform/window_focus.h"
#include "platform/window_move.h"
#include "platform/window_states.h"
#include "ui/menu_look.h"

#include <QAction>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace {

// The list lives inside the function, so it is created on first use and stays empty until
// setSharedMenus fills it.
QList<QAction *> &sharedFileActions()
{
    static QList<QAction *> actions;
    return actions;
}

QList<QAction *> &sharedEditActions()
{
    static QList<QAction *> actions;
    return actions;
}

QList<QAction *> &sharedHelpActions()
{
    static QList<QAction *> actions;
    return actions;
}

} // namespace

// The gallery is a child of the view, which deletes it. Its callbacks use the gallery itself as
// context or are stored in it, so they do not outlast it.
QWidget *CanvasWindow::templateGallery(CanvasView &view, TemplatePreviews &previews)
{
    auto *gallery = new TemplateGallery(*view.viewport(), previews, &view);
    // The window is looked up when growth is asked for, not now, so the gallery's place in the
    // widget tree at that moment counts.
    gallery->growWindow = [gallery](const QSizeF &minimum) { growCanvasWindow(gallery->window(), minimum); };
    QObject::connect(gallery, &TemplateGallery::useRequested, gallery,
        [use = view.onUseTemplate()](const CanvasTemplate &tpl) {
            if (use)
                use(tpl);
        });
    QObject::connect(view.viewport(), &CanvasViewport::changed, gallery, &TemplateGallery::refresh);
    // Browse steps copy the board under the grid while it stays as it was.
    QObject::connect(view.board(), &BoardWidget::paintAsked, gallery, &TemplateGallery::forgetBeneath);
    // The connections above only report later changes, so the first state is fetched by hand.
    gallery->refresh();
    return gallery;
}

// Replaces the lists for windows built afterwards; those already open keep the actions they were
// given.
void CanvasWindow::setSharedMenus(const QList<QAction *> &fileActions, const QList<QAction *> &editActions,
    const QList<QAction *> &helpActions)
{
    sharedFileActions() = fileActions;
    sharedEditActions() = editActions;
    sharedHelpActions() = helpActions;
}

// Starts from a default palette and sets each role through one helper, so the light and dark
// branches hold nothing but colours.
QPalette CanvasWindow::canvasPalette(bool light)
{
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, QColor color) {
        // The colour goes to all groups first and the dimmed one then overrides Disabled; the
        // other way round the dimming would be overwritten.
        palette.setColor(QPalette::All, role, color);
        QColor disabled = color;
        // Dimming scales the colour's own alpha: an opaque text colour ends at 0.45. Only the
        // three text roles below use the result.
        disabled.setAlphaF(color.alphaF() * 0.45f);
        if (role == QPalette::WindowText || role == QPalette::Text || role == QPalette::ButtonText)
            palette.setColor(QPalette::Disabled, role, disabled);
    };
    if (light) {
        set(QPalette::Window, QColor(246, 246, 246));
        set(QPalette::WindowText, QColor(29, 29, 31));
        set(QPalette::Base, QColor(255, 255, 255));
        set(QPalette::AlternateBase, QColor(240, 240, 242));
        set(QPalette::Text, QColor(29, 29, 31));
        set(QPalette::Button, QColor(236, 236, 238));
        set(QPalette::ButtonText, QColor(29, 29, 31));
        set(QPalette::ToolTipBase, QColor(255, 255, 255));
        set(QPalette::ToolTipText, QColor(29, 29, 31));
        set(QPalette::PlaceholderText, QColor(29, 29, 31, 110));
        set(QPalette::Light, QColor(255, 255, 255));
        set(QPalette::Midlight, QColor(226, 226, 228));
        set(QPalette::Mid, QColor(196, 196, 200));
        set(QPalette::Dark, QColor(160, 160, 164));
        set(QPalette::Shadow, QColor(0, 0, 0, 80));
    } else {
        set(QPalette::Window, QColor(40, 40, 43));
        set(QPalette::WindowText, QColor(236, 236, 238));
        set(QPalette::Base, QColor(30, 30, 32));
        set(QPalette::AlternateBase, QColor(46, 46, 50));
        set(QPalette::Text, QColor(236, 236, 238));
        set(QPalette::Button, QColor(54, 54, 58));
        set(QPalette::ButtonText, QColor(236, 236, 238));
        set(QPalette::ToolTipBase, QColor(54, 54, 58));
        set(QPalette::ToolTipText, QColor(236, 236, 238));
        set(QPalette::PlaceholderText, QColor(236, 236, 238, 110));
        set(QPalette::Light, QColor(80, 80, 86));
        set(QPalette::Midlight, QColor(66, 66, 70));
        set(QPalette::Mid, QColor(52, 52, 56));
        set(QPalette::Dark, QColor(24, 24, 26));
        set(QPalette::Shadow, QColor(0, 0, 0, 160));
    }
    // Selections follow the desktop's accent.
    const QPalette desktop = QGuiApplication::palette();
    set(QPalette::Highlight, desktop.color(QPalette::Highlight));
    set(QPalette::HighlightedText, desktop.color(QPalette::HighlightedText));
    set(QPalette::Link, QColor(47, 111, 228));
    return palette;
}

// The document must already have a viewport, which is dereferenced here without a test. The view
// is created first and the title strip after it, so the strip stacks above the board.
CanvasWindow::CanvasWindow(CanvasDocument *document, CanvasToolbar &toolbar)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_document(document)
{
    // See-through only where something blends the window with what lies behind it.
    if (platform().screens && platform().screens->isCompositing())
        setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(minimumWidth, minimumHeight);
    resize(contentWidth, contentHeight);
    setMouseTracking(true);

    CanvasViewport &viewport = *document->viewport();
    // The view keeps the callbacks below, so they hold the document weakly and do nothing once it
    // is gone.
    const QPointer<CanvasDocument> weakDocument(document);
    const auto onPaste = [weakDocument] {
        if (weakDocument)
            weakDocument->paste(*platform().pasteboard);
    };
    const auto onUseTemplate = [weakDocument](const CanvasTemplate &tpl) {
        if (weakDocument)
            weakDocument->useTemplate(tpl);
    };
    m_view = new CanvasView(
        &document->store(), &CanvasSettings::shared(), &viewport, onPaste, onUseTemplate, this);
    m_view->setOverlay(OverlaySlot::TemplateGallery,
        {[](CanvasView &view) { return templateGallery(view, TemplatePreviews::shared()); }, {}});
    // Thin bands along the edges, above everything the board shows, resize the window.
    for (int i = 0; i < 4; ++i) {
        auto *band = new QWidget(this);
        // Without tracking, Qt sends moves only while a button is down, and the resize cursor
        // could not appear on hovering.
        band->setMouseTracking(true);
        band->installEventFilter(this);
        m_edgeBands.append(band);
    }

    // Created before the title bar, whose Edit menu takes these actions followed by the shared
    // ones.
    m_editMenu = new CanvasEditMenu(*document, *this);
    m_titleBar = new CanvasTitleBar(toolbar, document->undoManager(), sharedFileActions(),
        m_editMenu->actions() + sharedEditActions(), sharedHelpActions(), this);
    // The edit actions are brought up to date just before the menu shows.
    connect(m_titleBar->editMenu(), &QMenu::aboutToShow, m_editMenu, &CanvasEditMenu::validate);
    m_stripOpacity = new QGraphicsOpacityEffect(m_titleBar);
    m_stripOpacity->setOpacity(1);
    // The title bar takes ownership of the effect. The toolbar's fades change this effect's
    // opacity, which covers the strip with all its children.
    m_titleBar->setGraphicsEffect(m_stripOpacity);
    connect(m_titleBar, &CanvasTitleBar::minimizeRequested, this, &QWidget::showMinimized);
    connect(m_titleBar, &CanvasTitleBar::maximizeRequested, this, &CanvasWindow::toggleMaximized);
    connect(m_titleBar, &CanvasTitleBar::closeRequested, this, &CanvasWindow::requestClose);
    connect(m_view->board(), &BoardWidget::updated, this, &CanvasWindow::updateStripBacking);

    // The menus' shortcuts work while focus mode hides the strip.
    addActions(m_titleBar->menuActions());
    // Added to the window itself and not to a menu here, so F11 works whether or not the strip is
    // showing.
    auto *fullScreen = new QAction(QStringLiteral("Enter Full Screen"), this);
    fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    connect(fullScreen, &QAction::triggered, this, &CanvasWindow::toggleFullScreen);
    addAction(fullScreen);

    connect(document, &Document::changed, this, &CanvasWindow::updateTitle);
    updateTitle();
}

CanvasWindow::~CanvasWindow() = default;

CanvasDocument *CanvasWindow::document() const
{
    return m_document;
}

QWidget *CanvasWindow::titleStrip() const
{
    return m_titleBar;
}

// A hidden strip reports 0 whatever the effect holds, so callers get what is really seen.
double CanvasWindow::stripOpacity() const
{
    return m_titleBar->isHidden() ? 0 : m_stripOpacity->opacity();
}

void CanvasWindow::setStripOpacity(double opacity)
{
    m_stripOpacity->setOpacity(opacity);
}

// Sets the window's palette first, then the parts that need their own: the menus, and the menu
// bar, whose transparent background lets the strip's backing show through.
void CanvasWindow::applyAppearance(bool light)
{
    const QPalette palette = canvasPalette(light);
    setPalette(palette);
    // Menus are windows of their own: each takes the palette too.
    for (QMenu *menu : findChildren<QMenu *>())
        setMenuLook(menu, palette);
    QPalette strip = palette;
    strip.setColor(QPalette::Window, Qt::transparent);
    strip.setColor(QPalette::Button, Qt::transparent);
    m_titleBar->menuBar()->setPalette(strip);
    // The backing uses the view's background colour, which can differ between light and dark.
    updateStripBacking();
    update();
}

void CanvasWindow::updateStripBacking()
{
    // Over items the strip takes the board's own background, so the menus and title stay readable.
    // The board fills the window, so the strip's rectangle is the same on both.
    const QRectF strip(0, 0, width(), CanvasTitleBar::stripHeight);
    m_titleBar->setBacking(itemUnder(m_view->board()->state(), strip)
            ? std::optional(m_view->backgroundColour())
            : std::nullopt);
}

void CanvasWindow::setKeepOnTop(bool on)
{
    // Asking for the id makes Qt create the native window; before that windowHandle() would return
    // null.
    winId();
    QWindow *handle = windowHandle();
    platform().windowStates->setAbove(handle, on);
    platform().windowStates->setOnAllDesktops(handle, on);
}

void CanvasWindow::updateTitle()
{
    if (!m_document)
        return;
    m_titleBar->setTitle(m_document->displayName(), m_document->isDocumentEdited());
    // The window title is read back from the strip, so both carry the same text, including the
    // edited mark.
    setWindowTitle(m_titleBar->title());
}

// A minimised window has to be restored first, since raising it alone would leave it minimised.
// Focus is then requested through the platform as well as through Qt.
void CanvasWindow::bringForward()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    platform().windowFocus->requestFocus(winId());
}

bool CanvasWindow::isShownNotMinimized() const
{
    return isVisible() && !isMinimized();
}

// Frames are kept in the platform's screen coordinates, not Qt's native ones. setScreenFrame
// converts the other way and rounds to whole pixels.
QRectF CanvasWindow::screenFrame() const
{
    return platform().screens->fromNative(QRectF(geometry()));
}

void CanvasWindow::setScreenFrame(const QRectF &frame)
{
    setGeometry(platform().screens->toNative(frame).toRect());
}

void CanvasWindow::setFrameName(const QString &name)
{
    m_frameName = name;
}

// An empty frame name means the window's place is not remembered.
void CanvasWindow::saveFrame() const
{
    if (!m_frameName.isEmpty())
        platform().defaults->setString(m_frameName, CanvasWindowPlacement::frameString(screenFrame()));
}

// Each move or resize cancels the waiting save and starts the delay again, so a drag with many
// events leads to one write after it settles. Changes before the window is visible are not saved.
void CanvasWindow::scheduleFrameSave()
{
    if (m_frameName.isEmpty() || !isVisible())
        return;
    if (m_frameSave)
        m_frameSave->cancel();
    const QPointer<CanvasWindow> self(this);
    m_frameSave = platform().mainQueue->asyncAfter(frameSaveDelay, [self] {
        if (self)
            self->saveFrame();
    });
}

void CanvasWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    scheduleFrameSave();
}

void CanvasWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The constructor calls resize() before m_view exists; that works because Qt holds back a
    // hidden widget's resize event until it is shown.
    m_view->setGeometry(rect());
    m_titleBar->setGeometry(0, 0, width(), CanvasTitleBar::stripHeight);
    updateStripBacking();
    layoutEdgeBands();
    scheduleFrameSave();
}

void CanvasWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Maximising or restoring changes whether the bands may be used, so they are laid out again
    // here.
    if (event->type() == QEvent::WindowStateChange)
        layoutEdgeBands();
}

// The rectangles are in the order top, bottom, left, right, one for each band made in the
// constructor. They overlap in the corners, which does no harm: eventFilter works out the edges
// from the position, not from which band was hit.
void CanvasWindow::layoutEdgeBands()
{
    const QList<QRect> edges {QRect(0, 0, width(), edgeWidth),
        QRect(0, height() - edgeWidth, width(), edgeWidth), QRect(0, 0, edgeWidth, height()),
        QRect(width() - edgeWidth, 0, edgeWidth, height())};
    // A maximised or full-screen window has no edges to drag.
    const bool resizable = !isMaximized() && !isFullScreen();
    for (int i = 0; i < m_edgeBands.size(); ++i) {
        m_edgeBands[i]->setGeometry(edges[i]);
        m_edgeBands[i]->setVisible(resizable);
        // Raised on each layout so that neither the view nor the title strip covers them.
        m_edgeBands[i]->raise();
    }
}

void CanvasWindow::closeEvent(QCloseEvent *event)
{
    // The window manager's close goes through the document, which may ask to save first.
    // Others come from quitting (which must not be refused: the documents are autosaved
    // and closed right after) or from the document itself.
    if (!event->spontaneous() || !m_document || m_document->isClosed()) {
        event->accept();
        return;
    }
    // The window stays open for now. When the document later closes it from code, that event is
    // not spontaneous and is accepted above.
    event->ignore();
    m_document->performClose();
}

// The strip's close button takes the same way through the document as the window manager's close;
// a document already closed is left alone.
void CanvasWindow::requestClose()
{
    if (m_document && !m_document->isClosed())
        m_document->performClose();
}

void CanvasWindow::toggleMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void CanvasWindow::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

// Tests each side on its own, so a corner yields two edges. With an edgeWidth of 6 and a size of
// 800 by 600, (3, 2) gives left and top, (794, 300) gives right, and (793, 300) gives none.
Qt::Edges CanvasWindow::edgesAt(QPoint point, QSize size)
{
    Qt::Edges edges;
    if (point.x() < edgeWidth)
        edges |= Qt::LeftEdge;
    if (point.x() >= size.width() - edgeWidth)
        edges |= Qt::RightEdge;
    if (point.y() < edgeWidth)
        edges |= Qt::TopEdge;
    if (point.y() >= size.height() - edgeWidth)
        edges |= Qt::BottomEdge;
    return edges;
}

// Handles the bands' mouse events: a hover sets the cursor and a left press starts the resize.
// Returning false lets the band process the event as usual.
bool CanvasWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)
        return false;
    if (isMaximized() || isFullScreen())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // The cast relies on the filter being installed on widgets only, as the constructor does for
    // the bands.
    auto *widget = static_cast<QWidget *>(watched);
    // The position is relative to the band, so it is mapped to the window before comparing with
    // the window's size.
    const Qt::Edges edges = edgesAt(widget->mapTo(this, mouse->position().toPoint()), size());
    if (event->type() == QEvent::MouseMove) {
        // While a button is held the cursor stays as it was, even if the pointer leaves the edge.
        if (mouse->buttons() != Qt::NoButton)
            return false;
        const bool diagonal
            = (edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge));
        // Top left and bottom right share the cursor that slants like a backslash; the other two
        // corners take the opposite one.
        const bool mainDiagonal
            = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
        if (!edges)
            widget->unsetCursor();
        else if (diagonal)
            widget->setCursor(mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        else
            widget->setCursor(edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        return false;
    }
    if (mouse->button() != Qt::LeftButton || !edges)
        return false;
    // The press counts as handled only if the platform reports that the resize began.
    return WindowMove::startResize(this, edges);
}
