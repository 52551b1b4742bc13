#include "board_test_support.h"

#include "canvas/board/draw_bar.h"
#include "canvas/board/draw_overlay.h"
#include "canvas/model/stroke_geometry.h"
#include "platform/undo_manager.h"

#include <QAbstractButton>
#include <QDir>

using namespace BoardTest;

namespace {

class InkDrawingTest : public BoardFixture
{
protected:
    InkDrawingTest() { store.setUndoManager(&undo); }

    void choose(CanvasViewport::DrawTool tool)
    {
        viewport.setDrawTool(tool);
        settle();
    }
    QWidget *overlay() const { return view->overlay(OverlaySlot::DrawOverlay); }
    DrawBar *bar() const { return qobject_cast<DrawBar *>(view->overlay(OverlaySlot::DrawBar)); }

    UndoManager undo;
};

} // namespace

TEST_F(InkDrawingTest, AStrokeAtZoomTwoIsStoredInCanvasUnits)
{
    viewport.zoom(2, QPointF(0, 0));
    viewport.setPan(QSizeF(100, 40));
    choose(CanvasViewport::DrawTool::Pen);
    ASSERT_TRUE(overlay() && bar());
    EXPECT_EQ(overlay()->geometry(), view->rect());
    EXPECT_EQ(bar()->geometry().bottom() + 1, view->height() - 64);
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
    drag(overlay(), {QPointF(200, 200)});
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().first().highlighter, true);
    EXPECT_EQ(store.items().first().color, QStringLiteral("orange"));

    viewport.zoom(0.5, QPointF(0, 0));
    choose(CanvasViewport::DrawTool::Eraser);
    // The dot is at board (100, 100) now; 19 canvas units away misses at 9.5 points.
    drag(overlay(), {QPointF(100, 110.5)});
    EXPECT_EQ(store.items().size(), 1);
    drag(overlay(), {QPointF(100, 109)});
    EXPECT_TRUE(store.items().isEmpty());
}

TEST_F(InkDrawingTest, TheBarsRules)
{
    choose(CanvasViewport::DrawTool::Eraser);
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
