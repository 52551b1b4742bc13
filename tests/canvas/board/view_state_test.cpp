/*
 * Pins the view arithmetic with worked numbers. A view is a zoom and a pan: a canvas point times
 * the zoom, plus the pan, gives its place on the board. The tests feed views, boards and
 * rectangles to the view functions and compare the results, often written as the sum that leads to
 * them, so margins and factors can be read off.
 */
#include "canvas/board/view_state.h"
#include "canvas/model/stroke_geometry.h"

#include <QList>
#include <gtest/gtest.h>
#include <limits>

namespace {

const QSizeF board(800, 600);
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Compares part by part, so a failure names the number that is off. A few units in the last place
// are tolerated, which lets callers write expected views as arithmetic.
void expectView(const ViewState &actual, const ViewState &expected)
{
    EXPECT_DOUBLE_EQ(actual.zoom, expected.zoom);
    EXPECT_DOUBLE_EQ(actual.pan.width(), expected.pan.width());
    EXPECT_DOUBLE_EQ(actual.pan.height(), expected.pan.height());
}

} // namespace

TEST(ViewState, MapsBetweenCanvasAndViewBothWays)
{
    const ViewState view {2.0, QSizeF(100, -50)};
    EXPECT_EQ(view.toView(QPointF(10, 20)), QPointF(120, -10));
    EXPECT_EQ(view.toCanvas(QPointF(120, -10)), QPointF(10, 20));
    // The size is scaled but not panned: 30 by 40 becomes 60 by 80.
    EXPECT_EQ(view.toView(QRectF(10, 20, 30, 40)), QRectF(120, -10, 60, 80));
}

TEST(ViewState, ZoomSnapsToTwoDecimalsAndToOneNearOne)
{
    // Rounding comes before the pull to 1: 0.965 becomes 0.97 and then 1, while 0.96 stays.
    const struct
    {
        double zoom, snapped;
    } cases[] = {
        {1.03, 1.0},
        {0.965, 1.0},
        {1.04, 1.04},
        {0.96, 0.96},
        {1.046, 1.05},
        {1.035, 1.0},
        {0.125, 0.13},
        {2.675, 2.68},
        {4.994, 4.99},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(snappedZoom(c.zoom), c.snapped) << c.zoom;
}

TEST(ViewState, ZoomAboutAnchorIsClampedAndKeepsTheAnchoredPointInPlace)
{
    const ViewState start {1.0, QSizeF(30, -40)};
    const QPointF anchor(250, 175);
    // This is (220, 215). With 8 cut to 5 the pan across must be 250 - 220 * 5 = -850; taken from
    // the uncut 8, it would move the point.
    const QPointF under = start.toCanvas(anchor);
    for (const auto &[wanted, expected] : {std::pair {8.0, 5.0}, {0.05, 0.2}, {1.25, 1.25}}) {
        const ViewState zoomed = zoomedAbout(start, wanted, anchor);
        EXPECT_DOUBLE_EQ(zoomed.zoom, expected);
        const QPointF stays = zoomed.toView(under);
        EXPECT_NEAR(stays.x(), anchor.x(), 1e-9);
        EXPECT_NEAR(stays.y(), anchor.y(), 1e-9);
    }
}

TEST(ViewState, VisibleRectIsTheBoardInCanvasUnits)
{
    // The board's corner maps back to (0 + 100) / 2 = 50 and (0 - 40) / 2 = -20.
    EXPECT_EQ(visibleRect({2.0, QSizeF(-100, 40)}, board), QRectF(50, -20, 400, 300));
    EXPECT_EQ(visibleRect({}, QSizeF(760, 520)), QRectF(0, 0, 760, 520));
}

TEST(ViewState, LoadedSettingsAreCleaned)
{
    // A missing pan part counts as 0, but one that is not finite or reaches ten million drops both
    // parts. A zoom that is not finite becomes 1, not an end of the range.
    const std::optional<double> none;
    const struct
    {
        std::optional<double> zoom, panX, panY;
        ViewState view;
    } cases[] = {
        {none, 120.0, none, {1.0, QSizeF(120, 0)}},
        {notANumber, none, none, {1.0, QSizeF(0, 0)}},
        {inf, 5.0, 6.0, {1.0, QSizeF(5, 6)}},
        {0.1, none, none, {0.2, QSizeF(0, 0)}},
        {-3.0, none, none, {0.2, QSizeF(0, 0)}},
        {9.0, none, none, {5.0, QSizeF(0, 0)}},
        // Tested against 1 before rounding, unlike snapping.
        {1.0399, none, none, {1.0, QSizeF(0, 0)}},
        {0.9601, none, none, {1.0, QSizeF(0, 0)}},
        {1.046, none, none, {1.05, QSizeF(0, 0)}},
        {1.5, 10'000'000.0, 3.0, {1.5, QSizeF(0, 0)}},
        {1.5, 9'999'999.0, -9'999'999.0, {1.5, QSizeF(9'999'999, -9'999'999)}},
        {1.5, 7.0, notANumber, {1.5, QSizeF(0, 0)}},
        {1.5, -inf, 7.0, {1.5, QSizeF(0, 0)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zoom.value_or(-1));
        expectView(loadedView(c.zoom, c.panX, c.panY), c.view);
    }
}

TEST(ViewState, RevealLeavesRectsInsideTheInsetBoardAlone)
{
    const ViewState view {2.0, QSizeF(-100, -100)};
    // On screen (20, 60) to (780, 540): exactly the inset board.
    EXPECT_FALSE(revealPan(view, board, QRectF(60, 80, 380, 240)));
    // One point too far left, then one too low.
    const auto left = revealPan(view, board, QRectF(59.5, 80, 380, 240));
    ASSERT_TRUE(left);
    // The rectangle's centre, (249.5, 200), goes to the middle of the board at the same zoom.
    EXPECT_EQ(*left, QSizeF(400 - 249.5 * 2, 300 - 200 * 2));
    EXPECT_TRUE(revealPan(view, board, QRectF(60, 80, 380, 240.5)));
    // A board smaller than its insets reveals every time.
    EXPECT_TRUE(revealPan(ViewState {}, QSizeF(30, 100), QRectF(0, 0, 1, 1)));
}

TEST(ViewState, FitCentresContentBelowTheTitleAreaNeverAboveOne)
{
    // A small note: the fit would enlarge it, but stops at 1.
    expectView(fittedView(QRectF(100, 100, 240, 180), board), {1.0, QSizeF(400 - 220, 240 + 60 - 190)});
    // Wide content: 2000 units in 800 points.
    const ViewState wide = fittedView(QRectF(0, 0, 2000, 100), board);
    EXPECT_DOUBLE_EQ(wide.zoom, 0.4 * 0.92);
    // Huge content stops at 0.2.
    EXPECT_DOUBLE_EQ(fittedView(QRectF(0, 0, 100000, 100), board).zoom, 0.2);
    // A low board keeps a band of 100 points.
    EXPECT_DOUBLE_EQ(fittedView(QRectF(0, 0, 100, 1000), QSizeF(800, 150)).zoom, 0.2);
    // The case before would end at 0.2 with a narrower band too; this one shows the 100, as 100 /
    // 200 * 0.92.
    EXPECT_DOUBLE_EQ(fittedView(QRectF(0, 0, 100, 200), QSizeF(800, 150)).zoom, 0.46);
}

TEST(ViewState, SlideIsFittedAndCentredInTheWholeBoard)
{
    // Both sides allow a factor of 2, times 0.9. Unlike the fit above, a slide may grow past 1.
    expectView(slideView(QRectF(0, 0, 400, 300), board), {1.8, QSizeF(400 - 200 * 1.8, 300 - 150 * 1.8)});
    EXPECT_DOUBLE_EQ(slideView(QRectF(0, 0, 10, 10), board).zoom, 5.0);
    EXPECT_DOUBLE_EQ(slideView(QRectF(0, 0, 40000, 10), board).zoom, 0.2);
}

TEST(ViewState, PictureIsFittedBetweenTheControlsOrFullHeightInFocusMode)
{
    const QRectF picture(0, 0, 2000, 1000);
    // The width decides: 800 / 2000 * 0.86 = 0.344. Focus mode takes 0.94 instead and centres at
    // 272, not 298.
    expectView(
        pictureView(picture, board, false), {0.344, QSizeF(400 - 1000 * 0.344, 246 + 52 - 500 * 0.344)});
    expectView(pictureView(picture, board, true), {0.376, QSizeF(400 - 1000 * 0.376, 272 - 500 * 0.376)});
    EXPECT_DOUBLE_EQ(pictureView(QRectF(0, 0, 10, 10), board, false).zoom, 5.0);
    // A flat picture is measured as 1 unit high rather than divided by zero.
    EXPECT_DOUBLE_EQ(pictureView(QRectF(0, 0, 400, 0), board, false).zoom, 2.0 * 0.86);
}

TEST(ViewState, UnionCountsEmptyRectangles)
{
    EXPECT_FALSE(unionOf(QList<QRectF> {}));
    // QRectF::united skips null rectangles and would lose the first point. Counted, it stretches
    // the union from (10, 10) to (60, 70).
    EXPECT_EQ(unionOf(QList<QRectF> {QRectF(10, 10, 0, 0), QRectF(50, 60, 10, 10)}), QRectF(10, 10, 50, 60));
    EXPECT_EQ(unionOf(QList<QRectF> {QRectF(5, 5, 0, 0)}), QRectF(5, 5, 0, 0));
}
