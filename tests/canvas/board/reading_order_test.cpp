/*
 * Checks the order in which frames and pictures are read: rows from top to bottom, and from left
 * to right within a row. slideOrder works on rectangles, while orderedInRows takes a list of
 * values, a row tolerance and a function that gives the position.
 */
#include "canvas/board/reading_order.h"

#include <gtest/gtest.h>

namespace {

QList<QPointF> tops(const QList<QRectF> &rects)
{
    QList<QPointF> corners;
    for (const QRectF &r : rects)
        corners.append(r.topLeft());
    return corners;
}

QList<QPointF> pictureOrder(const QList<QPointF> &corners)
{
    return orderedInRows(corners, 120, [](QPointF p) { return p; });
}

} // namespace

TEST(ReadingOrder, SlidesFormRowsWithin80UnitsOfTheRowsFirstFrame)
{
    const QSizeF s(400, 300);
    // The limit is inclusive: a top at 80 joins the row of the frame at 0 and comes first by its
    // smaller x, while 80.5 starts a new row.
    const struct
    {
        QList<QPointF> frames, expected;
    } cases[] = {
        {{{0, 0}, {500, 60}, {0, 100}}, {{0, 0}, {500, 60}, {0, 100}}},
        {{{600, 0}, {0, 50}}, {{0, 50}, {600, 0}}},
        {{{600, 0}, {0, 80}}, {{0, 80}, {600, 0}}},
        {{{600, 0}, {0, 80.5}}, {{600, 0}, {0, 80.5}}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        QList<QRectF> frames;
        for (QPointF p : c.frames)
            frames.append(QRectF(p, s));
        EXPECT_EQ(tops(slideOrder(frames)), c.expected);
    }
}

TEST(ReadingOrder, SlidesOrderByTheNormalisedCorner)
{
    // Drawn upwards from y 300: its top is 100, a row above the frame at 250.
    const QList<QRectF> frames {QRectF(0, 250, 10, 10), QRectF(300, 300, 10, -200)};
    // The tops differ by 250 - 100 = 150, more than 80. The frames come back as given, with the
    // negative height kept.
    EXPECT_EQ(slideOrder(frames), (QList<QRectF> {frames[1], frames[0]}));
}

TEST(ReadingOrder, PicturesFormRowsWithin120UnitsThatNeverCreep)
{
    const struct
    {
        QList<QPointF> pictures, expected;
    } cases[] = {
        {{{0, 0}, {300, 100}, {100, 130}}, {{0, 0}, {300, 100}, {100, 130}}},
        // (200, 125) opens a second row although it lies 5 units below the second picture.
        {{{400, 0}, {0, 120}, {200, 125}}, {{0, 120}, {400, 0}, {200, 125}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pictureOrder(c.pictures), c.expected);
}

TEST(ReadingOrder, EqualPositionsKeepTheirGivenOrder)
{
    using Tagged = std::pair<QPointF, int>;
    const QList<Tagged> things {{{50, 10}, 1}, {{0, 0}, 2}, {{50, 10}, 3}, {{0, 0}, 4}};
    const QList<Tagged> ordered = orderedInRows(things, 120, [](const Tagged &t) { return t.first; });
    QList<int> tags;
    for (const Tagged &t : ordered)
        tags.append(t.second);
    // Tops 0 and 10 share a row, so x decides: 2 and 4 at 0, then 1 and 3 at 50.
    EXPECT_EQ(tags, (QList<int> {2, 4, 1, 3}));
}
