/*
 * Presents the history list to assistive tools as a flat run of buttons and header texts, answered
 * from the list's items and geometry instead of its row widgets. historyListChild and
 * historyListPosition convert between a place in that run and a row or header, and are inverses.
 * HistoryListAccessible makes an element when child is first asked for it and registers it with
 * QAccessible, keeping only the id. An element stores its entry's id and looks the row up at each
 * query, so it follows reordering; prune deletes those whose entry or header is gone after setRows
 * has run again.
 */
#include "history-panel/history_list_accessible.h"

#include "history-panel/clip_row_rules.h"
#include "history-panel/history_list.h"
#include "history-panel/history_view_rules.h"

#include <QPointer>
#include <QScrollBar>
#include <QWindow>

// headerRows must ascend, for header h then sits at headerRows[h] + h. With headers over rows 0
// and 3, position 4 is the second header, position 2 is row 2 - 1 = 1 and position 5 is row 5 - 2
// = 3. The range is not checked here; child does that first.
HistoryListChild historyListChild(int position, const QList<int> &headerRows)
{
    for (int h = 0; h < headerRows.size(); ++h) {
        const int headerAt = headerRows[h] + h;
        if (position == headerAt)
            return {headerRows[h], true};
        if (position < headerAt)
            return {position - h, false};
    }
    return {position - int(headerRows.size()), false};
}

int historyListPosition(const HistoryListChild &child, const QList<int> &headerRows)
{
    int before = 0;
    // A row has its own header before it, while a header does not count itself: with headers over
    // rows 0 and 3, row 3 is at 5 and its header at 4.
    for (int row : headerRows)
        if (row < child.row || (row == child.row && !child.header))
            ++before;
    return child.row + before;
}

namespace {

// One entry of the list, or the section header above one, known by the entry's id so it stays
// the same element while the list scrolls, filters or reorders. A row is one button whose own
// parts are hidden: its label, its selection and its named actions.
class HistoryListElement : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    HistoryListElement(HistoryList *list, const QUuid &id, bool header)
        : m_list(list)
        , m_id(id)
        , m_header(header)
    {
    }

    const QUuid &id() const { return m_id; }
    bool isHeader() const { return m_header; }

    bool isValid() const override { return row() >= 0; }
    // No QObject stands behind an element, so its life is not tied to one; the list's interface
    // deletes it.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessible::Role role() const override
    {
        return m_header ? QAccessible::StaticText : QAccessible::Button;
    }

    QString text(QAccessible::Text type) const override
    {
        const int index = row();
        if (type != QAccessible::Name || index < 0)
            return {};
        // sectionHeaders and headerRows run in parallel, so the place found in one picks the title
        // in the other.
        if (m_header)
            return m_list->sectionHeaders().value(int(m_list->headerRows().indexOf(index)));
        return rowAccessibilityLabel(m_list->itemAt(index));
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        const int index = row();
        if (index < 0)
            return {};
        const QRect inContent = m_header ? m_list->headerGeometry(index) : m_list->rowGeometry(index);
        // From content to viewport coordinates by the scroll value, then to the screen; this needs
        // no row widget.
        const QRect shown = inContent.translated(0, -m_list->verticalScrollBar()->value());
        return {m_list->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const int index = row();
        if (index < 0) {
            state.invalid = true;
            return state;
        }
        const QRect inContent = m_header ? m_list->headerGeometry(index) : m_list->rowGeometry(index);
        // The viewport in content coordinates: at scroll value 500 and height 400 it spans 500 to
        // 900, so a row starting at 950 is offscreen.
        const QRect viewport(QPoint(0, m_list->verticalScrollBar()->value()), m_list->viewport()->size());
        state.invisible = !m_list->isVisible();
        state.offscreen = state.invisible || !viewport.intersects(inContent);
        if (!m_header) {
            state.selectable = true;
            state.selected = index == m_list->selection();
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Headers have nothing to press, so only rows hand out the action interface.
        if (type == QAccessible::ActionInterface && !m_header)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        const int index = row();
        if (index < 0)
            return {};
        QStringList names {pressAction()};
        for (const ContextMenuEntry &entry : accessibilityActions(m_list->itemAt(index)))
            names.append(entry.title);
        return names;
    }

    void doAction(const QString &name) override
    {
        const int index = row();
        if (index < 0)
            return;
        // A copy: the action may change the list under it.
        const ClipItem item = m_list->itemAt(index);
        if (name == pressAction()) {
            Q_EMIT m_list->rowClicked(item);
            return;
        }
        // Titles are matched against the actions the item has now, so a name that no longer
        // applies does nothing. Returning at once keeps the element from touching the list after
        // the handlers ran.
        for (const ContextMenuEntry &entry : accessibilityActions(item))
            if (entry.title == name)
                return Q_EMIT m_list->rowAction(entry.action, item);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The entry's place in the list now, or -1 once it (or its header) has gone.
    int row() const
    {
        if (!m_list)
            return -1;
        // A header element goes invalid when its row stops heading a section, even if the entry
        // stays.
        const int index = m_list->indexOf(m_id);
        if (index < 0 || (m_header && !m_list->headerRows().contains(index)))
            return -1;
        return index;
    }

    QPointer<HistoryList> m_list;
    QUuid m_id;
    bool m_header = false;
};

QAccessibleInterface *historyListFactory(const QString &className, QObject *object)
{
    // Qt asks factories by class name, and that name is what justifies the static_cast; null
    // leaves the object to other factories.
    if (className == QLatin1String("HistoryList") && object && object->isWidgetType())
        return new HistoryListAccessible(static_cast<HistoryList *>(object));
    return nullptr;
}

} // namespace

HistoryListAccessible::HistoryListAccessible(HistoryList *list)
    : QAccessibleWidget(list, QAccessible::List)
{
}

HistoryListAccessible::~HistoryListAccessible()
{
    // Registering put the elements in QAccessible's cache, and with no QObject to follow they stay
    // there until deleted by id.
    for (QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
    for (QAccessible::Id id : std::as_const(m_headers))
        QAccessible::deleteAccessibleInterface(id);
}

void HistoryListAccessible::install()
{
    // Each list's constructor calls this; the static makes the factory go in once.
    static const bool installed = [] {
        QAccessible::installFactory(historyListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

HistoryList *HistoryListAccessible::list() const
{
    return static_cast<HistoryList *>(widget());
}

void HistoryListAccessible::prune() const
{
    // Only setRows changes which elements are valid, so an unchanged generation spares the walk.
    if (m_seenGeneration == list()->rowsGeneration())
        return;
    m_seenGeneration = list()->rowsGeneration();
    for (auto *elements : {&m_rows, &m_headers}) {
        for (auto it = elements->begin(); it != elements->end();) {
            QAccessibleInterface *element = QAccessible::accessibleInterface(*it);
            if (element && element->isValid()) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(*it);
            it = elements->erase(it);
        }
    }
}

int HistoryListAccessible::childCount() const
{
    prune();
    return list()->rowCount() + int(list()->headerRows().size());
}

QAccessibleInterface *HistoryListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    prune();
    const HistoryListChild child = historyListChild(index, list()->headerRows());
    const QUuid id = list()->itemAt(child.row).id;
    // One entry can have both a row and a header element, hence two maps keyed by the same id.
    // Returning the registered element keeps its identity for a tool that holds it.
    QHash<QUuid, QAccessible::Id> &elements = child.header ? m_headers : m_rows;
    if (const auto found = elements.constFind(id); found != elements.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *element = new HistoryListElement(list(), id, child.header);
    elements.insert(id, QAccessible::registerAccessibleInterface(element));
    return element;
}

int HistoryListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *element = dynamic_cast<const HistoryListElement *>(child);
    // Rejects null, foreign interfaces, elements of another list and those whose entry has gone.
    if (!element || element->parent() != this || !element->isValid())
        return -1;
    return historyListPosition({list()->indexOf(element->id()), element->isHeader()}, list()->headerRows());
}

QAccessibleInterface *HistoryListAccessible::childAt(int x, int y) const
{
    const QPoint inViewport = list()->viewport()->mapFromGlobal(QPoint(x, y));
    if (!list()->viewport()->rect().contains(inViewport))
        return nullptr;
    const int contentY = inViewport.y() + list()->verticalScrollBar()->value();
    const int index = list()->rowAt(contentY);
    if (index < 0)
        return nullptr;
    const QPoint inContent(inViewport.x(), contentY);
    // rowAt counts a header as part of its row and ignores x, so both rectangles are tested: they
    // tell header from row, and a point in the side margins finds no child.
    const bool header = list()->headerGeometry(index).contains(inContent);
    if (!header && !list()->rowGeometry(index).contains(inContent))
        return nullptr;
    return child(historyListPosition({index, header}, list()->headerRows()));
}
