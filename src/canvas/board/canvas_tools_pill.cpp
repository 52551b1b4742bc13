/*
 * Builds a row of tool buttons that run commands on a canvas store and its viewport, and scales
 * the row as one piece. A click passes through the lambda made in add(), which checks both guarded
 * pointers before it runs the action. Actions that add or start something call resetModes() first,
 * so two modes are not left on together. Whether a tool looks selected is asked of the viewport
 * through a predicate each time it emits changed. m_controls keeps the sizes at scale 1, and
 * scaling starts from those, so rounding errors do not pile up.
 */
#include "canvas/board/canvas_tools_pill.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/model/canvas_store.h"
#include "platform/symbol_images.h"
#include "platform/undo_manager.h"
#include "ui/bar_button.h"
#include "ui/hover_name.h"
#include "ui/key_sequence_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int padding = 4;
constexpr int spacing = 2;
constexpr QSize buttonSize(32, 30);

// A symbol in a 32 x 30 frame hit as a whole; selected, it sits inverted on a round badge. Made
// smaller, the symbol and the badge shrink with it.
class ToolButton : public QAbstractButton
{
public:
    ToolButton(const QString &symbol, const QString &help, std::function<bool()> selected, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_selected(std::move(selected))
    {
        // addControl() records this size as the natural one; fitToScale() later replaces it.
        setFixedSize(buttonSize);
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(help);
        HoverName::attach(this, help);
        // Assistive technology reads the selected look as the checked state.
        setCheckable(bool(m_selected));
        refresh();
    }

    // A button made without a predicate is never selected.
    bool selected() const { return m_selected && m_selected(); }
    void refresh()
    {
        // A click flips the checked state of a checkable button by itself, so the predicate's
        // answer is written back here. On a button that is not checkable this has no effect.
        setChecked(selected());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = palette().color(QPalette::WindowText);
        QColor symbol = selected() ? palette().color(QPalette::Window) : primary;
        // The scale is read back from the width: 32 wide gives 1 and a badge radius of 14, 24 wide
        // gives 0.75 and 10.5.
        const double scale = double(width()) / buttonSize.width();
        if (selected()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(primary);
            painter.drawEllipse(QRectF(rect()).center(), 14 * scale, 14 * scale);
        }
        if (isDown())
            symbol.setAlphaF(0.5);
        SymbolImages::draw(painter, QRectF(rect()), m_symbol, 13 * 1.25 * scale, symbol);
    }

private:
    QString m_symbol;
    std::function<bool()> m_selected;
};

// The unused viewport parameter makes the signature fit the action type of add(). Without an undo
// manager the click does nothing.
void undo(CanvasStore &store, CanvasViewport &)
{
    if (UndoManager *manager = store.undoManager())
        manager->undo();
}

void redo(CanvasStore &store, CanvasViewport &)
{
    if (UndoManager *manager = store.undoManager())
        manager->redo();
}

} // namespace

void CanvasToolsPill::resetModes(CanvasStore &store, CanvasViewport &viewport)
{
    store.setCroppingID(std::nullopt);
    store.setEditingID(std::nullopt);
    store.setDrawingNoteID(std::nullopt);
    store.erasing = false;
    store.setSelectedIDs({});
    // Dropped, not left: the view stays where it is instead of moving back to where it was before
    // the picture was zoomed.
    viewport.dropImageZoom();
    viewport.setDrawTool(std::nullopt);
    viewport.setPlacingText(false);
}

void CanvasToolsPill::toggleTextPlacing(CanvasStore &store, CanvasViewport &viewport)
{
    // Read before resetModes(), which clears the flag; read afterwards, the toggle could only ever
    // switch on.
    const bool placing = viewport.placingText();
    resetModes(store, viewport);
    viewport.setPlacingText(!placing);
}

void CanvasToolsPill::openLinkCard(CanvasStore &store, CanvasViewport &viewport)
{
    resetModes(store, viewport);
    // No toggle: a second call leaves the card open, since resetModes() does not touch this flag.
    viewport.setAddingLink(true);
}

void CanvasToolsPill::toggleDrawing(CanvasStore &store, CanvasViewport &viewport)
{
    // Any tool counts, so with the highlighter up the button puts that down instead of changing to
    // the pen.
    if (viewport.drawTool()) {
        viewport.setDrawTool(std::nullopt);
        return;
    }
    // Focus mode hides the draw bar: without it nothing but the cursor would say the pen is up.
    if (viewport.focus())
        viewport.setFocus(false, false);
    resetModes(store, viewport);
    // Has to follow resetModes(), which clears the draw tool too.
    viewport.setDrawTool(CanvasViewport::DrawTool::Pen);
}

CanvasToolsPill::CanvasToolsPill(CanvasStore *store, CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_viewport(viewport)
{
    setProperty(HoverName::aboveProperty, true);
    setProperty(HoverName::edgeProperty, int(Qt::AlignLeft));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, 0, padding, 0);
    row->setSpacing(spacing);
    // Turns a store method that takes a rectangle into an action: the modes end, then the store
    // gets the part of the canvas in view.
    const auto addIn = [](QUuid (CanvasStore::*command)(const QRectF &)) {
        return [command](CanvasStore &s, CanvasViewport &v) {
            resetModes(s, v);
            (s.*command)(v.visibleRect());
        };
    };
    add(QStringLiteral("note.text"), withKeys(QStringLiteral("Sticky note"), Qt::CTRL | Qt::ALT | Qt::Key_N),
        {}, addIn(&CanvasStore::addNote));
    add(QStringLiteral("rectangle.dashed"), QStringLiteral("Dorel: what you put on it moves with it"), {},
        [](CanvasStore &s, CanvasViewport &v) {
            resetModes(s, v);
            s.addFrame(v.visibleRect());
        });
    // The predicates can still be asked when the viewport has gone; the guarded copy then makes
    // them answer no.
    const QPointer<CanvasViewport> view = viewport;
    add(
        QStringLiteral("textformat"),
        withKeys(QStringLiteral("Text: click anywhere to write"), Qt::CTRL | Qt::ALT | Qt::Key_T),
        [view] { return view && view->placingText(); }, toggleTextPlacing);
    add(QStringLiteral("link"), QStringLiteral("Link card"), {}, openLinkCard);
    add(
        QStringLiteral("pencil.tip"), withKeys(QStringLiteral("Draw"), Qt::CTRL | Qt::ALT | Qt::Key_D),
        [view] { return view && view->drawTool(); }, toggleDrawing);
    // Added through addControl() alone: the divider scales with the row but stays out of
    // m_buttons, whose entries are cast to ToolButton below.
    addControl(new BarDivider(this, 2));
    add(QStringLiteral("arrow.uturn.backward"), withKeys(QStringLiteral("Undo"), Qt::CTRL | Qt::Key_Z), {},
        undo);
    add(QStringLiteral("arrow.uturn.forward"),
        withKeys(QStringLiteral("Redo"), Qt::CTRL | Qt::SHIFT | Qt::Key_Z), {}, redo);
    connect(viewport, &CanvasViewport::changed, this, [this] {
        for (QAbstractButton *button : m_buttons)
            static_cast<ToolButton *>(button)->refresh();
    });
}

void CanvasToolsPill::add(const QString &symbol, const QString &help, std::function<bool()> selected,
    std::function<void(CanvasStore &, CanvasViewport &)> action)
{
    auto *button = new ToolButton(symbol, help, std::move(selected), this);
    connect(button, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        if (m_store && m_viewport)
            action(*m_store, *m_viewport);
    });
    addControl(button);
    m_buttons.append(button);
}

void CanvasToolsPill::addControl(QWidget *control)
{
    // The size at this moment becomes the natural one, so a control must arrive at its scale 1
    // size.
    m_controls.append({control, control->size()});
    layout()->addWidget(control);
}

int CanvasToolsPill::naturalWidth() const
{
    // Seven buttons of 32 make 224, seven gaps of 2 make 14 and the padding 8: 246 plus the
    // divider's width. The current scale plays no part.
    int width = 2 * padding + spacing * int(m_controls.size() - 1);
    for (const auto &[control, natural] : m_controls)
        width += natural.width();
    return width;
}

void CanvasToolsPill::setScale(double scale)
{
    // The view sets the scale at every layout pass; an unchanged one must not start the layout
    // again.
    if (scale == m_scale)
        return;
    m_scale = scale;
    fitToScale();
}

void CanvasToolsPill::fitToScale()
{
    // Widgets take no transform: each control gets its natural size times the scale and draws
    // itself to fit, so what is hit is what is drawn.
    const auto scaled = [this](double length) { return std::max(1, int(std::lround(length * m_scale))); };
    // At scale 0.75 a 32 x 30 button becomes 24 x 23 (22.5 rounds up), the padding 3 and the gap
    // 2. No length falls below 1.
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setContentsMargins(scaled(padding), 0, scaled(padding), 0);
    row->setSpacing(scaled(spacing));
    for (const auto &[control, natural] : std::as_const(m_controls))
        control->setFixedSize(scaled(natural.width()), scaled(natural.height()));
    // Places the buttons at once instead of at the next layout event; updateGeometry() then tells
    // the parent that the size hint has changed.
    row->activate();
    updateGeometry();
}
