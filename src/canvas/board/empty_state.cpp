/*
 * Shows a centred hint with a symbol, a title, a message naming the shortcuts and a button that
 * opens the template gallery, for as long as the store has no items. EmptyState::refresh decides
 * on visibility, text and position together; it runs at the end of construction and at each resize
 * of the board, which an event filter reports. The button paints nothing itself: a label inside a
 * glass surface draws its symbol and text, reading the button's state.
 */
#include "canvas/board/empty_state.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/model/canvas_store.h"
#include "canvas/templates/template_gallery_rules.h"
#include "history/shortcut.h"
#include "ui/glass_surface.h"
#include "ui/key_sequence_text.h"
#include "platform/symbol_images.h"
#include "ui/text_styles.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The symbol and title of "Explore Templates", drawn on the button's surface.
class ExploreLabel : public QWidget
{
public:
    static constexpr int tall = 28;
    static constexpr int padding = 12;
    static constexpr int symbolSide = 14;
    static constexpr int gap = 6;

    explicit ExploreLabel(QAbstractButton *button)
        : m_button(button)
    {
        // The label covers the button, so it must let the mouse through for the button to be
        // pressed.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override
    {
        // Font and text come from the button, so measuring and painting agree. The fixed parts add
        // up to 12 + 12 + 14 + 6 = 44 pixels beside the title.
        const int title = QFontMetrics(m_button->font()).horizontalAdvance(m_button->text());
        return QSize(padding * 2 + symbolSide + gap + title, tall);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = secondaryColor(palette());
        // Halving the alpha, rather than setting it, keeps the pressed look relative to whatever
        // the secondary colour's own opacity is.
        if (m_button->isDown())
            colour.setAlphaF(colour.alphaF() * 0.5);
        const QRectF symbol(padding, (height() - symbolSide) / 2.0, symbolSide, symbolSide);
        SymbolImages::draw(painter, symbol, QStringLiteral("square.grid.2x2"), symbolSide * 1.25, colour);
        painter.setPen(colour);
        painter.setFont(m_button->font());
        // The title starts at 12 + 14 + 6 = 32. The rectangle is as wide as the whole label and so
        // runs past its right edge, but the text is left-aligned and sizeHint has left room for
        // it.
        painter.drawText(QRectF(symbol.right() + gap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
            m_button->text());
    }

private:
    QAbstractButton *m_button;
};

// "Explore Templates" on the translucent surface in a capsule that is hit as a whole.
class ExploreButton : public QAbstractButton
{
public:
    explicit ExploreButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(QStringLiteral("Explore Templates"));
        setAccessibleName(text());
        setFont(systemFont(12, QFont::Medium));
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TranslucentBackground);
        m_label = new ExploreLabel(this);
        m_surface = new GlassSurface(m_label, SurfaceShape::capsule(), this);
        // As with the label, presses have to reach the button beneath, which makes the whole
        // capsule one target.
        m_surface->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The pressed look is painted by the label, a separate widget, so it has to be told to
        // repaint whenever the button goes down or up. The overload without arguments is picked
        // because update has several.
        connect(this, &QAbstractButton::pressed, m_label, qOverload<>(&QWidget::update));
        connect(this, &QAbstractButton::released, m_label, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override { return m_label->sizeHint(); }

protected:
    // The surface is in no layout, so it takes the button's size here.
    void resizeEvent(QResizeEvent *) override { m_surface->setGeometry(rect()); }
    // QAbstractButton leaves this pure virtual, so an override is required; it stays empty because
    // the surface and label do the drawing.
    void paintEvent(QPaintEvent *) override { }

private:
    ExploreLabel *m_label = nullptr;
    GlassSurface *m_surface = nullptr;
};

QLabel *line(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

QString emptyStateMessage(const QString &canvasShortcut)
{
    return QStringLiteral("Take a screenshot and press ") + canvasShortcut + QStringLiteral(", or press ")
        + keyChordText(Qt::CTRL | Qt::Key_V) + QStringLiteral(" here.");
}

EmptyState::EmptyState(CanvasStore *store, CanvasViewport *viewport, QWidget *board)
    : QWidget(board)
    , m_store(store)
    , m_viewport(viewport)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    m_symbol = symbolLabel(QStringLiteral("photo.on.rectangle.angled"), 30 * 1.25, this);
    m_symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(m_symbol, 0, Qt::AlignHCenter);
    stack->addWidget(line(QStringLiteral("Your canvas is empty"), systemFont(14, QFont::Medium), this));
    // Starts empty, as refresh fills in the text once the canvas is known to have no items.
    m_message = line(QString(), systemFont(12), this);
    // Needs both m_symbol and m_message to exist, since it styles the two of them.
    applySecondaryStyle();
    stack->addWidget(m_message);
    stack->addSpacing(6);
    m_explore = new ExploreButton(this);
    connect(m_explore, &QAbstractButton::clicked, this, &EmptyState::openTemplates);
    stack->addWidget(m_explore, 0, Qt::AlignHCenter);
    // The board's size changes are seen only through this filter, and the hint would stay off
    // centre without it.
    board->installEventFilter(this);
    refresh();
}

QString EmptyState::message() const
{
    return m_message->text();
}

void EmptyState::refresh()
{
    // A store that has been destroyed counts as not empty, so the hint hides.
    const bool empty = m_store && m_store->items().isEmpty();
    if (empty) {
        // The text has to be set before sizeHint is read, as its length can change the width to
        // centre.
        m_message->setText(emptyStateMessage(Shortcut::load(Shortcut::Slot::Canvas).text()));
        const QWidget *board = parentWidget();
        // The size is capped at the board's, so the offsets below never go negative. On an 800 by
        // 600 board a 300 by 120 hint lands at (250, 240).
        const QSize size = sizeHint().boundedTo(board->size());
        setGeometry(
            QRect(QPoint((board->width() - size.width()) / 2, (board->height() - size.height()) / 2), size));
    }
    setVisible(empty);
}

void EmptyState::applySecondaryStyle()
{
    for (QLabel *label : {m_symbol, m_message}) {
        // Each label first takes this widget's current palette, so the secondary style starts from
        // the new colours and not from those left by an earlier call. Only the children's palettes
        // change, so this does not set off changeEvent here again.
        label->setPalette(palette());
        setSecondaryStyle(label);
    }
}

void EmptyState::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The canvas's light flag changes the board's palette; the dimmed lines follow it.
    if (event->type() == QEvent::PaletteChange)
        applySecondaryStyle();
}

bool EmptyState::eventFilter(QObject *watched, QEvent *event)
{
    // The board already has its new size when the event arrives, so refresh can centre by it. The
    // event is passed on, not consumed, and the board still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        refresh();
    return QWidget::eventFilter(watched, event);
}

void EmptyState::openTemplates()
{
    // The viewport is held weakly and may be gone by the time of the click.
    if (!m_viewport)
        return;
    TemplateGalleryRules::open(*m_viewport);
}
