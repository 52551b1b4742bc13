#include "canvas/board/note_pen_row.h"

#include "canvas/items/hit_shapes.h"
#include "canvas/model/canvas_store.h"
#include "platform/undo_manager.h"
#include "ui/card_shadow.h"
#include "ui/hover_name.h"
#include "ui/symbol_images.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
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
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        if (hoverName.isEmpty())
            return;
        setObjectName(hoverName);
        setAccessibleName(hoverName);
        HoverName::attach(this, hoverName);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.4);
        m_paint(painter, QRectF(rect()));
    }

private:
    Paint m_paint;
};

QWidget *separator(const std::function<QColor()> &ink, QWidget *parent)
{
    auto *rule = new PenButton(
        QSize(1, 14), QString(),
        [ink](QPainter &painter, const QRectF &r) { painter.fillRect(r, withOpacity(ink(), 0.25)); }, parent);
    rule->setAttribute(Qt::WA_TransparentForMouseEvents);
    return rule;
}

QString titleCased(const QString &key)
{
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
    rebuild();
    if (UndoManager *undo = store ? store->undoManager() : nullptr)
        connect(undo, &UndoManager::changed, this, [this] { setNote(m_id, m_colors, m_solid); });
}

QStringList NotePenRow::colourKeys(bool solid)
{
    if (solid)
        return {QStringLiteral("ink"), QStringLiteral("black"), QStringLiteral("tint-peach"),
            QStringLiteral("tint-sky")};
    return {QStringLiteral("ink"), QStringLiteral("black"), QStringLiteral("peri"), QStringLiteral("rose")};
}

bool NotePenRow::isStrokeStep(const QString &actionName)
{
    return actionName == QLatin1String("Draw") || actionName == QLatin1String("Erase");
}

QPoint NotePenRow::placement(const QRectF &note, double boardHeight)
{
    const double top = penRowAbove(note, boardHeight) ? note.top() - 42 : note.bottom() + 42 - rowHeight;
    return QPointF(note.left() - shadowMargin, top - shadowMargin).toPoint();
}

QAbstractButton *NotePenRow::button(const QString &name) const
{
    return findChild<QAbstractButton *>(name);
}

void NotePenRow::rebuild()
{
    auto *layout = new QHBoxLayout(this);
    // The tallest button is 22 points high in the 34-point capsule.
    const int inset = (rowHeight - 22) / 2;
    layout->setContentsMargins(shadowMargin + 10, shadowMargin + inset, shadowMargin, shadowMargin + inset);
    layout->setSpacing(6);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const auto ink = [this] { return m_colors.ink; };
    const auto add = [layout](QWidget *widget) { layout->addWidget(widget, 0, Qt::AlignVCenter); };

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
                const QString key = colourKeys(m_solid)[i];
                const QRectF circle(r.center() - QPointF(7, 7), QSizeF(14, 14));
                painter.setPen(Qt::NoPen);
                painter.setBrush(inkColor(key, ink()));
                painter.drawEllipse(circle);
                painter.setPen(QPen(withOpacity(ink(), 0.25), 0.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
                const NotePen pen = m_store ? m_store->notePen() : NotePen {};
                if (pen.color == key && pen.tool != NotePen::Tool::Eraser) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(withOpacity(Qt::white, 0.9));
                    painter.drawEllipse(QRectF(r.center() - QPointF(2.5, 2.5), QSizeF(5, 5)));
                }
            },
            this);
        button->setObjectName(QStringLiteral("colour %1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] { selectColour(colourKeys(m_solid)[i]); });
        add(button);
    }
    add(separator(ink, this));
    for (const bool forward : {false, true}) {
        auto *button = new PenButton(
            QSize(22, 22), forward ? QStringLiteral("Redo stroke") : QStringLiteral("Undo stroke"),
            [forward, ink](QPainter &painter, const QRectF &r) {
                SymbolImages::draw(painter, r,
                    forward ? QStringLiteral("arrow.uturn.forward") : QStringLiteral("arrow.uturn.backward"),
                    11 * 1.25, ink());
            },
            this);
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
}

void NotePenRow::setNote(const QUuid &id, const StickyColors &colors, bool solid)
{
    m_id = id;
    m_colors = colors;
    m_solid = solid;
    // The row never replays a step that is not a stroke or an erase, though the manager is the document's.
    const UndoManager *undo = m_store ? m_store->undoManager() : nullptr;
    button(QStringLiteral("Undo stroke"))
        ->setEnabled(undo && undo->canUndo() && isStrokeStep(undo->undoActionName()));
    button(QStringLiteral("Redo stroke"))
        ->setEnabled(undo && undo->canRedo() && isStrokeStep(undo->redoActionName()));
    for (int i = 0; i < 4; ++i) {
        const QString key = colourKeys(solid)[i];
        button(QStringLiteral("colour %1").arg(i))
            ->setAccessibleName(
                (key == QLatin1String("ink") ? QStringLiteral("Note colour") : titleCased(key))
                + QStringLiteral(" ink"));
    }
    adjustSize();
    update();
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->update();
}

void NotePenRow::selectTool(int tool)
{
    if (!m_store)
        return;
    NotePen pen = m_store->notePen();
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
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    CardShadow {true, 0.3, 8, 3}.paint(painter, shape, devicePixelRatioF());
    painter.fillPath(shape, m_colors.fill);
    const QRectF line = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withOpacity(m_colors.ink, 0.15), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(line, line.height() / 2, line.height() / 2);
}
