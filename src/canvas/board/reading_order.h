#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <algorithm>

// Orders things as a reader walks a page: rows from the top, each row left to right. A row
// takes everything whose top lies at most rowSpan below the top of the row's first member, so
// rows never creep downwards. Equal positions keep the given order. corner(t) is the top-left
// corner by which t is ordered.
template <typename T, typename Corner> QList<T> orderedInRows(QList<T> things, double rowSpan, Corner corner)
{
    std::stable_sort(
        things.begin(), things.end(), [&](const T &a, const T &b) { return corner(a).y() < corner(b).y(); });
    QList<T> ordered;
    ordered.reserve(things.size());
    auto rowStart = things.begin();
    while (rowStart != things.end()) {
        const double rowTop = corner(*rowStart).y();
        const auto rowEnd = std::find_if(
            rowStart, things.end(), [&](const T &t) { return corner(t).y() - rowTop > rowSpan; });
        std::stable_sort(
            rowStart, rowEnd, [&](const T &a, const T &b) { return corner(a).x() < corner(b).x(); });
        std::copy(rowStart, rowEnd, std::back_inserter(ordered));
        rowStart = rowEnd;
    }
    return ordered;
}

// Slides of a presentation: frames in reading order, rows 80 units deep.
inline QList<QRectF> slideOrder(QList<QRectF> frames)
{
    return orderedInRows(std::move(frames), 80, [](const QRectF &r) { return r.normalized().topLeft(); });
}
