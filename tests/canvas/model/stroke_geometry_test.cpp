/*
 * Checks the stroke and arrow geometry by feeding in small point lists and comparing the resulting
 * points or path elements with values worked out by hand. Whole numbers are compared exactly,
 * while results that pass through trigonometry or division get a tolerance of 1e-9.
 */
#include "canvas/model/stroke_geometry.h"

#include <gtest/gtest.h>

namespace {

// Flattens a path to bare coordinates. Element types are lost and a curve contributes its control
// points too, so tests that care about lines versus moves query elementAt separately.
QList<QPointF> pathPoints(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(path.elementAt(i));
    return points;
}

} // namespace

TEST(StrokeGeometry, SimplifyKeepsEndsAndCorners)
{
    const QList<QPointF> line {{0, 0}, {1, 0}, {2, 0}, {50, 0}, {100, 0}};
    EXPECT_EQ(simplifyStroke(line, 0.9), (QList<QPointF> {{0, 0}, {100, 0}}));
    const QList<QPointF> two {{0, 0}, {1, 1}};
    EXPECT_EQ(simplifyStroke(two, 0.9), two);
    // (100, 0) is the far corner from the chord between the ends. (50, 1) then lies 1 from the
    // line (0, 0)-(100, 0), above 0.9, so it stays, while (100, 50) lies on the last edge and
    // goes.
    const QList<QPointF> corner {{0, 0}, {50, 1}, {100, 0}, {100, 50}, {100, 100}};
    EXPECT_EQ(simplifyStroke(corner, 0.9), (QList<QPointF> {{0, 0}, {50, 1}, {100, 0}, {100, 100}}));
    // A deviation equal to the tolerance is dropped.
    EXPECT_EQ(simplifyStroke({{0, 0}, {5, 1}, {10, 0}}, 1).size(), 2);
    // The first of equally far points is kept.
    EXPECT_EQ(simplifyStroke({{0, 0}, {1, 5}, {2, 0}, {3, 5}, {4, 0}}, 6).size(), 2);
}

TEST(StrokeGeometry, RoundsToFourPlacesHalvesAwayFromZero)
{
    const std::pair<double, double> cases[] = {{0.02380952, 0.0238}, {0.97619, 0.9762}, {0.31255, 0.3126},
        {-0.00005, -0.0001}, {0.3125, 0.3125}, {1, 1}};
    for (const auto &[value, rounded] : cases)
        EXPECT_DOUBLE_EQ(round4(value), rounded) << value;
}

TEST(StrokeGeometry, SmoothStrokeIsCurvesThroughMidpoints)
{
    QPainterPath one;
    addSmoothStroke(one, {{1, 1}});
    EXPECT_EQ(one.elementCount(), 1);

    QPainterPath two;
    addSmoothStroke(two, {{0, 0}, {10, 0}});
    EXPECT_EQ(pathPoints(two), (QList<QPointF> {{0, 0}, {10, 0}}));
    EXPECT_TRUE(two.elementAt(1).isLineTo());

    // Move, one quadratic (stored as a cubic) to the midpoint of the last two, a line to the end.
    QPainterPath three;
    addSmoothStroke(three, {{0, 0}, {10, 0}, {10, 10}});
    // Element 0 is the move, 1 to 3 are the cubic and 4 is the line, so the curve's end point sits
    // at index 3.
    ASSERT_EQ(three.elementCount(), 5);
    EXPECT_EQ(QPointF(three.elementAt(3)), QPointF(10, 5));
    EXPECT_TRUE(three.elementAt(4).isLineTo());
    EXPECT_EQ(QPointF(three.elementAt(4)), QPointF(10, 10));
}

TEST(StrokeGeometry, InkShapeSkipsShortStrokesAndIgnoresOddTail)
{
    // Numbers are x, y pairs in fractions of the rectangle. The first stroke's fifth number has no
    // partner and is dropped; the second stroke has one whole point, too few to draw. (1, 1) maps
    // to (10 + 100, 20 + 50).
    const InkShape shape {{{0, 0, 1, 1, 0.5}, {0.5, 0.5, 1}}};
    const QPainterPath path = shape.path(QRectF(10, 20, 100, 50));
    EXPECT_EQ(pathPoints(path), (QList<QPointF> {{10, 20}, {110, 70}}));
}

TEST(StrokeGeometry, ArrowHeadIsTwoOpenStrokes)
{
    const QPainterPath plain = ArrowShape {{0, 0}, {100, 0}, false}.path();
    EXPECT_EQ(plain.elementCount(), 2);
    const QPainterPath headed = ArrowShape {{0, 0}, {100, 0}, true}.path();
    // Three move-and-line pairs: the shaft, then one per barb, which puts the barb tips at 3 and
    // 5.
    ASSERT_EQ(headed.elementCount(), 6);
    const QPointF up = headed.elementAt(3);
    const QPointF down = headed.elementAt(5);
    EXPECT_NEAR(up.x(), 100 - 12 * std::cos(0.18 * M_PI), 1e-9);
    EXPECT_NEAR(up.y(), 12 * std::sin(0.18 * M_PI), 1e-9);
    EXPECT_NEAR(down.y(), -up.y(), 1e-9);
    EXPECT_TRUE(headed.elementAt(2).isMoveTo());
}

TEST(StrokeGeometry, ArrowLeavesTheGrownRectangle)
{
    const QRectF rect(0, 0, 100, 50);
    // The rectangle grows by 6 on each side and the end lies on the ray from its centre (50, 25).
    // Toward (-150, -75) the scale is min(56/200, 31/100) = 0.28, giving (50 - 56, 25 - 28). A
    // target inside is returned unchanged.
    const std::pair<QPointF, QPointF> cases[] = {{{200, 25}, {106, 25}}, {{50, 25}, {50, 25}},
        {{60, 30}, {60, 30}}, {{50, 225}, {50, 56}}, {{-150, -75}, {-6, -3}}};
    for (const auto &[toward, expected] : cases) {
        const QPointF end = arrowEndpoint(rect, toward);
        EXPECT_NEAR(end.x(), expected.x(), 1e-9);
        EXPECT_NEAR(end.y(), expected.y(), 1e-9);
    }
}
