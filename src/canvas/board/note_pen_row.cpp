/*
 * Shows the drawing tools for a note: pen tools, four ink colours, and undo and redo for strokes.
 * The constructor builds the widgets once; after that setNote() changes only the colours and the
 * line layout, and the buttons' paint functions read the current state each time they run. Clicks
 * write the chosen pen to the store or call its undo manager. refresh() brings enabled states,
 * accessible names and selection up to date, and runs from setNote() and whenever the undo manager
 * reports a change.
 */
#include "canvas/board/note_pen_row.h"

#include "canvas/items/hit_shapes.h"
#include "canvas/model/canvas_store.h"
#include "platform/undo_manager.h"
#include "ui/card_shadow.h"
#include "ui/hover_name.h"
#include "ui/selectable_button_accessible.h"
#include "platform/symbol_images.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <functional>

namespace {

// A plain button hit over its whole frame, drawn by the row.
class PenButton : public QAbstractButton
{
public:
    using Paint = std::function<void(QPainter &, const QRectF &)>;

    // `hoverName`: the hover label, none when empty; the button is also found by it.
    PenButton(QSize size, const QString &hoverName, Paint paint, QWidget *parent)
        : QAbstractButton(parent)
        , m_paint(std::move(paint))
    {
        setFixedSize(size);
        // Clicking a pen button leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        // Rules and colour buttons pass no name; the colour buttons get their object name in
        // rebuild() and their accessible name in refresh().
        if (hoverName.isEmpty())
            return;
        // button() finds the widget by this name. refresh() uses the result for "Undo stroke" and
        // "Redo stroke" without a null check, so those texts must stay the same in both places.
        setObjectName(hoverName);
        setAccessibleName(hoverName);
        HoverName::attach(this, hoverName);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before the paint function runs, so it fades everything that function draws unless it
        // sets an opacity of its own.
        if (!isEnabled())
            painter.setOpacity(0.4);
        m_paint(painter, QRectF(rect()));
    }

private:
    Paint m_paint;
};

// Takes a function instead of a colour, so that the rule picks up a new note's ink at its next
// repaint.
QWidget *separator(const std::function<QColor()> &ink, QWidget *parent)
{
    auto *rule = new PenButton(
        QSize(1, 14), QString(),
        [ink](QPainter &painter, const QRectF &r) { painter.fillRect(r, withOpacity(ink(), 0.25)); }, parent);
    // The rule is a button only for the sake of its painting; this keeps it from taking clicks or
    // hover.
    rule->setAttribute(Qt::WA_TransparentForMouseEvents);
    return rule;
}

QString titleCased(const QString &key)
{
    // Turns a colour key into words: "tint-peach" becomes "Tint Peach". Empty words, as from a
    // double hyphen, are skipped because they have no first letter to index.
    QStringList words = QString(key).replace(QLatin1Char('-'), QLatin1Char(' ')).split(QLatin1Char(' '));
    for (QString &word : words)
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    return words.join(QLatin1Char(' '));
}

} // namespace

NotePenRow::NotePenRow(CanvasStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Comes before the connection below, since refresh() expects the buttons to exist.
    rebuild();
    if (UndoManager *undo = store ? store->undoManager() : nullptr)
        connect(undo, &UndoManager::changed, this, [this] { refresh(); });
}

QStringList NotePenRow::colourKeys(bool solid)
{
    // Both lists must keep four entries: rebuild() and refresh() index them from 0 to 3.
    if (solid)
        return {QStringLiteral("ink"), QStringLiteral("black"), QStringLiteral("tint-peach"),
            QStringLiteral("tint-sky")};
    return {QStringLiteral("ink"), QStringLiteral("black"), QStringLiteral("peri"), QStringLiteral("rose")};
}

bool NotePenRow::isStrokeStep(const QString &actionName)
{
    // Compared with the undo manager's action names, so these two words must match the names under
    // which strokes and erasures are recorded.
    return actionName == QLatin1String("Draw") || actionName == QLatin1String("Erase");
}

QPoint NotePenRow::placement(const QRectF &note, QSizeF board, QSize capsule)
{
    // 8 points between the note and the capsule, whichever its height.
    const double gap = 42 - rowHeight;
    const double top
        = penRowAbove(note, board.height()) ? note.top() - gap - capsule.height() : note.bottom() + gap;
    // The leading edge wins where the board is too small for the whole row.
    const auto onBoard = [](double at, double length, double boardLength) {
        // The inner min keeps the far edge on the board and the outer max then has the last word.
        // A 300-wide capsule for a note at 200 on a 400-wide board starts at 100 less boardMargin;
        // were the board narrower than the capsule, it would start at boardMargin.
        return std::max<double>(boardMargin, std::min(at, boardLength - boardMargin - length));
    };
    // The widget is larger than the visible capsule by shadowMargin on each side, so its own
    // position lies that much further up and left.
    return QPointF(onBoard(note.left(), capsule.width(), board.width()) - shadowMargin,
        onBoard(top, capsule.height(), board.height()) - shadowMargin)
        .toPoint();
}

QAbstractButton *NotePenRow::button(const QString &name) const
{
    return findChild<QAbstractButton *>(name);
}

void NotePenRow::rebuild()
{
    // One line: tools, colours, then undo and redo after a rule, 6 points apart. Two lines, 4
    // points apart: tools and colours, then undo and redo under them.
    m_lines = new QBoxLayout(QBoxLayout::LeftToRight, this);
    // The tallest button is 22 points high in the 34-point capsule.
    const int inset = (rowHeight - 22) / 2;
    m_lines->setContentsMargins(shadowMargin + 10, shadowMargin + inset, shadowMargin, shadowMargin + inset);
    // Ties the widget's size to the layout's size hint, which lets capsuleSize() be derived from
    // size().
    m_lines->setSizeConstraint(QLayout::SetFixedSize);
    auto *toolLine = new QHBoxLayout;
    auto *undoLine = new QHBoxLayout;
    for (QHBoxLayout *line : {toolLine, undoLine}) {
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        m_lines->addLayout(line);
    }
    m_tools = toolLine;
    m_undo = undoLine;
    const auto ink = [this] { return m_colors.ink; };
    QHBoxLayout *line = toolLine;
    // Captures `line` by reference: pointing it at undoLine further down sends later widgets to
    // the second group.
    const auto add = [&line](QWidget *widget) { line->addWidget(widget, 0, Qt::AlignVCenter); };

    const struct
    {
        NotePen::Tool tool;
        const char *symbol;
        const char *name;
    } tools[] = {{NotePen::Tool::Pen, "pencil.tip", "Pen"},
        {NotePen::Tool::Highlighter, "highlighter", "Highlighter"},
        {NotePen::Tool::Eraser, "eraser", "Eraser"}};
    for (const auto &tool : tools) {
        const NotePen::Tool which = tool.tool;
        const QString symbol = QLatin1String(tool.symbol);
        auto *button = new PenButton(
            QSize(26, 22), QLatin1String(tool.name),
            [this, which, symbol, ink](QPainter &painter, const QRectF &r) {
                // Read while painting, so the highlight follows the store's pen and no copy of it
                // is kept here.
                if (m_store && m_store->notePen().tool == which) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(withOpacity(ink(), 0.22));
                    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
                }
                SymbolImages::draw(painter, r, symbol, 12 * 1.25, ink());
            },
            this);
        connect(button, &QAbstractButton::clicked, this, [this, which] { selectTool(int(which)); });
        add(button);
    }
    add(separator(ink, this));
    for (int i = 0; i < 4; ++i) {
        auto *button = new PenButton(
            QSize(20, 22), QString(),
            [this, i, ink](QPainter &painter, const QRectF &r) {
                // The key is looked up at each paint, and again at each click, because m_solid can
                // change after the button is made. Position 3, for instance, is "rose" on a tinted
                // note and "tint-sky" on a solid one.
                const QString key = colourKeys(m_solid)[i];
                const QRectF circle(r.center() - QPointF(7, 7), QSizeF(14, 14));
                painter.setPen(Qt::NoPen);
                painter.setBrush(inkColor(key, ink()));
                painter.drawEllipse(circle);
                painter.setPen(QPen(withOpacity(ink(), 0.25), 0.5));
                painter.setBrush(Qt::NoBrush);
                // Half of the 0.5-point pen, so the outline stays within the 14-point circle.
                painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
                if (colourSelected(key)) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(withOpacity(Qt::white, 0.9));
                    painter.drawEllipse(QRectF(r.center() - QPointF(2.5, 2.5), QSizeF(5, 5)));
                }
            },
            this);
        // refresh() finds the button by this name, which counts from 0 like the colour keys.
        button->setObjectName(QStringLiteral("colour %1").arg(i));
        SelectableButtonAccessible::mark(button);
        connect(button, &QAbstractButton::clicked, this, [this, i] { selectColour(colourKeys(m_solid)[i]); });
        add(button);
    }
    line = undoLine;
    m_undoSeparator = separator(ink, this);
    add(m_undoSeparator);
    for (const bool forward : {false, true}) {
        auto *button = new PenButton(
            QSize(22, 22), forward ? QStringLiteral("Redo stroke") : QStringLiteral("Undo stroke"),
            [forward, ink](QPainter &painter, const QRectF &r) {
                SymbolImages::draw(painter, r,
                    forward ? QStringLiteral("arrow.uturn.forward") : QStringLiteral("arrow.uturn.backward"),
                    11 * 1.25, ink());
            },
            this);
        // Calls the undo manager directly without looking at the kind of step; the enabled state
        // set by refresh() is what limits these buttons to strokes and erasures.
        connect(button, &QAbstractButton::clicked, this, [this, forward] {
            UndoManager *undo = m_store ? m_store->undoManager() : nullptr;
            if (!undo)
                return;
            if (forward)
                undo->redo();
            else
                undo->undo();
        });
        add(button);
    }
    // The one-line form has to be laid out first, as the next line measures it. setNote() later
    // compares that width with the space offered.
    setTwoLines(false);
    m_oneLineWidth = capsuleSize().width();
}

void NotePenRow::setTwoLines(bool two)
{
    m_lines->setDirection(two ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_lines->setSpacing(two ? 4 : 6);
    // The rule divides undo from the colours on one line; with undo on its own line there is
    // nothing left to divide.
    m_undoSeparator->setVisible(!two);
    const Qt::Alignment along = two ? Qt::AlignLeft : Qt::AlignVCenter;
    m_lines->setAlignment(m_tools, along);
    m_lines->setAlignment(m_undo, along);
    // Applies the new arrangement at once instead of at the next event, so that callers reading
    // the size right after this get the new one.
    m_lines->activate();
    adjustSize();
}

bool NotePenRow::twoLines() const
{
    return m_lines->direction() == QBoxLayout::TopToBottom;
}

QSize NotePenRow::capsuleSize() const
{
    return size() - QSize(2 * shadowMargin, 2 * shadowMargin);
}

double NotePenRow::offeredWidth(const QRectF &note, double boardWidth)
{
    // The space from the note's left edge, or from the board's margin if the note starts further
    // left, to the right margin. A note at 150 on a 400-wide board is offered 250 less
    // boardMargin.
    return boardWidth - boardMargin - std::max<double>(note.left(), boardMargin);
}

void NotePenRow::setNote(const QUuid &id, const StickyColors &colors, bool solid, double offeredWidth)
{
    m_id = id;
    m_colors = colors;
    m_solid = solid;
    // Compares the stored one-line width, not the current one. The narrower two-line form would
    // otherwise seem to fit and the row would flip back and forth between calls.
    const bool two = m_oneLineWidth > offeredWidth;
    if (two != twoLines())
        setTwoLines(two);
    refresh();
}

void NotePenRow::refresh()
{
    // The row never replays a step that is not a stroke or an erase, though the manager is the document's.
    const UndoManager *undo = m_store ? m_store->undoManager() : nullptr;
    button(QStringLiteral("Undo stroke"))
        ->setEnabled(undo && undo->canUndo() && isStrokeStep(undo->undoActionName()));
    button(QStringLiteral("Redo stroke"))
        ->setEnabled(undo && undo->canRedo() && isStrokeStep(undo->redoActionName()));
    for (int i = 0; i < 4; ++i) {
        const QString key = colourKeys(m_solid)[i];
        QAbstractButton *colour = button(QStringLiteral("colour %1").arg(i));
        // "ink" is read out as "Note colour ink", and a key such as "tint-sky" as "Tint Sky ink".
        // Set on every refresh because the keys depend on m_solid.
        colour->setAccessibleName(
            (key == QLatin1String("ink") ? QStringLiteral("Note colour") : titleCased(key))
            + QStringLiteral(" ink"));
        SelectableButtonAccessible::setSelected(colour, colourSelected(key));
    }
    // The paint functions read the pen and colours themselves, so Qt can't tell that anything
    // changed and has to be asked to repaint.
    update();
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->update();
}

bool NotePenRow::colourSelected(const QString &key) const
{
    // Without a store a default pen stands in. While the eraser is active no colour counts as
    // selected, though the pen still remembers one.
    const NotePen pen = m_store ? m_store->notePen() : NotePen {};
    return pen.color == key && pen.tool != NotePen::Tool::Eraser;
}

void NotePenRow::selectTool(int tool)
{
    if (!m_store)
        return;
    NotePen pen = m_store->notePen();
    // Choosing Pen while it is already the tool ends drawing on the note. Highlighter and Eraser
    // don't toggle this way; choosing them again just sets the same pen.
    if (NotePen::Tool(tool) == NotePen::Tool::Pen && pen.tool == NotePen::Tool::Pen) {
        m_store->setDrawingNoteID(std::nullopt);
        m_store->erasing = false;
        return;
    }
    pen.tool = NotePen::Tool(tool);
    m_store->setNotePen(pen);
}

void NotePenRow::selectColour(const QString &key)
{
    if (!m_store)
        return;
    NotePen pen = m_store->notePen();
    pen.color = key;
    // Picking a colour while erasing goes back to the pen, whereas the highlighter stays the tool
    // and only changes colour.
    if (pen.tool == NotePen::Tool::Eraser)
        pen.tool = NotePen::Tool::Pen;
    m_store->setNotePen(pen);
}

void NotePenRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
    QPainterPath shape;
    // A capsule on one line; two lines keep its end radius.
    const double radius = rowHeight / 2.0;
    shape.addRoundedRect(capsule, radius, radius);
    // Painted before the fill, which covers the part of the shadow under the capsule.
    CardShadow {true, 0.3, 8, 3}.paint(painter, shape, devicePixelRatioF());
    painter.fillPath(shape, m_colors.fill);
    // Moved in by half the 1-point pen so the outline stays inside the fill; the radius shrinks by
    // the same amount to keep the corners concentric.
    const QRectF line = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withOpacity(m_colors.ink, 0.15), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(line, radius - 0.5, radius - 0.5);
}
