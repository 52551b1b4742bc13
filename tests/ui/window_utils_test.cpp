/*
 * Checks where windows go and which screen the pointer is on. The functions under test count y
 * upwards from the bottom of the primary screen, while QWidget::pos() counts downwards from its
 * top, so several expected values look upside down at first. The first tests pass plain values;
 * the later ones place real widgets on the screens listed in the fake platform.
 */
#include "ui/window_utils.h"

#include "history-panel/panel_test_support.h"
#include "platform/fake/fake_platform.h"

#include <QWidget>
#include <gtest/gtest.h>

using PanelTest::placeMouse;

TEST(WindowUtilsTest, MouseInRectCountsTheLeftAndTopEdgesOnly)
{
    const QRectF rect(0, 0, 100, 50);
    struct Case
    {
        QPointF point;
        bool inside;
    };
    // Here y grows upwards: 50 is the top edge and counts as inside, 0 is the bottom edge and does
    // not.
    for (const Case &c : {Case {{0, 25}, true}, Case {{100, 25}, false}, Case {{50, 50}, true},
             Case {{50, 0}, false}, Case {{99.5, 0.5}, true}})
        EXPECT_EQ(mouseInRect(c.point, rect), c.inside) << c.point.x() << "," << c.point.y();
}

TEST(WindowUtilsTest, ScreenUnderMouseFallsBackToTheMainThenTheFirst)
{
    const ScreenInfo a {QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 90)};
    const ScreenInfo b {QRectF(100, 0, 100, 100), QRectF(100, 0, 100, 100)};
    EXPECT_EQ(screenContaining({a, b}, {150, 50}, 0), b);
    // Stacked exactly at the edge, the pointer belongs to the screen whose top it is on.
    const ScreenInfo below {QRectF(0, -100, 100, 100), QRectF(0, -100, 100, 100)};
    EXPECT_EQ(screenContaining({a, below}, {50, 0}, 0), below);
    // The point lies on neither screen, so the last argument decides: index 1 picks b, while -1
    // names no screen and leaves the first.
    EXPECT_EQ(screenContaining({a, b}, {500, 50}, 1), b);
    EXPECT_EQ(screenContaining({a, b}, {500, 50}, -1), a);
    EXPECT_EQ(screenContaining({}, {0, 0}, -1), std::nullopt);
}

TEST(WindowUtilsTest, CentresRaisedBySixPercentOfTheVisibleHeight)
{
    FakePlatform fake;
    fake.fakeScreens.list = {{QRectF(0, 0, 1000, 800), QRectF(0, 0, 1000, 800)},
        {QRectF(1000, 0, 2000, 1000), QRectF(1000, 40, 2000, 960)}};
    placeMouse(fake, {1500, 500});
    QWidget window;
    window.resize(400, 300);
    // Across: 1000 + (2000 - 400) / 2 = 1800. Up: the visible middle 40 + 480, less half the
    // window's 150, gives 370, and 6 % of 960 adds 57.6, making 427.6.
    EXPECT_EQ(
        centeredOrigin(QRectF(1000, 40, 2000, 960), QSizeF(400, 300)), QPointF(1800, 40 + 480 - 150 + 57.6));
    centerOnMouseScreen(&window);
    // Windows sit on whole pixels.
    EXPECT_EQ(frameOrigin(&window).x(), 1800);
    EXPECT_NEAR(frameOrigin(&window).y(), 427.6, 0.5);
}

TEST(WindowUtilsTest, ScreenCoordinatesFlipAtThePrimaryScreen)
{
    FakePlatform fake;
    fake.fakeScreens.list = {{QRectF(0, 0, 1000, 800), QRectF(0, 0, 1000, 800)}};
    QWidget window;
    window.resize(200, 100);
    // Sets the lower left corner, so the top in Qt's coordinates is 800 - 0 - 100 = 700.
    setFrameOrigin(&window, QPointF(10, 0));
    // The bottom edge on the primary's bottom edge: the top-left corner 100 above it.
    EXPECT_EQ(window.pos(), QPoint(10, 700));
    EXPECT_EQ(frameOrigin(&window), QPointF(10, 0));
}

TEST(WindowUtilsTest, RoundCornersCutsTheWindowOnlyWithoutACompositor)
{
    FakePlatform fake;
    QWidget window;
    window.resize(200, 100);
    fake.fakeScreens.compositing = false;
    roundCorners(&window, 26);
    window.show();
    // The corner pixel falls outside the rounded shape, the middle stays inside.
    EXPECT_FALSE(window.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window.mask().contains(QPoint(100, 50)));
    fake.fakeScreens.compositing = true;
    // The new size makes the mask be worked out again, now with compositing on; an empty mask
    // means the window is not cut.
    window.resize(300, 100);
    EXPECT_TRUE(window.mask().isEmpty());
}
