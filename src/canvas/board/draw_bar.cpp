/*
 * Builds the drawing toolbar: tools, stroke widths, colours, undo, redo and a button that puts the
 * tool away. The controls keep no selection of their own. A click writes to the viewport or the
 * undo manager, their change signals lead to refresh(), and the repainted buttons read the current
 * state again. The bar also shrinks to fit a board: it records each control's natural size when it
 * is added, and fitToScale() derives all real sizes from those, so repeated scaling does not pile
 * up rounding errors.
 */
#include "canvas/board/draw_bar.h"

#include "canvas/board/board_layers.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "platform/undo_manager.h"
#include "ui/bar_button.h"
#include "ui/hover_name.h"
#include "ui/key_sequence_text.h"
#include "platform/symbol_images.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace {

// Natural lengths at scale 1; fitToScale() turns them into the real ones.
constexpr int barHeight = 40;
constexpr int padding = 10;
constexpr int spacing = 6;

using Paint = std::function<void(QPainter &, const QRectF &, const QAbstractButton &)>;

// A plain button drawn by a function at its natural size, hit as a whole. Made smaller, the
// drawing shrinks with it.
class PaintedButton : public QAbstractButton
{
public:
    // The size given here stays the drawing's coordinate system for good, even after the widget is
    // resized.
    PaintedButton(QSize size, const QString &name, Paint paint, std::function<void()> action, QWidget *parent)
        : QAbstractButton(parent)
        , m_paint(std::move(paint))
        , m_natural(size)
    {
        setFixedSize(size);
        setCursor(Qt::ArrowCursor);
        HoverName::attach(this, name);
        connect(this, &QAbstractButton::clicked, this, [action] { action(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Paint functions work in natural coordinates. A 28 by 28 button resized to 14 by 14 is
        // painted at a scale of 0.5, so its function still sees a 28 by 28 rectangle.
        painter.scale(double(width()) / m_natural.width(), double(height()) / m_natural.height());
        m_paint(painter, QRectF(QPointF(), m_natural), *this);
    }

private:
    Paint m_paint;
    QSize m_natural;
};

// Fills whatever size it is given, so it needs no scaling in its painting.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(1, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(palette().color(QPalette::WindowText), 0.15));
    }
};

QColor swatchColour(const QString &name)
{
    return textColor(name, false);
}

// Judges the look by the text colour: dark text means a light background.
bool lightLook(const QWidget &widget)
{
    return widget.palette().color(QPalette::WindowText).lightnessF() < 0.5;
}

QString capitalised(const QString &name)
{
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace

// Each name is used as it stands for the value handed to the viewport and for picking the swatch's
// colour; capitalised, it is the button's hover name. The order here is the order on the bar.
const QStringList &DrawBar::drawColours()
{
    static const QStringList colours {QStringLiteral("red"), QStringLiteral("orange"), QStringLiteral("pink"),
        QStringLiteral("purple"), QStringLiteral("indigo"), QStringLiteral("blue"), QStringLiteral("teal"),
        QStringLiteral("white"), QStringLiteral("black")};
    return colours;
}

// The position in this list is the viewport's thickness index, so the order must run along with
// the diameters in the constructor.
const QStringList &DrawBar::thicknessNames()
{
    static const QStringList names {
        QStringLiteral("Thin"), QStringLiteral("Medium"), QStringLiteral("Thick")};
    return names;
}

DrawBar::DrawBar(CanvasStore *store, CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_viewport(viewport)
{
    setProperty(HoverName::aboveProperty, true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, 0, padding, 0);
    row->setSpacing(spacing);
    // The closures below hold the viewport weakly and test it at every use, since it may be
    // destroyed before the bar.
    const QPointer<CanvasViewport> view = viewport;
    using Tool = CanvasViewport::DrawTool;
    // Evaluated at each call, so painting and clicks see the tool held at that moment, not the one
    // held when the bar was built.
    const auto eraser = [view] { return view && view->drawTool() == Tool::Eraser; };

    const QList<std::tuple<Tool, QString, QString>> tools {
        {Tool::Pen, QStringLiteral("scribble.variable"), QStringLiteral("Pen")},
        {Tool::Highlighter, QStringLiteral("highlighter"), QStringLiteral("Highlighter")},
        {Tool::Eraser, QStringLiteral("eraser"), QStringLiteral("Eraser")}};
    // The lambdas copy the bindings through init captures; C++ before C++20 does not let a lambda
    // capture a structured binding directly.
    for (const auto &[tool, symbol, name] : tools) {
        addControl(new PaintedButton(
            QSize(28, 28), name,
            [view, tool = tool, symbol = symbol](
                QPainter &painter, const QRectF &r, const QAbstractButton &button) {
                const QColor primary = button.palette().color(QPalette::WindowText);
                const bool current = view && view->drawTool() == tool;
                // The tool in use is shown inverted: a disc in the text colour with the symbol in
                // the window's colour on it.
                if (current) {
                    painter.setBrush(primary);
                    painter.setPen(Qt::NoPen);
                    painter.drawEllipse(r);
                }
                SymbolImages::draw(
                    painter, r, symbol, 16, current ? button.palette().color(QPalette::Window) : primary);
            },
            [view, tool = tool] {
                if (view)
                    view->setDrawTool(tool);
            },
            this));
    }
    addControl(new Divider(this));
    for (int index = 0; index < 3; ++index) {
        const double diameter = QList<double> {4, 7, 11}[index];
        addControl(new PaintedButton(
            QSize(24, 24), thicknessNames()[index],
            [view, index, diameter, eraser](
                QPainter &painter, const QRectF &r, const QAbstractButton &button) {
                const QColor primary = button.palette().color(QPalette::WindowText);
                // While erasing, no width is marked, as the eraser does not show a choice of width
                // here.
                const bool chosen = view && view->thickness() == index && !eraser();
                painter.setPen(Qt::NoPen);
                if (chosen) {
                    painter.setBrush(primary);
                    painter.drawEllipse(r);
                }
                // The window's background on the primary disc shows in both looks.
                painter.setBrush(chosen ? button.palette().color(QPalette::Window) : primary);
                painter.drawEllipse(r.center(), diameter / 2, diameter / 2);
            },
            [view, index, eraser] {
                if (!view)
                    return;
                // Choosing a width while erasing means drawing again: with the eraser held, a
                // click on Thick sets index 2 and then picks up the pen. A highlighter stays in
                // hand.
                view->setThickness(index);
                if (eraser())
                    view->setDrawTool(Tool::Pen);
            },
            this));
    }
    addControl(new Divider(this));
    for (const QString &colour : drawColours()) {
        addControl(new PaintedButton(
            QSize(20, 28), capitalised(colour),
            [view, colour, eraser](QPainter &painter, const QRectF &r, const QAbstractButton &button) {
                // The swatch is 16 across in the middle of a 20 by 28 button, and the margin
                // around it is clickable too.
                const QRectF circle(r.center() - QPointF(8, 8), QSizeF(16, 16));
                painter.setPen(Qt::NoPen);
                painter.setBrush(swatchColour(colour));
                painter.drawEllipse(circle);
                const bool black = colour == QLatin1String("black");
                // White stands out from a light bar only by an edge.
                const bool whiteOnLight = colour == QLatin1String("white") && lightLook(button);
                // Black gets a pale edge in both looks, so that it stands out from a dark bar as
                // well.
                if (black || whiteOnLight) {
                    painter.setPen(QPen(black ? withOpacity(Qt::white, 0.4) : lightSurfaceEdge(), 1));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
                }
                // The tick follows the tool: the highlighter has its own colour, and otherwise the
                // pen's colour is ticked, even when no tool is held. The eraser hides it.
                const bool highlighter = view && view->drawTool() == Tool::Highlighter;
                const QString target = !view ? QString()
                    : highlighter            ? view->highlighterColor()
                                             : view->penColor();
                if (target == colour && !eraser())
                    SymbolImages::draw(painter, circle, QStringLiteral("checkmark"), 11,
                        colour == QLatin1String("white") ? QColor(Qt::black) : QColor(Qt::white));
            },
            [view, colour, eraser] {
                if (!view)
                    return;
                // The colour goes to the highlighter if that is held and to the pen in all other
                // cases. This is why the switch from eraser to pen below finds the new colour
                // already set.
                if (view->drawTool() == Tool::Highlighter)
                    view->setHighlighterColor(colour);
                else
                    view->setPenColor(colour);
                if (eraser())
                    view->setDrawTool(Tool::Pen);
            },
            this));
    }
    addControl(new Divider(this));
    const QPointer<CanvasStore> model = store;
    m_undo = symbolButtonLabel(QStringLiteral("arrow.uturn.backward"),
        withKeys(QStringLiteral("Undo"), Qt::CTRL | Qt::Key_Z), QFont::Medium, 28, 13, this);
    m_redo = symbolButtonLabel(QStringLiteral("arrow.uturn.forward"),
        withKeys(QStringLiteral("Redo"), Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QFont::Medium, 28, 13, this);
    HoverName::attach(m_undo, m_undo->accessibleName());
    HoverName::attach(m_redo, m_redo->accessibleName());
    // The undo manager is looked up at each click, so nothing is kept here that could outlive the
    // store.
    connect(m_undo, &QAbstractButton::clicked, this, [model] {
        if (model && model->undoManager())
            model->undoManager()->undo();
    });
    connect(m_redo, &QAbstractButton::clicked, this, [model] {
        if (model && model->undoManager())
            model->undoManager()->redo();
    });
    addControl(m_undo);
    addControl(m_redo);
    QAbstractButton *done = pillButtonLabel(QStringLiteral("Done"), 26, 14, this);
    done->setAccessibleName(QStringLiteral("Stop drawing"));
    connect(done, &QAbstractButton::clicked, this, [view] {
        if (view)
            view->setDrawTool(std::nullopt);
    });
    addControl(done);

    // Must come after the last addControl(), because the bar's fixed width is summed over all
    // recorded controls.
    fitToScale();
    // Any viewport change repaints the whole bar, since the paint functions read tool, width and
    // colours straight from the viewport.
    connect(viewport, &CanvasViewport::changed, this, &DrawBar::refresh);
    if (store && store->undoManager())
        connect(store->undoManager(), &UndoManager::changed, this, &DrawBar::refresh);
    connect(store, &CanvasStore::stateChanged, this, &DrawBar::refresh);
    refresh();
}

// Finds a control by its exact accessible name, case included, such as "Stop drawing" for the Done
// button. Returns null when none matches.
QAbstractButton *DrawBar::button(const QString &name) const
{
    for (QAbstractButton *b : findChildren<QAbstractButton *>()) {
        if (b->accessibleName() == name)
            return b;
    }
    return nullptr;
}

// Undo and redo are disabled when the store or its undo manager is missing. The children are
// updated one by one because their look depends on viewport state that Qt knows nothing about.
void DrawBar::refresh()
{
    UndoManager *undo = m_store ? m_store->undoManager() : nullptr;
    m_undo->setEnabled(undo && undo->canUndo());
    m_redo->setEnabled(undo && undo->canRedo());
    update();
    for (QWidget *child : findChildren<QWidget *>())
        child->update();
}

// Records the control's size as its natural one, so the control must have its full size by now and
// must not have been scaled yet.
void DrawBar::addControl(QWidget *control)
{
    m_controls.append({control, control->size()});
    layout()->addWidget(control);
}

// The width at scale 1, whatever the current scale is. With 21 controls, padding and gaps take 20
// + 6 * 20 = 140, and the controls' own widths come on top.
int DrawBar::naturalWidth() const
{
    int width = 2 * padding + spacing * int(m_controls.size() - 1);
    for (const auto &[control, natural] : m_controls)
        width += natural.width();
    return width;
}

// An unchanged scale returns early, which spares a new layout on resizes that do not affect it.
void DrawBar::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    fitToScale();
}

void DrawBar::fitToScale()
{
    // Widgets take no transform: each control gets its natural size times the scale and draws
    // itself to fit, so what is hit is what is drawn.
    const auto scaled = [this](double length) { return std::max(1, int(std::lround(length * m_scale))); };
    // At a scale of 0.8, a 28 wide button becomes 22 and the gap of 6 becomes 5. No length falls
    // below 1, so the dividers stay visible.
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setContentsMargins(scaled(padding), 0, scaled(padding), 0);
    row->setSpacing(scaled(spacing));
    // Added up from the rounded lengths, not by scaling the natural width: at 0.8, twenty gaps
    // take 100, where scaling their sum of 120 would give 96 and leave the row short.
    int width = 2 * scaled(padding) + scaled(spacing) * int(m_controls.size() - 1);
    for (const auto &[control, natural] : m_controls) {
        control->setFixedSize(scaled(natural.width()), scaled(natural.height()));
        width += control->width();
    }
    setFixedSize(width, scaled(barHeight));
    // Places the controls at once instead of waiting for the next layout event.
    row->activate();
}

// Follows the board's width from now on. The scale is also set right away, as no resize may come
// for a board that already has its size. The board must not be null.
void DrawBar::fitWidthOf(QWidget *board)
{
    board->installEventFilter(this);
    setScale(narrowBarScale(board->width(), naturalWidth()));
}

// By the time a widget receives its resize event it already has the new width. Returning false
// lets the board handle the event as usual.
bool DrawBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched->isWidgetType())
        setScale(narrowBarScale(static_cast<QWidget *>(watched)->width(), naturalWidth()));
    return false;
}
