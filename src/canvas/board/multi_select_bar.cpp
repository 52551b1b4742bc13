/*
 * Keeps a row of buttons in step with the store's selection. Each stateChanged signal runs
 * rebuild(), which has multiSelectChoices() reduce the items and selection to a small comparable
 * value and replaces the buttons only when that value differs from the one shown. Button actions
 * go to the store through guarded pointers.
 */
#include "canvas/board/multi_select_bar.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/model/canvas_store.h"
#include "ui/bar_button.h"
#include "ui/hover_name.h"
#include "ui/key_sequence_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>

MultiSelectChoices multiSelectChoices(
    const QList<CanvasItem> &items, const QSet<QUuid> &selected, bool oneGroup)
{
    // Filled in the order of `items`, not of selection, which fixes the arrow's direction. With A,
    // an arrow and B all selected, the pair is A to B; with a third item that isn't an arrow there
    // is no pair.
    QList<QUuid> connectable;
    for (const CanvasItem &item : items) {
        if (selected.contains(item.id) && item.kind != QLatin1String("arrow"))
            connectable.append(item.id);
    }
    MultiSelectChoices choices;
    if (connectable.size() == 2)
        choices.connect = std::pair(connectable[0], connectable[1]);
    choices.ungroup = oneGroup;
    return choices;
}

MultiSelectBar::MultiSelectBar(CanvasStore *store, CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_viewport(viewport)
{
    setProperty(HoverName::aboveProperty, true);
    setFixedHeight(40);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(0);
    connect(store, &CanvasStore::stateChanged, this, &MultiSelectBar::rebuild);
    rebuild();
}

QList<QAbstractButton *> MultiSelectBar::buttons() const
{
    return findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
}

void MultiSelectBar::rebuild()
{
    if (!m_store)
        return;
    // A drag step changes only the drafts, which offer nothing new.
    if (m_shown && m_seenItems.isSharedWith(m_store->items()) && m_seenSelection == m_store->selectedIDs())
        return;
    // Recorded before the choices are compared, so that a change which leaves the buttons alone
    // still lets the next signal take the quick way out.
    m_seenItems = m_store->items();
    m_seenSelection = m_store->selectedIDs();
    const MultiSelectChoices choices
        = multiSelectChoices(m_store->items(), m_store->selectedIDs(), m_store->selectionIsOneGroup());
    // m_shown is empty until the first run, so that run builds the buttons whatever the choices
    // are.
    if (m_shown == choices)
        return;
    m_shown = choices;
    qDeleteAll(buttons());
    const QPointer<CanvasStore> store = m_store;
    const auto add = [this, store](const QString &symbol, const QString &help, std::optional<QColor> tint,
                         std::function<void(CanvasStore &)> action) {
        layout()->addWidget(new BarButton(
            symbol, help, tint,
            [store, action = std::move(action)] {
                if (store)
                    action(*store);
            },
            this));
    };
    if (const auto pair = choices.connect) {
        add(QStringLiteral("arrow.right"), QStringLiteral("Connect with an arrow"), std::nullopt,
            [pair](CanvasStore &s) { s.connectItems(pair->first, pair->second); });
    }
    add(QStringLiteral("square.grid.2x2"), QStringLiteral("Tidy up"), std::nullopt,
        [](CanvasStore &s) { s.tidyUp(); });
    if (choices.ungroup) {
        add(QStringLiteral("rectangle.3.group.bubble"),
            withKeys(QStringLiteral("Ungroup"), Qt::CTRL | Qt::SHIFT | Qt::Key_G), std::nullopt,
            [](CanvasStore &s) { s.ungroupSelection(); });
    } else {
        add(QStringLiteral("rectangle.3.group"), withKeys(QStringLiteral("Group"), Qt::CTRL | Qt::Key_G),
            std::nullopt, [](CanvasStore &s) { s.groupSelection(); });
    }
    const QPointer<CanvasViewport> viewport = m_viewport;
    add(QStringLiteral("square.dashed.inset.filled"), QStringLiteral("Put on a dorel"), std::nullopt,
        [viewport](CanvasStore &s) {
            // The visible rectangle is read at the click, so the frame follows scrolling done
            // since the button was made.
            if (viewport)
                s.addFrame(viewport->visibleRect());
        });
    add(QStringLiteral("trash"), QStringLiteral("Delete"), QColor(255, 69, 58),
        [](CanvasStore &s) { s.deleteSelection(); });
    adjustSize();
    updateGeometry();
}
