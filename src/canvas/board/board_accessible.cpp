#include "canvas/board/board_accessible.h"

#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/items/item_slot.h"
#include "canvas/model/canvas_store.h"

#include <QPointer>

namespace {

const QString selectAction = QStringLiteral("Select");
const QString deleteAction = QStringLiteral("Delete");

class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ItemAccessible(BoardWidget *board, const QUuid &id)
        : m_board(board)
        , m_id(id)
    {
    }

    bool isValid() const override { return item() != nullptr; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_board ? m_board->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_board.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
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
        const QRect onBoard
            = m_board->drawnView().toView(shownRect(m_board->state(), *shown)).toAlignedRect();
        return QRect(m_board->mapToGlobal(onBoard.topLeft()), onBoard.size());
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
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
    const CanvasItem *item() const
    {
        if (!m_board)
            return nullptr;
        for (const CanvasItem &laidOut : m_board->laidOut()) {
            if (laidOut.id == m_id)
                return &laidOut;
        }
        return nullptr;
    }

    QPointer<BoardWidget> m_board;
    QUuid m_id;
};

QAccessibleInterface *boardFactory(const QString &, QObject *object)
{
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
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

void BoardAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(boardFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

BoardWidget *BoardAccessible::board() const
{
    return static_cast<BoardWidget *>(widget());
}

int BoardAccessible::childCount() const
{
    return int(board()->laidOut().size());
}

QAccessibleInterface *BoardAccessible::itemInterface(const QUuid &id) const
{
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
    const HitTarget target = board()->hitAt(board()->mapFromGlobal(QPoint(x, y)));
    return target.id
            && (target.layer == HitTarget::Layer::Item || target.layer == HitTarget::Layer::Ink
                || target.layer == HitTarget::Layer::Frame)
        ? itemInterface(*target.id)
        : nullptr;
}
