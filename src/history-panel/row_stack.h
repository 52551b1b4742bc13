#pragma once

#include <QList>
#include <utility>

// Where each row and section header of the history list sits, from their heights alone, so
// the list makes widgets only for what is on screen. Rows are 8 points apart, headers count
// as rows of their own, and the stack is padded by 6 points at the top and bottom.
class RowStack
{
public:
    static constexpr int padding = 6;
    static constexpr int spacing = 8;

    struct Span
    {
        int top = 0;
        int height = 0;

        int bottom() const { return top + height; }
        bool operator==(const Span &) const = default;
    };

    // One entry per row: its height, and the height of the header above it or 0 for none.
    struct Entry
    {
        int height = 0;
        int headerHeight = 0;
    };

    void setEntries(const QList<Entry> &entries);

    int count() const { return int(m_rows.size()); }
    int totalHeight() const { return m_total; }
    Span row(int index) const { return m_rows.at(index); }
    // The header above that row; a span of height 0 when it has none.
    Span header(int index) const { return m_headers.at(index); }
    // The rows that reach into [top, bottom), as a half-open index range.
    std::pair<int, int> rowsIn(int top, int bottom) const;

private:
    QList<Span> m_rows;
    QList<Span> m_headers;
    int m_total = 0;
};
