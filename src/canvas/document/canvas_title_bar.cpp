/*
 * Builds the window's own title strip: menus on the left, canvas and window controls on the right,
 * and a title centred between them outside the layout. Resizes, layout requests and setTitle all
 * lead to placeTitle, which decides whether the menus fold and then fits the title into the room
 * left. The toolbar supplies the symbols and labels of its controls through updateItems, while the
 * window buttons merely emit signals. Dragging the strip starts a window move, and a double click
 * asks to maximize.
 */
#include "canvas/document/canvas_title_bar.h"

#include "canvas/document/canvas_toolbar.h"
#include "platform/symbol_images.h"
#include "platform/undo_manager.h"
#include "platform/window_move.h"
#include "ui/key_sequence_text.h"
#include "ui/window_utils.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int buttonSize = 28;
constexpr QKeyCombination undoKeys = Qt::CTRL | Qt::Key_Z;
constexpr QKeyCombination redoKeys = Qt::CTRL | Qt::SHIFT | Qt::Key_Z;
constexpr double glyphSize = 18;

struct StripLook
{
    bool hovered = false;
    bool down = false;
    bool enabled = true;
    // The glyph as its outline (the plain pin, which the icon font has only filled).
    bool outlined = false;
};

// Every control of the strip: a symbol in the strip's ink, on a faint rounded square while
// hovered or pressed.
void paintStripControl(
    QPainter &painter, const QRectF &rect, const QPalette &palette, const QString &symbol, StripLook look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette.color(QPalette::WindowText);
    // Pressed wins over hovered and gives the stronger fill, 0.16 against 0.09.
    if (look.hovered || look.down) {
        QColor fill = ink;
        fill.setAlphaF(look.down ? 0.16f : 0.09f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 7, 7);
    }
    QColor glyph = ink;
    glyph.setAlphaF(look.enabled ? 0.82f : 0.3f);
    if (!look.outlined) {
        SymbolImages::draw(painter, rect, symbol, glyphSize, glyph);
        painter.restore();
        return;
    }
    // The outlined form turns the glyph into a path and strokes it. The path starts at the text
    // baseline, so its bounding box is measured and the painter moved until the centre of the box
    // meets the centre of the control.
    QPainterPath outline;
    const QFont font = SymbolImages::font(glyphSize);
    outline.addText(0, 0, font, SymbolImages::ligature(symbol));
    const QRectF box = outline.boundingRect();
    painter.translate(rect.center() - box.center());
    painter.setPen(QPen(glyph, 1.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

// The menus' overflow button, which the menu bar makes and places itself: drawn as the strip's
// other controls, as tall as they are and a little narrower, which leaves a short title its room
// in the narrowest window.
class FoldedMenusStyle : public QProxyStyle
{
public:
    static constexpr int width = 16;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ToolBarExtensionExtent)
            return width;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget) const override
    {
        // Controls other than tool buttons keep the base style's drawing.
        if (control != CC_ToolButton) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // Hover and press are masked with the enabled state, so a disabled button shows a dim
        // glyph and no square.
        const bool enabled = option->state & State_Enabled;
        paintStripControl(*painter, QRectF(option->rect), option->palette,
            QStringLiteral("line.3.horizontal"),
            {enabled && (option->state & State_MouseOver), enabled && (option->state & State_Sunken),
                enabled});
    }
};

// A round control of the strip drawn from a symbol.
class StripButton : public QAbstractButton
{
public:
    explicit StripButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(buttonSize, buttonSize);
        setCursor(Qt::ArrowCursor);
        // Clicking a control leaves the keyboard focus where it is.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

    void setSymbol(const QString &symbol, bool outlined)
    {
        m_symbol = symbol;
        m_outlined = outlined;
        update();
    }
    QString symbol() const { return m_symbol; }
    // Asked again once a popup opened from the button has gone (see pointerOver).
    void recheckHover()
    {
        // While a popup is open the button may miss the pointer leaving, so the stored flag is
        // compared with the real position instead of being trusted.
        const bool hovered = pointerOver(*this);
        if (hovered == m_hovered)
            return;
        m_hovered = hovered;
        update();
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        m_hovered = false;
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintStripControl(
            painter, QRectF(rect()), palette(), m_symbol, {m_hovered, isDown(), isEnabled(), m_outlined});
    }

private:
    QString m_symbol;
    bool m_outlined = false;
    bool m_hovered = false;
};

// The tooltip doubles as the accessible name; a caller that wants another name sets it afterwards.
StripButton *stripButton(QWidget *parent, const QString &symbol, const QString &tooltip)
{
    auto *button = new StripButton(parent);
    button->setSymbol(symbol, false);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

QString editedMark()
{
    return QStringLiteral(" — Edited");
}

} // namespace

// The order of construction matters. The toolbar's buttons must be in m_buttons before updateItems
// looks them up at the end, and placeTitle needs the menu bar, the theme button and the title
// label to exist.
CanvasTitleBar::CanvasTitleBar(CanvasToolbar &toolbar, UndoManager *undoManager,
    const QList<QAction *> &fileActions, const QList<QAction *> &editActions,
    const QList<QAction *> &helpActions, QWidget *parent)
    : QWidget(parent)
    , m_toolbar(&toolbar)
    , m_undoManager(undoManager)
{
    setFixedHeight(stripHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(2);

    m_menuBar = new QMenuBar(this);
    // Keeps the menu bar inside the strip rather than handing it to the desktop's global menu.
    m_menuBar->setNativeMenuBar(false);
    QMenu *file = m_menuBar->addMenu(QStringLiteral("File"));
    file->addActions(fileActions);
    m_editMenu = m_menuBar->addMenu(QStringLiteral("Edit"));
    m_undo = m_editMenu->addAction(menuEntryText(QStringLiteral("Undo"), undoKeys), this, [this] {
        if (m_undoManager)
            m_undoManager->undo();
    });
    m_undo->setShortcut(undoKeys);
    m_redo = m_editMenu->addAction(menuEntryText(QStringLiteral("Redo"), redoKeys), this, [this] {
        if (m_undoManager)
            m_undoManager->redo();
    });
    m_redo->setShortcut(redoKeys);
    m_editMenu->addSeparator();
    m_editMenu->addActions(editActions);
    // updateUndoTitles may disable an entry, and a disabled QAction does not answer its shortcut
    // either. The two connections therefore belong together: without the one on hiding, an undo
    // that was impossible when the menu opened would stay unreachable from the keyboard.
    connect(m_editMenu, &QMenu::aboutToShow, this, &CanvasTitleBar::updateUndoTitles);
    // Closed, the menu leaves the shortcuts to the undo manager, which ignores what it cannot do.
    connect(m_editMenu, &QMenu::aboutToHide, this, [this] {
        m_undo->setEnabled(true);
        m_redo->setEnabled(true);
    });
    QMenu *help = m_menuBar->addMenu(QStringLiteral("Help"));
    help->addActions(helpActions);
    // The button is looked up by the object name Qt gives it. If the lookup finds nothing,
    // m_overflow is left alone and foldedMenusWidth measures without the button.
    if (auto *overflow = m_menuBar->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"))) {
        // Made after the menu bar, so the strip deletes it after the button that uses it.
        auto *style = new FoldedMenusStyle;
        style->setParent(this);
        overflow->setStyle(style);
        overflow->setToolTip(QStringLiteral("Menus"));
        overflow->setAccessibleName(QStringLiteral("Menus"));
        m_overflow = overflow;
    }
    m_menuActions = fileActions + QList<QAction *> {m_undo, m_redo} + editActions + helpActions;
    layout->addWidget(m_menuBar, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    auto *right = new QHBoxLayout;
    right->setSpacing(2);
    // Makes a button with no symbol or text yet, since updateItems fills those in, and stores it
    // under the name by which updateItems and button() find it.
    const auto control = [this, right](const QString &name, void (CanvasToolbar::*action)()) {
        StripButton *button = stripButton(this, QString(), QString());
        connect(button, &QAbstractButton::clicked, m_toolbar, action);
        m_buttons.insert(name, button);
        right->addWidget(button);
        return button;
    };
    control(QStringLiteral("theme"), &CanvasToolbar::toggleTheme);
    control(QStringLiteral("focus"), &CanvasToolbar::toggleFocus);
    control(QStringLiteral("pin"), &CanvasToolbar::togglePin);
    StripButton *more
        = stripButton(this, QStringLiteral("ellipsis.circle"), QStringLiteral("Canvas options"));
    m_moreMenu = toolbar.makeMoreMenu(this);
    // Opens on the press, not on the click. The popup takes the release that would normally raise
    // the button, so the button is raised by hand. For a button 28 high the menu starts at y = 32,
    // 4 pixels below its edge.
    connect(more, &QAbstractButton::pressed, this, [this, more] {
        m_moreMenu->popup(more->mapToGlobal(QPoint(0, more->height() + 4)));
        more->setDown(false);
    });
    connect(m_moreMenu, &QMenu::aboutToHide, more, [more] { more->recheckHover(); });
    // Replaces the tooltip text that stripButton used as the accessible name.
    more->setAccessibleName(QStringLiteral("More"));
    m_buttons.insert(QStringLiteral("more"), more);
    right->addWidget(more);
    right->addSpacing(10);
    // These buttons are not put into m_buttons, so button() cannot return them.
    const auto window
        = [this, right](const QString &symbol, const QString &tooltip, void (CanvasTitleBar::*signal)()) {
              StripButton *button = stripButton(this, symbol, tooltip);
              connect(button, &QAbstractButton::clicked, this, signal);
              right->addWidget(button);
          };
    window(QStringLiteral("minus"), QStringLiteral("Minimize"), &CanvasTitleBar::minimizeRequested);
    window(QStringLiteral("square"), QStringLiteral("Maximize"), &CanvasTitleBar::maximizeRequested);
    window(QStringLiteral("xmark"), QStringLiteral("Close"), &CanvasTitleBar::closeRequested);
    layout->addLayout(right);

    // The title is centred on the strip, whatever the widths on either side.
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    // Presses on the title go through to the strip, so the window can be dragged by its title too.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_title->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);

    connect(&toolbar, &CanvasToolbar::itemsChanged, this, &CanvasTitleBar::updateItems);
    updateItems();
}

CanvasTitleBar::~CanvasTitleBar() = default;

// Centres the title on the whole strip and shifts it only as far as needed to stay between left
// and right. For a strip of 600 with left 200 and right 450, a text of 100 sits at x = 250. A text
// of 240 would start at 180 and is moved to 200. Without room the rectangle is empty.
QRect titlePlace(int stripWidth, int left, int right, int textWidth, int height)
{
    const int room = right - left;
    if (room <= 0)
        return {};
    const int width = std::min(textWidth, room);
    // The width is capped to the room first, so right - width is never below left, as std::clamp
    // requires.
    const int x = std::clamp((stripWidth - width) / 2, left, right - width);
    return QRect(x, 0, width, height);
}

// Shortens the name alone and keeps the edited mark whole. When nothing of the name but the
// ellipsis would remain, it returns an empty string, and placeTitle then hides the label.
QString elidedTitle(const QString &name, const QString &mark, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(name + mark) <= width)
        return name + mark;
    const QString shortened
        = metrics.elidedText(name, Qt::ElideRight, width - metrics.horizontalAdvance(mark));
    if (shortened.isEmpty() || shortened == QString(QChar(0x2026)))
        return {};
    return shortened + mark;
}

// A long title cannot claim more than the wanted room, and a short one claims just its own width.
// With 90 beside the menus and 120 wanted, a title of 80 leaves them open, while one of 300 folds
// them because 90 < 120.
bool foldsMenus(int roomBesideMenus, int titleWidth, int wanted)
{
    return roomBesideMenus < std::min(titleWidth, wanted);
}

void CanvasTitleBar::setTitle(const QString &name, bool edited)
{
    m_name = name;
    m_edited = edited;
    // Assistive tools get the full title even when the visible text is shortened or hidden.
    m_title->setAccessibleName(title());
    placeTitle();
}

bool CanvasTitleBar::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    // The layout has just moved the menus or the controls (a font changed their widths).
    if (event->type() == QEvent::LayoutRequest)
        placeTitle();
    return done;
}

void CanvasTitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTitle();
}

// Works in two steps: first it settles whether the menus are folded, then it reads their resulting
// position to place the title. It can be run again at will, as the menu bar is changed only when
// the fold state flips.
void CanvasTitleBar::placeTitle()
{
    // The menus and the controls keep a little space to either side of it.
    constexpr int gap = 12;
    // The theme button is the leftmost of the controls, so its edge bounds the title's room.
    const int right = m_buttons.value(QStringLiteral("theme"))->geometry().left() - gap;
    const QFontMetrics metrics(m_title->font());
    const QString mark = m_edited ? editedMark() : QString();
    const int textWidth = metrics.horizontalAdvance(m_name + mark) + 1;
    // In a narrow window the menus give the title their room, behind their overflow button.
    const int menusLeft = layout()->contentsMargins().left();
    // Measured from the menu bar's size hint and not from its present width. Folding caps that
    // width, so reading it would make the menus seem to fit and open them again on the next pass.
    const bool fold
        = foldsMenus(right - (menusLeft + m_menuBar->sizeHint().width() + gap), textWidth, titleRoomWanted);
    if (fold != m_menusFolded) {
        // Stored before the size limits change, so a later pass started by the layout finds the
        // state up to date.
        m_menusFolded = fold;
        m_menuBar->setMaximumWidth(fold ? foldedMenusWidth() : QWIDGETSIZE_MAX);
        // Folded, the bar holds the button alone, as tall as the strip's other controls.
        m_menuBar->setMinimumHeight(fold ? buttonSize : 0);
        // Applies the new limits at once. Without this the geometry read below would still be that
        // of the former state.
        layout()->activate();
    }
    // QRect::right() is the last column inside the rectangle, hence the 1. A bar at x = 8 that is
    // 150 wide has right() = 157, which puts the title's left limit at 170.
    const int left = m_menuBar->geometry().right() + 1 + gap;
    const QRect place = titlePlace(width(), left, right, textWidth, stripHeight);
    m_title->setText(elidedTitle(m_name, mark, metrics, place.width()));
    m_title->setGeometry(place);
    m_title->setVisible(!place.isEmpty() && !m_title->text().isEmpty());
}

// Gives the width at which the menu bar has room for its overflow button and nothing else. With a
// button hint of 16, a horizontal margin of 2 and a panel width of 1, that is 16 + 6 + 1 = 23.
int CanvasTitleBar::foldedMenusWidth() const
{
    const QStyle *style = m_menuBar->style();
    const int margins = 2
        * (style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, m_menuBar)
            + style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, m_menuBar));
    // The button's own hint is preferred because it carries a different style from the bar's.
    const int button = m_overflow ? m_overflow->sizeHint().width()
                                  : style->pixelMetric(QStyle::PM_ToolBarExtensionExtent, nullptr, m_menuBar);
    // The menu bar puts the button at its last pixel column, not past it.
    return button + margins + 1;
}

// An empty optional leaves the strip unpainted; a colour brings the fill and the hairline.
void CanvasTitleBar::setBacking(const std::optional<QColor> &fill)
{
    if (fill == m_backing)
        return;
    m_backing = fill;
    update();
}

void CanvasTitleBar::paintEvent(QPaintEvent *)
{
    if (!m_backing)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), *m_backing);
    QColor hairline = palette().color(QPalette::WindowText);
    hairline.setAlphaF(0.14f);
    // Drawn after the fill and on the strip's last pixel row, or the fill would cover it.
    painter.fillRect(QRect(0, height() - 1, width(), 1), hairline);
}

QString CanvasTitleBar::title() const
{
    return m_name + (m_edited ? editedMark() : QString());
}

// Knows "theme", "focus", "pin" and "more"; another name gives null.
QAbstractButton *CanvasTitleBar::button(const QString &name) const
{
    return m_buttons.value(name);
}

QList<QAction *> CanvasTitleBar::menuActions() const
{
    return m_menuActions;
}

// Runs once from the constructor, then whenever the toolbar reports a change or the palette
// changes.
void CanvasTitleBar::updateItems()
{
    if (!m_toolbar)
        return;
    const auto apply = [this](const QString &name, const ToolbarItem &item, bool outlined) {
        // The cast holds because each button in m_buttons was made by stripButton. The names used
        // below must have been inserted by the constructor, as the pointer is not checked.
        auto *button = static_cast<StripButton *>(m_buttons.value(name));
        button->setSymbol(item.symbol, outlined);
        button->setToolTip(item.tooltip);
        button->setAccessibleName(item.label);
    };
    apply(QStringLiteral("theme"), m_toolbar->themeItem(), false);
    apply(QStringLiteral("focus"), m_toolbar->focusItem(), false);
    // The pin is an outline while off and filled while on.
    apply(QStringLiteral("pin"), m_toolbar->pinItem(), !m_toolbar->pinOn());
}

void CanvasTitleBar::updateUndoTitles()
{
    // Without an undo manager both entries keep their plain titles and are disabled.
    const bool canUndo = m_undoManager && m_undoManager->canUndo();
    const bool canRedo = m_undoManager && m_undoManager->canRedo();
    m_undo->setText(
        menuEntryText(m_undoManager ? m_undoManager->undoMenuItemTitle() : QStringLiteral("Undo"), undoKeys));
    m_redo->setText(
        menuEntryText(m_undoManager ? m_undoManager->redoMenuItemTitle() : QStringLiteral("Redo"), redoKeys));
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);
}

void CanvasTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->globalPosition();
}

// The move starts only once the pointer has left the press with the button down: a window
// manager handed a move by a tap released before it grabbed the pointer keeps moving the
// window with the bare pointer.
void CanvasTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    // A press whose button is no longer held is forgotten, so a release that never arrived here
    // cannot turn later motion into a drag.
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton)) {
        m_pressAt.reset();
        return;
    }
    if (!WindowMove::pastDragThreshold(*m_pressAt, event->globalPosition()))
        return;
    const QPointF press = *m_pressAt;
    // Cleared before the move is handed over, so further motion events from the same press do not
    // start a second move.
    m_pressAt.reset();
    WindowMove::start(window(), press);
}

void CanvasTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt.reset();
}

void CanvasTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press as this event instead of a press event, so m_pressAt stays
    // empty and moving the pointer after a double click does not drag the window.
    if (event->button() == Qt::LeftButton)
        Q_EMIT maximizeRequested();
}

void CanvasTitleBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateItems();
}
