/*
 * Builds the accessibility tree of a board: the board, its laid-out items, and the painted buttons
 * of notes. Qt calls boardFactory for a board widget, and the children are then created on first
 * request and registered with QAccessible. Items and buttons store only a guarded board pointer
 * and an id, and look the item up again on each query, so they turn invalid when it leaves the
 * layout. Each parent keeps the registered ids of its children and deletes them in its destructor.
 */
#include "canvas/board/board_accessible.h"

#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/items/canvas_item_view.h"
#include "canvas/items/item_slot.h"
#include "canvas/items/note_layout.h"
#include "canvas/model/canvas_store.h"

#include <QPointer>

namespace {

// Handed out by actionNames() and compared in doAction(), so both must use these same strings.
const QString selectAction = QStringLiteral("Select");
const QString deleteAction = QStringLiteral("Delete");

// The result points into the board's own list: use it at once and do not keep it across a layout
// change. Null when the board is gone or the id is not laid out.
const CanvasItem *laidOutItem(const BoardWidget *board, const QUuid &id)
{
    if (!board)
        return nullptr;
    for (const CanvasItem &laidOut : board->laidOut()) {
        if (laidOut.id == id)
            return &laidOut;
    }
    return nullptr;
}

// The item's rectangle on the board, in board points.
QRectF onBoard(const BoardWidget *board, const CanvasItem &item)
{
    return board->drawnView().toView(shownRect(board->state(), item));
}

QRect onScreen(const BoardWidget *board, const QRectF &rect)
{
    // Rounds outwards to whole pixels: x 10.4 with width 30 becomes 10 to 41, so 31 wide. Only the
    // corner is mapped, as the size is the same on the screen.
    const QRect aligned = rect.toAlignedRect();
    return QRect(board->mapToGlobal(aligned.topLeft()), aligned.size());
}

bool isNoteView(const CanvasItem &item)
{
    return CanvasItemView::content(item, false, false) == CanvasItemView::Content::Note;
}

// A note's layout with its buttons placed: a screen reader reaches them without hovering.
NoteLayout noteButtons(const BoardWidget *board, const CanvasItem &note)
{
    const BoardState &state = board->state();
    return NoteLayout::of(note, onBoard(board, note), board->drawnView().zoom,
        {state.editingID == note.id, state.drawingNoteID == note.id, true,
            state.selectedIDs.contains(note.id), state.light});
}

// The parts of a note a screen reader presses: its draw/type toggle and, unless the note is narrow,
// its delete button.
QList<NoteLayout::Part> noteButtonParts(const BoardWidget *board, const CanvasItem &item)
{
    if (!isNoteView(item))
        return {};
    // An empty rectangle is how the layout says that it has no delete button. The order of the
    // parts is the order of the children: toggle 0, delete 1.
    if (noteButtons(board, item).deleteButton.isEmpty())
        return {NoteLayout::Toggle};
    return {NoteLayout::Toggle, NoteLayout::Delete};
}

// A painted button of a note, a child of the note's item.
class NoteButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The note is a plain pointer: the ItemAccessible passed here owns this button through its
    // registered id and deletes it in its own destructor.
    NoteButtonAccessible(
        BoardWidget *board, const QUuid &id, NoteLayout::Part part, QAccessibleInterface *note)
        : m_board(board)
        , m_id(id)
        , m_part(part)
        , m_note(note)
    {
    }

    bool isValid() const override
    {
        // Checked against the present layout, so the delete button turns invalid when its note
        // becomes too narrow for one, while the toggle stays valid.
        const CanvasItem *note = laidOutItem(m_board, m_id);
        return note && noteButtonParts(m_board, *note).contains(m_part);
    }
    // Painted, not a widget, so there is no QObject to name. The parent therefore registers the
    // interface itself and has to delete it.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_board ? m_board->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return m_note; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override
    {
        if (type != QAccessible::Name || !isValid())
            return {};
        if (m_part == NoteLayout::Delete)
            return QStringLiteral("Delete note");
        // Names what a press will do next, not the mode the note is in.
        return m_board->state().drawingNoteID == m_id ? QStringLiteral("Back to typing")
                                                      : QStringLiteral("Draw in this note");
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        const CanvasItem *note = isValid() ? laidOutItem(m_board, m_id) : nullptr;
        if (!note)
            return {};
        const NoteLayout layout = noteButtons(m_board, *note);
        return onScreen(m_board, m_part == NoteLayout::Delete ? layout.deleteButton : layout.toggle);
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base class, so its address differs
        // from that of this object, and a void pointer cannot correct that later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        // A screen reader may press a button it learned of earlier, so the note and the part are
        // looked up again first.
        if (name != pressAction() || !isValid())
            return;
        if (m_part == NoteLayout::Delete)
            m_board->itemGestures().deleteNote(m_id);
        else
            m_board->itemGestures().toggleNoteDrawing(m_id);
    }

private:
    QPointer<BoardWidget> m_board;
    QUuid m_id;
    NoteLayout::Part m_part;
    QAccessibleInterface *m_note;
};

class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ItemAccessible(BoardWidget *board, const QUuid &id)
        : m_board(board)
        , m_id(id)
    {
    }
    ~ItemAccessible() override
    {
        // Takes the buttons out of QAccessible's registry and destroys them. They point back to
        // this item and must not outlive it.
        for (const QAccessible::Id child : std::as_const(m_buttons))
            QAccessible::deleteAccessibleInterface(child);
    }

    bool isValid() const override { return item() != nullptr; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_board ? m_board->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        // Asked for anew each time instead of stored, so no pointer to the board's interface can
        // go stale here.
        return QAccessible::queryAccessibleInterface(m_board.data());
    }
    QAccessibleInterface *child(int index) const override
    {
        const QList<NoteLayout::Part> parts = buttonParts();
        if (index < 0 || index >= parts.size())
            return nullptr;
        const NoteLayout::Part part = parts[index];
        // Reuses the registered button, so a part that disappears and returns keeps its identity
        // for the screen reader.
        const auto found = m_buttons.constFind(part);
        if (found != m_buttons.cend())
            return QAccessible::accessibleInterface(*found);
        // child() is const by Qt's signature, but the button needs a parent it can return as
        // non-const; m_buttons is mutable for the same reason.
        auto *button = new NoteButtonAccessible(m_board, m_id, part, const_cast<ItemAccessible *>(this));
        m_buttons.insert(part, QAccessible::registerAccessibleInterface(button));
        return button;
    }
    int childCount() const override { return int(buttonParts().size()); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QList<NoteLayout::Part> parts = buttonParts();
        for (int i = 0; i < parts.size(); ++i) {
            // Only looks up and never creates: a button that was never handed out cannot be the
            // one asked about.
            const auto found = m_buttons.constFind(parts[i]);
            if (found != m_buttons.cend() && QAccessible::accessibleInterface(*found) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *button = child(i);
            // Both the point and rect() are in screen coordinates, so nothing is converted here.
            if (button && button->rect().contains(x, y))
                return button;
        }
        return nullptr;
    }
    QString text(QAccessible::Text type) const override
    {
        const CanvasItem *shown = item();
        return shown && type == QAccessible::Name ? accessibilityLabel(*shown) : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        const CanvasItem *shown = item();
        if (!shown)
            return {};
        return onScreen(m_board, onBoard(m_board, *shown));
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        // Read from the board's state on each call, so selections made with the mouse show up here
        // too.
        state.selected = m_board && m_board->state().selectedIDs.contains(m_id);
        state.invalid = !isValid();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {selectAction, deleteAction}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        // The one guard for both actions: no store when the board is gone or the item is no longer
        // laid out.
        CanvasStore *store = m_board && isValid() ? m_board->store() : nullptr;
        if (!store)
            return;
        if (name == selectAction) {
            store->selectWithGroup(m_id);
        } else if (name == deleteAction) {
            // The item goes with its group and their arrows, as one step.
            store->selectWithGroup(m_id);
            store->deleteSelection();
        }
    }

private:
    const CanvasItem *item() const { return laidOutItem(m_board, m_id); }
    QList<NoteLayout::Part> buttonParts() const
    {
        const CanvasItem *shown = item();
        return shown ? noteButtonParts(m_board, *shown) : QList<NoteLayout::Part> {};
    }

    QPointer<BoardWidget> m_board;
    QUuid m_id;
    mutable QHash<int, QAccessible::Id> m_buttons; // by note part
};

QAccessibleInterface *boardFactory(const QString &, QObject *object)
{
    // Qt offers objects of other classes to this factory too; null leaves those to the other
    // factories.
    if (auto *board = qobject_cast<BoardWidget *>(object))
        return new BoardAccessible(board);
    return nullptr;
}

} // namespace

BoardAccessible::BoardAccessible(BoardWidget *board)
    : QAccessibleWidget(board, QAccessible::Canvas, QStringLiteral("Canvas"))
{
}

BoardAccessible::~BoardAccessible()
{
    // Deleting an item's interface also deletes its buttons, through the destructor of
    // ItemAccessible.
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

void BoardAccessible::installFactory()
{
    // A static local runs the lambda once, so repeated calls install nothing further.
    static const bool installed = [] {
        QAccessible::installFactory(boardFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

BoardWidget *BoardAccessible::board() const
{
    // The constructor accepts only a BoardWidget, which is what makes the static cast hold.
    return static_cast<BoardWidget *>(widget());
}

int BoardAccessible::childCount() const
{
    // Replaces the base class's count of child widgets. child() and indexOfChild() must use the
    // same list, or indexes would not match.
    return int(board()->laidOut().size());
}

QAccessibleInterface *BoardAccessible::itemInterface(const QUuid &id) const
{
    // Entries stay until the board's interface is destroyed, even after their item has left the
    // layout. An item that comes back under its id gets the same interface again.
    const auto found = m_items.constFind(id);
    if (found != m_items.cend())
        return QAccessible::accessibleInterface(*found);
    auto *item = new ItemAccessible(board(), id);
    m_items.insert(id, QAccessible::registerAccessibleInterface(item));
    return item;
}

QAccessibleInterface *BoardAccessible::child(int index) const
{
    const QList<CanvasItem> &items = board()->laidOut();
    if (index < 0 || index >= items.size())
        return nullptr;
    return itemInterface(items[index].id);
}

int BoardAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const QList<CanvasItem> &items = board()->laidOut();
    for (int i = 0; i < items.size(); ++i) {
        const auto found = m_items.constFind(items[i].id);
        if (found != m_items.cend() && QAccessible::accessibleInterface(*found) == child)
            return i;
    }
    return -1;
}

QAccessibleInterface *BoardAccessible::childAt(int x, int y) const
{
    // Takes the board's own hit test rather than comparing rectangles, so overlapping items
    // resolve as they do for the pointer. Targets in layers other than these three give no child.
    const HitTarget target = board()->hitAt(board()->mapFromGlobal(QPoint(x, y)));
    return target.id
            && (target.layer == HitTarget::Layer::Item || target.layer == HitTarget::Layer::Ink
                || target.layer == HitTarget::Layer::Frame)
        ? itemInterface(*target.id)
        : nullptr;
}
