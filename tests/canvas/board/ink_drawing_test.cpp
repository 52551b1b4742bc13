/*
 * Draws on the board through its draw overlay and draw bar, and checks the ink items that land in
 * the store. Choosing a tool on the viewport makes the view put up both overlays; mouse events
 * sent to the overlay become strokes in canvas units, and clicks on the bar change the viewport's
 * tool, colour and thickness. Overlays are looked up afresh after settle(), because they come and
 * go with the tool.
 */
#include "board_test_support.h"

#include "canvas/board/board_layers.h"
#include "canvas/board/draw_bar.h"
#include "canvas/board/draw_overlay.h"
#include "canvas/board/overlay_capsule.h"
#include "canvas/model/stroke_geometry.h"
#include "platform/undo_manager.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

using namespace BoardTest;

namespace {

class InkDrawingTest : public BoardFixture
{
protected:
    InkDrawingTest() { store.setUndoManager(&undo); }

    // Settles after the change so that overlay() and bar() find the widgets that belong to the new
    // tool.
    void choose(CanvasViewport::DrawTool tool)
    {
        viewport.setDrawTool(tool);
        settle();
    }
    QWidget *overlay() const { return view->overlay(OverlaySlot::DrawOverlay); }
    // The slot holds a host widget with the bar inside it. Null while the slot is empty, as it is
    // once drawing has stopped.
    DrawBar *bar() const
    {
        QWidget *host = view->overlay(OverlaySlot::DrawBar);
        return host ? host->findChild<DrawBar *>() : nullptr;
    }
    // The rectangle a control is drawn in, in the view's points.
    QRect drawnRect(const QWidget *control) const
    {
        return {control->mapTo(view, QPoint()), control->size()};
    }

    UndoManager undo;
};

} // namespace

TEST_F(InkDrawingTest, AStrokeAtZoomTwoIsStoredInCanvasUnits)
{
    viewport.zoom(2, QPointF(0, 0));
    // A view point is now twice the canvas point plus the pan. The stroke starts at ((300 - 100) /
    // 2, (240 - 40) / 2) = (100, 100) and ends at x = (500 - 100) / 2 = 200.
    viewport.setPan(QSizeF(100, 40));
    choose(CanvasViewport::DrawTool::Pen);
    ASSERT_TRUE(overlay() && bar());
    EXPECT_EQ(overlay()->geometry(), view->rect());
    // QRect::bottom() is the last row inside the rectangle, one less than its lower edge, hence
    // the + 1.
    EXPECT_EQ(drawnRect(bar()).bottom() + 1, view->height() - 64);
    drag(overlay(), {QPointF(300, 240), QPointF(400, 240), QPointF(500, 240)});
    ASSERT_EQ(store.items().size(), 1);
    const CanvasItem sketch = store.items().first();
    EXPECT_TRUE(sketch.isInk());
    EXPECT_EQ(sketch.stroke, 3.5);
    EXPECT_EQ(sketch.color, QStringLiteral("red"));
    const QPainterPath path = InkShape {*sketch.strokes}.path(sketch.rect());
    EXPECT_NEAR(path.elementAt(0).x, 100, 0.01);
    EXPECT_NEAR(path.elementAt(0).y, 100, 0.01);
    EXPECT_NEAR(path.currentPosition().x(), 200, 0.01);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Draw"));
    EXPECT_TRUE(bar()->button(QStringLiteral("Undo (Ctrl+Z)"))->isEnabled());
    EXPECT_FALSE(bar()->button(QStringLiteral("Redo (Ctrl+Shift+Z)"))->isEnabled());
}

TEST_F(InkDrawingTest, ZoomingMidStrokeKeepsItsStart)
{
    choose(CanvasViewport::DrawTool::Pen);
    send(overlay(), QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
    // The press was at canvas (100, 100) under zoom 1, and the release at view x 400 is canvas 200
    // under zoom 2. Each point must be converted when it arrives: converting all of them at the
    // end would put the start at 50.
    viewport.zoom(2, QPointF(0, 0)); // a wheel zoom while the button is down
    send(overlay(), QEvent::MouseMove, QPointF(400, 200), Qt::NoButton, Qt::LeftButton);
    send(overlay(), QEvent::MouseButtonRelease, QPointF(400, 200), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(store.items().size(), 1);
    const CanvasItem sketch = store.items().first();
    const QPainterPath path = InkShape {*sketch.strokes}.path(sketch.rect());
    EXPECT_NEAR(path.elementAt(0).x, 100, 0.01);
    EXPECT_NEAR(path.currentPosition().x(), 200, 0.01);
}

TEST_F(InkDrawingTest, AClickLeavesADotAndTheEraserReachesTenPoints)
{
    choose(CanvasViewport::DrawTool::Highlighter);
    // A single point gives a stroke with no length, which must still be stored.
    drag(overlay(), {QPointF(200, 200)});
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().first().highlighter, true);
    EXPECT_EQ(store.items().first().color, QStringLiteral("orange"));

    viewport.zoom(0.5, QPointF(0, 0));
    choose(CanvasViewport::DrawTool::Eraser);
    // The dot is at board (100, 100) now; 19 canvas units away misses at 9.5 points.
    drag(overlay(), {QPointF(100, 110.5)});
    EXPECT_EQ(store.items().size(), 1);
    // Now 9 points from the dot, or 18 canvas units at zoom 0.5, and it hits, while 10.5 points
    // did not. The reach is therefore counted in view points; ten canvas units would have missed
    // here.
    drag(overlay(), {QPointF(100, 109)});
    EXPECT_TRUE(store.items().isEmpty());
}

TEST_F(InkDrawingTest, TheBarsRules)
{
    choose(CanvasViewport::DrawTool::Eraser);
    // A thickness or a colour picked while the eraser is in use also switches back to the pen. The
    // eraser is chosen again before the colour so that each switch is seen by itself.
    bar()->button(QStringLiteral("Thick"))->click();
    EXPECT_EQ(viewport.thickness(), 2);
    EXPECT_EQ(viewport.drawTool(), CanvasViewport::DrawTool::Pen);
    choose(CanvasViewport::DrawTool::Eraser);
    bar()->button(QStringLiteral("Teal"))->click();
    EXPECT_EQ(viewport.penColor(), QStringLiteral("teal"));
    EXPECT_EQ(viewport.drawTool(), CanvasViewport::DrawTool::Pen);
    choose(CanvasViewport::DrawTool::Highlighter);
    bar()->button(QStringLiteral("Blue"))->click();
    EXPECT_EQ(viewport.highlighterColor(), QStringLiteral("blue"));
    // Pen and highlighter keep separate colours, so a swatch changes only the one in use.
    EXPECT_EQ(viewport.penColor(), QStringLiteral("teal"));
    bar()->button(QStringLiteral("Pen"))->click();
    EXPECT_EQ(viewport.drawTool(), CanvasViewport::DrawTool::Pen);
    EXPECT_EQ(bar()->findChildren<QAbstractButton *>().size(), 3 + 3 + 9 + 3);

    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    settle();
    bar()->grab().save(folder + QStringLiteral("/draw_bar_dark.png"));

    bar()->button(QStringLiteral("Stop drawing"))->click();
    settle();
    EXPECT_FALSE(viewport.drawTool());
    EXPECT_FALSE(view->overlay(OverlaySlot::DrawOverlay));
    EXPECT_FALSE(view->overlay(OverlaySlot::DrawBar));
}

TEST_F(InkDrawingTest, TheBarFitsANarrowWindowAndShowsItsChoicesInTheLightLook)
{
    window.resize(520, 640);
    view->resize(window.size());
    store.setLight(true);
    choose(CanvasViewport::DrawTool::Pen);
    ASSERT_TRUE(bar());
    const double scale = narrowBarScale(520, bar()->naturalWidth());
    // Asserted first, since at scale 1 the checks of shrunken drawing below would prove nothing.
    ASSERT_LT(scale, 1) << bar()->naturalWidth();
    EXPECT_EQ(bar()->scale(), scale);
    const auto *capsule = qobject_cast<OverlayCapsule *>(view->overlay(OverlaySlot::DrawBar));
    ASSERT_TRUE(capsule) << "the bar casts the pills' shadow";
    EXPECT_EQ(drawnRect(bar()).bottom() + 1, view->height() - 64);
    const QRect inside = view->rect().marginsRemoved(QMargins(8, 0, 8, 0));
    EXPECT_TRUE(inside.contains(drawnRect(bar()))) << "the whole bar shows";
    const QList<QAbstractButton *> buttons = bar()->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        SCOPED_TRACE(button->accessibleName().toStdString());
        const QRect drawn = drawnRect(button);
        EXPECT_TRUE(inside.contains(drawn));
        // Looks the button up from the view by position. This fails if the bar is painted smaller
        // but its buttons keep their full-size places for the mouse.
        EXPECT_EQ(view->childAt(drawn.center()), button) << "hit where it is drawn";
    }
    EXPECT_EQ(bar()->button(QStringLiteral("Pen"))->width(), std::lround(28 * scale));

    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    settle();
    view->grab().save(folder + QStringLiteral("/draw_bar_narrow_light.png"));
    // The chosen thickness: a dot of the window's white on the black disc.
    QAbstractButton *medium = bar()->button(QStringLiteral("Medium"));
    const QImage thickness = medium->grab().toImage();
    EXPECT_GT(qGray(thickness.pixel(thickness.rect().center())), 200);
    // A fifth of the way in at mid height lies beside the central dot but still on the disc.
    EXPECT_LT(qGray(thickness.pixel(2 * thickness.width() / 10, thickness.height() / 2)), 60);
    // White controls keep an edge on the light bar: the darkest pixel across each one's side,
    // seen over the bar, is clearly darker than the white it encloses.
    const auto darkestAcross = [&](const QString &name, double sideInset) {
        const QRect drawn = drawnRect(bar()->button(name));
        const QImage seen = view->grab(drawn).toImage();
        const int y = seen.height() / 2;
        // The swatch inset is 2 * scale, below 2 here. At a scale of 0.8 it is 1.6, so side is 1
        // and columns 0 to 2 are searched; an inset of 0 searches columns 0 and 1. The spread
        // allows for an edge blurred over neighbouring pixels.
        const int side = int(std::floor(sideInset));
        int darkest = 255;
        for (int x = std::max(0, side - 1); x <= side + 1; ++x)
            darkest = std::min(darkest, qGray(seen.pixel(x, y)));
        return darkest;
    };
    const double swatchSide = (20 - 16) / 2.0 * scale;
    EXPECT_LT(darkestAcross(QStringLiteral("White"), swatchSide), 230) << "the white swatch's edge";
    EXPECT_LT(darkestAcross(QStringLiteral("Stop drawing"), 0), 230) << "the Done capsule's edge";

    // Pressed where they show.
    const auto press = [&](const QString &name) {
        // Clicks whatever widget the view finds at the spot, as a real pointer would, instead of
        // handing the event to the named button.
        QTest::mouseClick(view->childAt(drawnRect(bar()->button(name)).center()), Qt::LeftButton);
        settle();
    };
    press(QStringLiteral("Teal"));
    EXPECT_EQ(viewport.penColor(), QStringLiteral("teal"));
    press(QStringLiteral("Thick"));
    EXPECT_EQ(viewport.thickness(), 2);
    press(QStringLiteral("Stop drawing"));
    EXPECT_FALSE(viewport.drawTool());

    window.resize(1000, 640);
    view->resize(window.size());
    // Drawing was stopped above, which took the bar away, so a tool must be chosen again to bring
    // it back.
    choose(CanvasViewport::DrawTool::Pen);
    EXPECT_EQ(bar()->scale(), 1) << "a wide window draws it at its natural size";
}
