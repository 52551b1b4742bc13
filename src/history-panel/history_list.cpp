/*
 * Lays out history rows by computed heights and gives widgets only to those near the visible part.
 * A change of rows or of failed pictures runs relayout, which measures into m_stack, then
 * fitToViewport, which sets the scroll range, then placeRows, which makes, moves and pools
 * widgets. Resizing and showing enter at fitToViewport, scrolling at placeRows. m_stack holds
 * content coordinates, from which placeRows subtracts the scroll value. m_live finds an entry's
 * widget by id and m_indexOf its current row, so widgets survive reordering.
 */
#include "history-panel/history_list.h"

#include "history-panel/clip_row.h"
#include "history-panel/history_list_accessible.h"
#include "history-panel/section_header.h"
#include "history/history_store.h"

#include <QAccessible>
#include <QScrollBar>
#include <algorithm>

namespace {
// How far beyond the visible area rows are made, so a short scroll finds them ready.
constexpr int nearMargin = 200;
} // namespace

HistoryList::HistoryList(HistoryStore &store, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_store(store)
{
    HistoryListAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    connect(&m_store, &HistoryStore::thumbnailFinished, this, &HistoryList::pictureFinished);
}

bool HistoryList::showsPictureBox(const ClipItem &item) const
{
    return item.kind == ClipKind::Image && item.imageName && !m_noPicture.contains(*item.imageName);
}

int HistoryList::rowHeight(const ClipItem &item) const
{
    const bool picture = showsPictureBox(item);
    // Each trait that affects the height has its own bit: a picture row with its box is 1 + 2 = 3,
    // without it 1, a named pinned command 4 + 8 = 12. A new trait needs a bit here, or rows
    // differing in it would share one cached height.
    const int look = (item.kind == ClipKind::Image ? 1 : 0) | (picture ? 2 : 0)
        | (item.kind != ClipKind::Image && showsPinBadge(item) ? 4 : 0)
        | (item.kind != ClipKind::Image && looksLikeCommand(item) ? 8 : 0);
    auto found = m_heights.constFind(look);
    if (found != m_heights.constEnd())
        return *found;
    const ClipRow probe(item, picture ? std::optional<QImage>(QImage()) : std::nullopt, false, false, {});
    return *m_heights.insert(look, probe.sizeHint().height());
}

void HistoryList::setRows(const QList<ClipItem> &items, const QList<std::optional<QString>> &titles)
{
    m_items = items;
    // Ids must be unique among the items, as this map and m_live hold one value per id.
    m_indexOf.clear();
    m_indexOf.reserve(items.size());
    for (int i = 0; i < items.size(); ++i)
        m_indexOf.insert(items[i].id, i);
    // The header rows follow from the titles alone, so equal titles keep them and their widgets
    // valid: titles over rows 0 and 3 give {0, 3} whatever the items are.
    if (titles != m_titles) {
        m_titles = titles;
        qDeleteAll(m_headers);
        m_headers.clear();
        m_headerRows.clear();
        for (int i = 0; i < titles.size(); ++i) {
            if (titles[i]) {
                m_headers.append(new SectionHeader(*titles[i], viewport()));
                m_headerRows.append(i);
            }
        }
    }
    // Raised before the event, since a query made in response prunes elements by this number.
    ++m_rowsGeneration;
    relayout();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void HistoryList::relayout()
{
    // The first header's height serves for all of them; a row without a title gets 0, which
    // headerGeometry reads as no header.
    const int headerHeight = m_headers.isEmpty() ? 0 : m_headers.first()->sizeHint().height();
    QList<RowStack::Entry> entries;
    entries.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i)
        entries.append({rowHeight(m_items.at(i)), m_titles.value(i) ? headerHeight : 0});
    m_stack.setEntries(entries);
    fitToViewport();
}

void HistoryList::fitToViewport()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Content of 900 in a viewport of 400 gives the range 0 to 500. A smaller range may clamp the
    // value and so place rows through scrollContentsBy, but an unchanged value triggers nothing,
    // hence the explicit placeRows.
    bar->setRange(0, std::max(0, m_stack.totalHeight() - viewport()->height()));
    placeRows();
}

int HistoryList::rowWidth() const
{
    return std::max(0, viewport()->width() - 2 * sideMargin);
}

QSize HistoryList::pictureBox() const
{
    return {std::max(0, rowWidth() - 2 * ClipRow::inset), ClipRow::pictureHeight};
}

void HistoryList::placeRows()
{
    // A hidden list has no size yet; it places its rows when shown.
    if (!isVisible())
        return;
    const int offset = verticalScrollBar()->value();
    // With a scroll value of 500 and a viewport of 400 this asks for 300 to 1100; last is one past
    // the final row.
    const auto [first, last]
        = m_stack.rowsIn(offset - nearMargin, offset + viewport()->height() + nearMargin);
    QSet<QUuid> shown;
    shown.reserve(last - first);
    for (int i = first; i < last; ++i) {
        const ClipItem &item = m_items.at(i);
        ClipRow *row = m_live.value(item.id);
        // A row is reused while it shows the same item the same way.
        if (row && (!(row->item() == item) || row->hasPictureBox() != showsPictureBox(item))) {
            // Must come before makeRow: both go by the item's id, so the other order would take
            // the new row out of m_live.
            dropRow(row);
            row = nullptr;
        }
        if (!row)
            row = makeRow(item);
        const RowStack::Span span = m_stack.row(i);
        row->setGeometry(sideMargin, span.top - offset, rowWidth(), span.height);
        row->setState(i == m_selection, m_copiedID == item.id);
        row->show();
        shown.insert(item.id);
    }
    for (int h = 0; h < m_headers.size(); ++h) {
        const RowStack::Span span = m_stack.header(m_headerRows[h]);
        m_headers[h]->setGeometry(sideMargin, span.top - offset, rowWidth(), span.height);
        m_headers[h]->show();
    }
    poolRows(shown);
}

ClipRow *HistoryList::makeRow(const ClipItem &item)
{
    std::optional<QImage> picture;
    if (showsPictureBox(item))
        picture = m_store.thumbnail(item, pictureBox());
    auto *row = new ClipRow(
        item, picture, false, false, [this, item](RowAction action) { Q_EMIT rowAction(action, item); },
        viewport());
    connect(row, &ClipRow::clicked, this, [this, row] { Q_EMIT rowClicked(row->item()); });
    connect(row, &ClipRow::hovered, this, [this, row] {
        // Looked up at each hover, because a reused row may have moved to another index since it
        // was made.
        const int index = m_indexOf.value(row->item().id, -1);
        if (index >= 0)
            Q_EMIT rowHovered(index);
    });
    connect(row, &ClipRow::contextMenuRequested, this,
        [this, row](const QPoint &at) { Q_EMIT rowContextMenu(row->item(), at); });
    m_live.insert(item.id, row);
    return row;
}

void HistoryList::dropRow(ClipRow *row)
{
    m_live.remove(row->item().id);
    // The row may be running the very action that changed the list.
    row->hide();
    row->deleteLater();
}

void HistoryList::poolRows(const QSet<QUuid> &shown)
{
    // Rows away from the screen are hidden, and the ones farthest away go once the pool is full.
    QList<std::pair<int, ClipRow *>> idle;
    // A copy, since dropRow removes from m_live during the loop.
    const QList<ClipRow *> rows = m_live.values();
    for (ClipRow *row : rows) {
        if (shown.contains(row->item().id))
            continue;
        row->hide();
        const int index = m_indexOf.value(row->item().id, -1);
        if (index < 0 || !(m_items.at(index) == row->item())) {
            dropRow(row);
            continue;
        }
        idle.append({index, row});
    }
    // With 12 rows shown, 28 idle ones may stay, so 35 idle rows would lose 7.
    const int room = std::max(0, pooledRows - int(shown.size()));
    if (idle.size() <= room)
        return;
    // Distance is counted in rows from the selection, not from the scroll position, so the
    // selected row's neighbours stay longest.
    const int middle = m_selection;
    std::sort(idle.begin(), idle.end(), [middle](const auto &a, const auto &b) {
        return std::abs(a.first - middle) < std::abs(b.first - middle);
    });
    for (qsizetype i = room; i < idle.size(); ++i)
        dropRow(idle[i].second);
}

void HistoryList::setMarks(int selection, const std::optional<QUuid> &copiedID)
{
    const bool moved = selection != m_selection;
    m_selection = selection;
    m_copiedID = copiedID;
    // Only existing widgets need the new state now; a row made later gets it in placeRows from the
    // stored members.
    for (ClipRow *row : std::as_const(m_live)) {
        const int index = m_indexOf.value(row->item().id, -1);
        row->setState(index == selection, copiedID == row->item().id);
    }
    if (moved && selection >= 0 && selection < rowCount() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Selection);
        // The child index counts headers too: with headers over rows 0 and 3, selecting row 3
        // reports child 5.
        event.setChild(historyListPosition({selection, false}, m_headerRows));
        QAccessible::updateAccessibility(&event);
    }
}

void HistoryList::refreshForOpen()
{
    for (ClipRow *row : std::as_const(m_live))
        row->refreshSubtitle();
    if (!m_noPicture.isEmpty()) {
        m_noPicture.clear();
        // Forgetting the failures brings the picture boxes back, so heights change; placeRows then
        // replaces rows that lack a box, and makeRow asks the store again.
        relayout();
    }
}

void HistoryList::pictureFinished(const QString &imageName, bool made)
{
    if (!made) {
        // The row keeps only its meta line, as a picture item without a picture does.
        m_noPicture.insert(imageName);
        // Without its box the row is shorter and the rows below move up; placeRows swaps the
        // widget because hasPictureBox no longer matches.
        relayout();
        return;
    }
    for (ClipRow *row : std::as_const(m_live)) {
        if (row->item().imageName == imageName && row->hasPictureBox())
            row->setPicture(m_store.thumbnail(row->item(), pictureBox()));
    }
}

ClipRow *HistoryList::row(int index) const
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_live.value(m_items[index].id);
}

QRect HistoryList::rowGeometry(int index) const
{
    if (index < 0 || index >= m_stack.count())
        return {};
    const RowStack::Span span = m_stack.row(index);
    return {sideMargin, span.top, rowWidth(), span.height};
}

QRect HistoryList::headerGeometry(int index) const
{
    if (index < 0 || index >= m_stack.count())
        return {};
    const RowStack::Span span = m_stack.header(index);
    if (span.height == 0)
        return {};
    return {sideMargin, span.top, rowWidth(), span.height};
}

int HistoryList::rowAt(int y) const
{
    // When no row covers y, the header of row first is tried, so a point in neither gives -1.
    const auto [first, last] = m_stack.rowsIn(y, y + 1);
    if (first < last)
        return first;
    if (first < m_stack.count()) {
        const RowStack::Span header = m_stack.header(first);
        if (y >= header.top && y < header.bottom())
            return first;
    }
    return -1;
}

QStringList HistoryList::sectionHeaders() const
{
    QStringList titles;
    for (const SectionHeader *header : m_headers)
        titles.append(header->text());
    return titles;
}

void HistoryList::scrollToRow(int index, bool centre)
{
    if (index < 0 || index >= m_stack.count())
        return;
    QScrollBar *bar = verticalScrollBar();
    const RowStack::Span span = m_stack.row(index);
    const int height = viewport()->height();
    if (centre) {
        // A row at 600 of height 60 in a viewport of 400 gives 600 + 30 - 200 = 430; the bar
        // clamps the value near the ends of the list.
        bar->setValue(span.top + span.height / 2 - height / 2);
    } else if (index == 0) {
        // The first row's header comes into view with it.
        bar->setValue(0);
    } else if (span.top < bar->value()) {
        bar->setValue(span.top);
    } else if (span.bottom() > bar->value() + height) {
        bar->setValue(span.bottom() - height);
    }
}

void HistoryList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Row heights do not depend on the width, so a resize needs no relayout.
    fitToViewport();
}

void HistoryList::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // placeRows does nothing while the list is hidden, so rows set meanwhile get their widgets
    // here.
    fitToViewport();
}

void HistoryList::scrollContentsBy(int, int)
{
    // The deltas are not needed, as placeRows works out positions afresh from the scroll value.
    placeRows();
}
