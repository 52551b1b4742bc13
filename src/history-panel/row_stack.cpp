/*
 * Lays rows and headers out from top to bottom in one pass, then finds the rows a window touches
 * by binary search, which relies on the ascending order setEntries produces.
 */
#include "history-panel/row_stack.h"

#include <algorithm>

void RowStack::setEntries(const QList<Entry> &entries)
{
    m_rows.clear();
    m_headers.clear();
    m_rows.reserve(entries.size());
    m_headers.reserve(entries.size());
    // A row of 40 under a header of 20, then a row of 30, gives the header at 6, rows at 34 and
    // 82, and a total of 118.
    int y = padding;
    bool first = true;
    for (const Entry &entry : entries) {
        if (entry.headerHeight > 0) {
            y += first ? 0 : spacing;
            m_headers.append({y, entry.headerHeight});
            y += entry.headerHeight;
            first = false;
        } else {
            m_headers.append({y, 0});
        }
        y += first ? 0 : spacing;
        m_rows.append({y, entry.height});
        y += entry.height;
        first = false;
    }
    m_total = m_rows.isEmpty() ? 0 : y + padding;
}

std::pair<int, int> RowStack::rowsIn(int top, int bottom) const
{
    // A row that ends exactly at top is left out.
    const auto first = std::partition_point(
        m_rows.begin(), m_rows.end(), [top](const Span &span) { return span.bottom() <= top; });
    const auto last
        = std::partition_point(first, m_rows.end(), [bottom](const Span &span) { return span.top < bottom; });
    return {int(first - m_rows.begin()), int(last - m_rows.begin())};
}
