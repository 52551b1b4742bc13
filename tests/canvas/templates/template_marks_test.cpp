/*
 * Checks the freehand strokes on the sample boards and the sketch functions that produce strokes
 * from a few points and a seed. The first tests take the marks from a template's items and compare
 * them with tables of sizes, end points, extents, colours and widths. The later ones call the
 * sketch functions directly and check where chosen points land. A stroke is a flat list of
 * numbers, x and y in turn, each a fraction from 0 to 1, so point n sits at positions 2n and 2n +
 * 1. The tables number marks from one, while the lists count from zero.
 */
#include "canvas/model/canvas_item.h"
#include "canvas/templates/canvas_template.h"
#include "canvas/templates/mark_sketch.h"
#include "canvas/templates/template_lists.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using T = CanvasTemplate;
using TemplateLists::span;

// Gives the marks of the first item that has them and ignores later ones. A template without marks
// gives an empty list, so callers must check the size before they index.
QList<NoteMark> sketchOf(CanvasTemplate tpl)
{
    for (const CanvasItem &item : tpl.items(QPointF(0, 0))) {
        if (item.marks)
            return *item.marks;
    }
    return {};
}

// Finds the smallest rectangle round a stroke. For 0.2, 0.5, 0.6, 0.3 it gives left 0.2, right
// 0.6, top 0.3 and bottom 0.5.
QRectF bounds(const QList<double> &points)
{
    // The edges start inside out, so the first point replaces all four. This holds only for
    // coordinates from 0 to 1: a stroke lying wholly beyond 1 would keep a left edge of 1.
    double left = 1, right = 0, top = 1, bottom = 0;
    // Testing i + 1 keeps the read of the y value inside the list, and an empty list skips the
    // loop.
    for (int i = 0; i + 1 < points.size(); i += 2) {
        left = std::min(left, points[i]);
        right = std::max(right, points[i]);
        top = std::min(top, points[i + 1]);
        bottom = std::max(bottom, points[i + 1]);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The long marks that the layouts give only by size, ends and extent.
struct DrawnMark
{
    CanvasTemplate tpl;
    // The mark number counts from one, and points counts x and y pairs, so the stroke's list is
    // twice as long.
    int mark, points;
    // Left empty where a row does not pin the ends, which skips that check.
    std::optional<QPointF> start, end;
    // A default rectangle means that the row does not pin the extent.
    QRectF extent;
};

// Span takes left, right, top and bottom in that order. The first row reads: mark 5 has 22 points,
// hence 44 numbers, starts at x 0.0702, ends at x 0.9298 on the same height 0.4051, and wavers
// between 0.3981 and 0.412.
const DrawnMark drawnMarks[] = {
    {T::WebsiteMood, 5, 22, QPointF(0.0702, 0.4051), QPointF(0.9298, 0.4051),
        span(0.0702, 0.9298, 0.3981, 0.412)},
    {T::WebsiteMood, 6, 50, QPointF(0.0768, 0.4409), QPointF(0.0918, 0.4272),
        span(0.0768, 0.9158, 0.4272, 0.6776)},
    {T::WebsiteMood, 7, 21, QPointF(0.0965, 0.4557), QPointF(0.9035, 0.6582),
        span(0.0965, 0.9035, 0.4557, 0.6582)},
    {T::WebsiteMood, 8, 21, QPointF(0.9035, 0.4557), QPointF(0.0965, 0.6582),
        span(0.0965, 0.9035, 0.4557, 0.6582)},
    {T::WebsiteMood, 9, 17, QPointF(0.0768, 0.7083), QPointF(0.084, 0.693),
        span(0.0768, 0.3421, 0.693, 0.8524)},
    {T::WebsiteMood, 10, 17, QPointF(0.3618, 0.7091), QPointF(0.3738, 0.693),
        span(0.3618, 0.6279, 0.693, 0.8548)},
    {T::WebsiteMood, 11, 17, QPointF(0.6469, 0.7069), QPointF(0.6542, 0.693),
        span(0.6469, 0.9123, 0.693, 0.8544)},
    {T::MoodBoard, 1, 39, QPointF(0.0867, 0.934), QPointF(0.9133, 0.4061),
        span(0.0832, 0.9133, 0.4015, 0.934)},
    {T::MoodBoard, 2, 9, QPointF(0.4, 0.3756), QPointF(0.6533, 0.3756), span(0.4, 0.6533, 0.3709, 0.3807)},
    {T::MoodBoard, 3, 9, QPointF(0.4, 0.4365), QPointF(0.6533, 0.4365), span(0.4, 0.6533, 0.4336, 0.441)},
    {T::MoodBoard, 4, 23, QPointF(0.515, 0.7213), QPointF(0.5023, 0.7779),
        span(0.1275, 0.515, 0.5496, 0.8892)},
    {T::MoodBoard, 5, 19, QPointF(0.2317, 0.5972), QPointF(0.239, 0.5863),
        span(0.2317, 0.3934, 0.5863, 0.8137)},
    {T::MoodBoard, 7, 23, QPointF(0.5278, 0.7635), QPointF(0.5277, 0.7747),
        span(0.4694, 0.5319, 0.7151, 0.8033)},
    {T::MoodBoard, 10, 17, QPointF(0.705, 0.4479), QPointF(0.7129, 0.434),
        span(0.705, 0.8968, 0.434, 0.5179)},
    {T::Storyboard, 1, 69, QPointF(0.0497, 0.2955), QPointF(0.0545, 0.2799),
        span(0.0497, 0.6235, 0.2799, 0.9078)},
    {T::Storyboard, 2, 11, std::nullopt, std::nullopt, span(0.0682, 0.2784, 0.596, 0.6141)},
    {T::Storyboard, 3, 7, std::nullopt, std::nullopt, span(0.4148, 0.6108, 0.6033, 0.6143)},
    {T::Storyboard, 4, 15, QPointF(0.2782, 0.6062), QPointF(0.4165, 0.6096),
        span(0.2782, 0.4165, 0.4741, 0.6096)},
    {T::Storyboard, 11, 17, QPointF(0.2543, 0.6996), QPointF(0.2636, 0.6821),
        span(0.2543, 0.4318, 0.6821, 0.8304)},
    {T::Storyboard, 16, 12, QPointF(0.6818, 0.3438), QPointF(0.9375, 0.3747),
        span(0.6818, 0.9375, 0.3438, 0.3747)},
    {T::Storyboard, 17, 10, QPointF(0.6818, 0.4248), QPointF(0.9034, 0.4476),
        span(0.6818, 0.9034, 0.4204, 0.4493)},
    {T::Storyboard, 18, 8, QPointF(0.6818, 0.503), QPointF(0.8523, 0.5192),
        span(0.6818, 0.8523, 0.4986, 0.5235)},
    {T::Storyboard, 19, 13, QPointF(0.7443, 0.6087), QPointF(0.4489, 0.7609),
        span(0.4489, 0.7443, 0.6087, 0.7609)},
    {T::Brainstorm, 1, 55, QPointF(0.0625, 0.328), QPointF(0.0695, 0.3147),
        span(0.0625, 0.6313, 0.3147, 0.9001)},
    {T::ModelBrief, 1, 8, QPointF(0.2796, 0.6211), QPointF(0.6559, 0.6105), {}},
    {T::ModelBrief, 2, 8, QPointF(0.2903, 0.6579), QPointF(0.6452, 0.6474), {}},
    {T::ModelBrief, 3, 7, QPointF(0.6559, 0.6105), QPointF(0.7634, 0.3053), {}},
    {T::ModelBrief, 5, 6, QPointF(0.3011, 0.6579), QPointF(0.2688, 0.9053), {}},
    {T::ModelBrief, 6, 6, QPointF(0.3441, 0.6579), QPointF(0.2957, 0.9053), {}},
    {T::ModelBrief, 7, 6, QPointF(0.6022, 0.6474), QPointF(0.6505, 0.9053), {}},
    {T::ModelBrief, 8, 6, QPointF(0.6452, 0.6474), QPointF(0.6774, 0.9053), {}},
    {T::ModelBrief, 9, 11, QPointF(0.1828, 0.9177), QPointF(0.8065, 0.922),
        span(0.1828, 0.8065, 0.9177, 0.9347)},
    {T::ModelBrief, 10, 23, QPointF(0.8324, 0.4461), QPointF(0.8231, 0.4914),
        span(0.6122, 0.8324, 0.2828, 0.603)},
    {T::ModelBrief, 11, 5, QPointF(0.1183, 0.7263), QPointF(0.2473, 0.8), {}},
    {T::LightingStudy, 1, 19, QPointF(0.1211, 0.6493), QPointF(0.8723, 0.6501),
        span(0.1211, 0.8723, 0.4278, 0.6501)},
    {T::LightingStudy, 2, 13, QPointF(0.43, 0.567), QPointF(0.4362, 0.5558),
        span(0.43, 0.5607, 0.5558, 0.7157)},
    {T::LightingStudy, 3, 5, QPointF(0.428, 0.5533), QPointF(0.572, 0.5533), {}},
    {T::LightingStudy, 4, 9, std::nullopt, std::nullopt, span(0.442, 0.5495, 0.8503, 0.9359)},
    {T::LightingStudy, 5, 7, QPointF(0.476, 0.8629), QPointF(0.524, 0.8629),
        span(0.476, 0.524, 0.8243, 0.8629)},
    {T::LightingStudy, 8, 23, QPointF(0.8178, 0.4938), QPointF(0.8167, 0.5127),
        span(0.747, 0.822, 0.4516, 0.5448)},
    {T::LightingStudy, 14, 5, QPointF(0.736, 0.5178), QPointF(0.592, 0.5787), {}},
    {T::LightingStudy, 17, 7, QPointF(0.16, 0.8426), QPointF(0.24, 0.6091), {}},
};

// QRectF stores a corner with a width and height, so right and bottom are sums that can differ in
// the last digits. The small tolerance absorbs that. The checks do not abort, so one run reports
// each edge that is off.
void expectNear4(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.left(), expected.left(), 1e-9);
    EXPECT_NEAR(actual.right(), expected.right(), 1e-9);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-9);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 1e-9);
}

} // namespace

TEST(TemplateMarks, DrawnMarksHaveTheirSizeEndsAndExtent)
{
    for (const DrawnMark &d : drawnMarks) {
        // The trace names the template and mark in a failure, since all the rows share the same
        // checks.
        SCOPED_TRACE(QStringLiteral("%1 mark %2").arg(d.tpl.rawValue()).arg(d.mark).toStdString());
        const QList<NoteMark> marks = sketchOf(d.tpl);
        // This has to stop the test, because the next line would index past the end of a shorter
        // list.
        ASSERT_LE(d.mark, marks.size());
        const QList<double> &points = marks[d.mark - 1].points;
        // A wrong length also ends the test here, before the end points are read from fixed
        // positions.
        ASSERT_EQ(points.size(), d.points * 2);
        // QPointF compares with a small tolerance, so rounding in the last digits does not fail
        // the ends.
        if (d.start) {
            EXPECT_EQ(QPointF(points[0], points[1]), *d.start);
        }
        if (d.end) {
            EXPECT_EQ(QPointF(points[points.size() - 2], points.last()), *d.end);
        }
        // A rectangle without width and height counts as null, so the rows that end in {} are
        // passed over here.
        if (!d.extent.isNull())
            expectNear4(bounds(points), d.extent);
    }
}

TEST(TemplateMarks, OnlyTheTintStrokesAreHighlighters)
{
    struct Case
    {
        CanvasTemplate tpl;
        int mark;
        const char *color;
        double width;
    };
    const Case highlighters[] = {
        {T::WebsiteMood, 15, "tint-peach", 9},
        {T::Storyboard, 10, "tint-peach", 10},
        {T::ModelBrief, 13, "tint-peach", 9},
        {T::LightingStudy, 1, "tint-sky", 10},
    };
    for (const Case &c : highlighters) {
        // Copies the mark, since the list it comes from is a temporary.
        const NoteMark mark = sketchOf(c.tpl).at(c.mark - 1);
        // The flag is optional, so this fails both when it is false and when it is missing.
        EXPECT_EQ(mark.highlighter, true) << c.tpl.rawValue().toStdString();
        EXPECT_EQ(mark.color, QLatin1String(c.color));
        EXPECT_EQ(mark.width, c.width);
    }
    // Mood Board's coloured strokes are pen strokes.
    const QList<NoteMark> corner = sketchOf(T::MoodBoard);
    // These indexes count from zero: 3 and 12 are the fourth and the thirteenth mark.
    EXPECT_EQ(corner[3].color, "tint-peach");
    // The flag must be absent altogether; a stored false would fail too.
    EXPECT_FALSE(corner[3].highlighter.has_value());
    EXPECT_EQ(corner[12].color, "tint-sky");
    EXPECT_FALSE(corner[12].highlighter.has_value());
}

TEST(MarkSketch, SameInputsGiveTheSamePoints)
{
    // Everything but the seed is fixed, so a difference between two results can come from the seed
    // alone.
    const auto draw = [](quint32 seed) {
        return sketch::polyline(
            {{0.1, 0.2}, {0.9, 0.2}, {0.9, 0.8}}, 30, span(0.1, 0.92, 0.18, 0.8), 0.01, seed);
    };
    EXPECT_EQ(draw(7), draw(7));
    // Without this check a function that ignored its seed would pass.
    EXPECT_NE(draw(7), draw(8));
}

TEST(MarkSketch, LegCountsPlaceTheCorners)
{
    // The last corner stops 0.02 below the first, so the outline is left slightly open.
    const QList<QPointF> corners {{0.1, 0.1}, {0.5, 0.1}, {0.5, 0.5}, {0.1, 0.5}, {0.1, 0.12}};
    const QList<double> points
        = sketch::polyline(corners, 12, span(0.08, 0.52, 0.08, 0.52), 0.005, 1, {5, 2, 3, 2});
    // The leg counts 5, 2, 3 and 2 add up to the 12 points asked for, which makes 24 numbers. The
    // first leg's five include the starting corner, so the legs end at indexes 4, 6, 9 and 11.
    ASSERT_EQ(points.size(), 24);
    // Each leg ends on its corner: points 5, 7, 10 and 12.
    for (const auto &[index, corner] : {std::pair {4, 1}, {6, 2}, {9, 3}, {11, 4}})
        EXPECT_EQ(QPointF(points[2 * index], points[2 * index + 1]), corners[corner]);
    // The corners reach only from 0.1 to 0.5, so the points between them must carry the stroke out
    // to 0.08 and 0.52 while the corners stay exact.
    expectNear4(bounds(points), span(0.08, 0.52, 0.08, 0.52));
}

TEST(MarkSketch, ZigzagStepsEvenlyAndSwingsAcrossItsBand)
{
    // Nine points make eight steps, and the width of 0.5 divided by eight gives the 0.0625
    // expected below.
    const QList<double> points = sketch::zigzag({0.2, 0.31}, {0.7, 0.32}, 9, span(0.2, 0.7, 0.3, 0.4), 3);
    ASSERT_EQ(points.size(), 18);
    // Starts at the second point because each step is measured from the point before it.
    for (int i = 1; i < 9; ++i) {
        EXPECT_NEAR(points[2 * i] - points[2 * i - 2], 0.0625, 0.0001);
        // Starting near the top, even points stay in the upper part and odd points in the lower.
        EXPECT_EQ(points[2 * i + 1] < 0.35, i % 2 == 0) << i;
    }
}

TEST(MarkSketch, RoundStrokesPassTheirPointsAndStayInTheNote)
{
    // The arch spans x 0.2 to 0.8 at height 0.8, which is 0.3 either side of 0.5. Its top lies 0.4
    // higher, at 0.8 - 0.4 = 0.4, the point it must pass.
    const sketch::Ellipse arch {{0.5, 0.8}, {0.3, 0.4}, {0.2, 0.8}, {0.8, 0.8}, false, QPointF(0.5, 0.4)};
    const QList<double> points = sketch::ellipse(arch, 9, QRectF(), 0.05, 4);
    ASSERT_EQ(points.size(), 18);
    // Positions 8 and 9 hold the fifth of nine points, the middle of the arch.
    EXPECT_EQ(QPointF(points[8], points[9]), QPointF(0.5, 0.4));

    // A loop round the whole note would bulge past its edges; it is held inside.
    const QList<double> loop
        = sketch::ellipse(sketch::loopIn(span(0, 1, 0, 1), {1, 0.5}, {0.98, 0.6}), 40, QRectF(), 0.2, 5);
    // One range serves x and y alike, so the flat list is tested number by number.
    EXPECT_TRUE(std::all_of(loop.cbegin(), loop.cend(), [](double v) { return v >= 0 && v <= 1; }));
}
