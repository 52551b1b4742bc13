#include "canvas/board/item_editors.h"

#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/items/frame_content.h"
#include "canvas/items/note_layout.h"
#include "canvas/items/text_box_layout.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "ui/menu_look.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <cmath>

namespace {

// How far a frameless line edit sets its text in from its left and top edges (Qt's own margins).
constexpr QSize lineEditMargin(2, 1);

// Canvas fonts are sized for a 72-dpi device; a widget draws at the screen's.
QFont onScreen(QFont font, const QWidget *widget)
{
    font.setPointSizeF(font.pointSizeF() * 72.0 / std::max(1, widget->logicalDpiY()));
    return font;
}

void setTransparent(QWidget *widget, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, withOpacity(text, 0.4));
    widget->setPalette(palette);
    widget->setAutoFillBackground(false);
}

// The editing menu of a text field, in the canvas window's look as the board's other menus:
// the desktop's own is drawn in the application's palette.
void openEditMenu(QMenu *standard, QWidget *field, QPoint globalPos)
{
    standard->setAttribute(Qt::WA_DeleteOnClose);
    takeWindowLook(standard, field);
    standard->popup(globalPos);
}

// A one-line field for a title: frameless, its editing menu in the canvas look.
class TitleField : public QLineEdit
{
public:
    explicit TitleField(QWidget *parent)
        : QLineEdit(parent)
    {
        setFrame(false);
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        openEditMenu(createStandardContextMenu(), this, event->globalPos());
    }
};

// A text box's editor: a plain, frameless text field whose text area is the layout's rectangle.
class TextBoxEditor : public QTextEdit
{
public:
    explicit TextBoxEditor(QWidget *parent)
        : QTextEdit(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setAcceptRichText(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDocumentMargin(0);
        // As the idle box lays its lines out: the breaks then scale with the zoom.
        document()->setUseDesignMetrics(true);
        viewport()->setAutoFillBackground(false);
    }

    void applyLayout(const TextBoxLayout &layout)
    {
        const QRectF inside = layout.textRect.translated(-QPointF(geometry().topLeft()));
        setViewportMargins(int(std::lround(inside.left())), int(std::lround(inside.top())),
            int(std::lround(width() - inside.right())), int(std::lround(height() - inside.bottom())));
        setFont(onScreen(layout.font, this));
        document()->setDefaultFont(font());
        setTransparent(this, layout.color);
        setTransparent(viewport(), layout.color);
        const QSignalBlocker blocker(this);
        layout.alignBlocks(*document());
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        openEditMenu(createStandardContextMenu(event->pos()), this, event->globalPos());
    }
};

} // namespace

ItemEditors::ItemEditors(BoardWidget *board)
    : QObject(board)
    , m_board(board)
    , m_controller(board->store())
{
    connect(&m_controller, &EditController::editingChanged, this, &ItemEditors::editingChanged);
    connect(board, &BoardWidget::updated, this, &ItemEditors::restyle);
    editingChanged();
}

void ItemEditors::editingChanged()
{
    if (m_editor) {
        m_board->setItemEditor(m_id, nullptr);
        m_editor->hide();
        // Editing may end inside the editor's own key handler.
        m_editor->deleteLater();
    }
    m_editor = nullptr;
    m_text = nullptr;
    m_title = nullptr;
    const std::optional<QUuid> id = m_controller.editingID();
    CanvasStore *store = m_board->store();
    const qsizetype index = id && store ? store->indexOf(*id) : -1;
    if (index < 0)
        return;
    const CanvasItem &item = store->items()[index];
    m_id = *id;
    const CanvasItemView::Content kind = CanvasItemView::content(item, item.imageName.has_value(), true);
    if (kind == CanvasItemView::Content::TextBox || kind == CanvasItemView::Content::TextCardEditor)
        openTextBox(m_id, kind == CanvasItemView::Content::TextBox);
    else if (kind == CanvasItemView::Content::Frame)
        openFrameTitle(m_id);
    else if (kind == CanvasItemView::Content::Note)
        openNote(m_id);
    if (!m_editor)
        return;
    m_editor->installEventFilter(this);
    m_board->setItemEditor(m_id, m_editor);
    restyle();
    m_editor->show();
    if (m_text && !(m_title && m_controller.titleFirst()))
        m_text->setFocus();
    else if (m_title)
        m_title->setFocus();
}

void ItemEditors::openTextBox(const QUuid &id, bool textBox)
{
    auto *editor = new TextBoxEditor(m_board);
    if (textBox)
        editor->setPlaceholderText(QStringLiteral("Type here"));
    editor->setPlainText(m_controller.editText());
    editor->moveCursor(QTextCursor::End);
    connect(editor, &QTextEdit::textChanged, this,
        [this, editor, id] { m_controller.setEditText(id, editor->toPlainText()); });
    m_text = editor;
    m_editor = editor;
}

void ItemEditors::openFrameTitle(const QUuid &id)
{
    // The field sits in the frame's top band; the rest of the frame keeps taking clicks.
    auto *holder = new QWidget(m_board);
    auto *field = new TitleField(holder);
    field->setPlaceholderText(QStringLiteral("Dorel"));
    field->setText(m_controller.editText());
    connect(field, &QLineEdit::textEdited, this,
        [this, id](const QString &text) { m_controller.setEditText(id, text); });
    CanvasStore *store = m_board->store();
    connect(field, &QLineEdit::returnPressed, this, [store] {
        if (store)
            store->setEditingID(std::nullopt);
    });
    m_title = field;
    m_editor = holder;
}

void ItemEditors::openNote(const QUuid &id)
{
    auto *holder = new QWidget(m_board);
    auto *title = new TitleField(holder);
    title->setPlaceholderText(QStringLiteral("Title"));
    title->setText(m_controller.editTitle());
    connect(title, &QLineEdit::textEdited, this,
        [this, id](const QString &text) { m_controller.setEditTitle(id, text); });
    auto *body = new TextBoxEditor(holder);
    body->setPlainText(m_controller.editText());
    body->moveCursor(QTextCursor::End);
    connect(body, &QTextEdit::textChanged, this,
        [this, body, id] { m_controller.setEditText(id, body->toPlainText()); });
    // Return in the title goes on to the body.
    connect(title, &QLineEdit::returnPressed, body, qOverload<>(&QWidget::setFocus));
    m_title = title;
    m_text = body;
    m_editor = holder;
}

void ItemEditors::restyleNote(const CanvasItem &item, const QRectF &shown, double zoom)
{
    const NoteLayout layout
        = NoteLayout::of(item, shown, zoom, {true, false, false, true, m_board->state().light});
    const QPointF origin = QPointF(m_editor->geometry().topLeft());

    // The field is as high as the header, where the label stands centred; its own inner margin
    // is taken off on the left so its text starts where the label's did.
    constexpr int fieldMargin = 2;
    const QRectF field(layout.titleField.left() - fieldMargin, layout.header.top(),
        layout.titleField.width() + fieldMargin, layout.header.height());
    m_title->setGeometry(field.translated(-origin).toAlignedRect());
    m_title->setFont(onScreen(layout.titleFont, m_title));
    setTransparent(m_title, layout.colors.ink);

    TextBoxLayout body = layout.bodyLayout(zoom);
    body.textRect.translate(-origin);
    auto *editor = static_cast<TextBoxEditor *>(m_text.data());
    editor->setGeometry(body.textRect.adjusted(-TextBoxLayout::sidePadding, 0, TextBoxLayout::sidePadding, 0)
                            .toAlignedRect());
    editor->applyLayout(body);
    m_editor->setMask(QRegion(m_title->geometry()) | QRegion(editor->geometry()));
}

void ItemEditors::restyle()
{
    CanvasStore *store = m_board->store();
    if (!m_editor || !store)
        return;
    const qsizetype index = store->indexOf(m_id);
    if (index < 0)
        return;
    const CanvasItem &item = store->items()[index];
    const double zoom = m_board->drawnView().zoom;
    const QRectF shown = m_board->drawnView().toView(CanvasItemView::shownRect(item, *store));
    const QColor primary = m_board->state().light ? QColor(Qt::black) : QColor(Qt::white);
    if (m_title && m_text) {
        restyleNote(item, shown, zoom);
        return;
    }
    if (auto *editor = dynamic_cast<TextBoxEditor *>(m_text.data())) {
        const bool box = CanvasItemView::content(item, false, true) == CanvasItemView::Content::TextBox;
        editor->applyLayout(box ? TextBoxLayout::of(item, shown, zoom, primary)
                                : TextBoxLayout::card(item, shown, zoom, primary));
        return;
    }
    if (m_title) {
        m_title->setFont(onScreen(FrameContent::titleFont(zoom), m_title));
        setTransparent(m_title, withOpacity(primary, 0.85));
        // The field's text stands its own margins in from its edges: the field starts that far
        // up and left of the label, so its text lands on the label's.
        const QRectF inside
            = FrameContent::titleRect(shown.translated(-QPointF(m_editor->geometry().topLeft())), zoom);
        m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_title->setGeometry(int(std::lround(inside.x())) - lineEditMargin.width(),
            int(std::lround(inside.y())) - lineEditMargin.height(),
            std::max(0, int(std::lround(inside.width())) + lineEditMargin.width()),
            m_title->sizeHint().height());
        m_editor->setMask(m_title->geometry());
    }
}

bool ItemEditors::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        restyle();
    return QObject::eventFilter(watched, event);
}
