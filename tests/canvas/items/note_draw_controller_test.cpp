/*
 * Checks how positions of the pointer on a note become a stored mark. unitPoint() turns a position
 * into fractions of the note's size, and markOf() makes a mark from a list of such fractions, with
 * the colour and width that belong to the pen.
 */
#include "canvas/items/note_draw_controller.h"

#include <gtest/gtest.h>

namespace {

NotePen pen(NotePen::Tool tool = NotePen::Tool::Pen, const QString &color = QStringLiteral("ink"))
{
    NotePen chosen;
    chosen.tool = tool;
    chosen.color = color;
    return chosen;
}

} // namespace

TEST(NoteDrawControllerTest, PointsAreClampedToTheNote)
{
    // 150 of 300 is 0.5 and 50 of 200 is 0.25. Outside the note each axis is clamped by itself to
    // the range from 0 to 1.
    const std::pair<QPointF, QPointF> cases[] = {
        {QPointF(150, 50), QPointF(0.5, 0.25)},
        {QPointF(-20, 250), QPointF(0, 1)},
        {QPointF(400, -1), QPointF(1, 0)},
    };
    for (const auto &[at, unit] : cases)
        EXPECT_EQ(NoteDrawController::unitPoint(at, QSizeF(300, 200)), unit);
    // A note shown at most a point wide takes the position itself.
    EXPECT_EQ(NoteDrawController::unitPoint(QPointF(0.4, 3), QSizeF(1, 0.5)), QPointF(0.4, 1));
}

TEST(NoteDrawControllerTest, AClickLeavesADotWhoseSecondPointMayPassTheEdge)
{
    const auto dot = NoteDrawController::markOf({QPointF(1, 0.5)}, QSizeF(200, 100), pen());
    ASSERT_TRUE(dot);
    // The second point lies half a point further on each axis: 0.5 / 200 = 0.0025 and 0.5 / 100 =
    // 0.005. It is not clamped, so x reaches 1.0025.
    EXPECT_EQ(dot->points, (QList<double> {1, 0.5, 1.0025, 0.505}));
    EXPECT_EQ(dot->width, 2.5);
    EXPECT_EQ(dot->color, QStringLiteral("ink"));
    EXPECT_FALSE(dot->highlighter);
    // Without any point there is no mark at all.
    EXPECT_FALSE(NoteDrawController::markOf({}, QSizeF(200, 100), pen()));
}

TEST(NoteDrawControllerTest, StrokesAreSimplifiedAndRoundedToFourDecimals)
{
    QList<QPointF> straight;
    for (int i = 0; i <= 50; ++i)
        straight.append(QPointF(0.1 + i * 0.01, 0.3));
    const auto line = NoteDrawController::markOf(straight, QSizeF(600, 400), pen());
    ASSERT_TRUE(line);
    // Coordinates are stored flat as x, y, so the 51 points of the drag come down to two points,
    // or four numbers.
    EXPECT_EQ(line->points.size(), 4) << "a straight drag keeps its two ends";

    // The middle point lies far off the line between the ends, so simplifying keeps it and the
    // rounding can be seen: 0.123456 becomes 0.1235 and 0.654321 becomes 0.6543.
    const QList<QPointF> bent {QPointF(0.123456, 0.2), QPointF(0.5, 0.654321), QPointF(0.9, 0.2)};
    const auto mark = NoteDrawController::markOf(
        bent, QSizeF(600, 400), pen(NotePen::Tool::Highlighter, QStringLiteral("peri")));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->points, (QList<double> {0.1235, 0.2, 0.5, 0.6543, 0.9, 0.2}));
    EXPECT_EQ(mark->width, 14);
    EXPECT_EQ(mark->highlighter, true);
    EXPECT_EQ(mark->color, QStringLiteral("peri"));
}
