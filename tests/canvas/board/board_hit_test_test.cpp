/*
 * Checks which part of a board a point lands on. The first test piles every layer over one region
 * and walks a point rightwards, so that each step leaves the topmost layer and must find the next
 * one. The other two ask for the hit shapes themselves, first from the bare shape types and then
 * through CanvasItemView::hitArea, and probe points just inside and outside their borders.
 */
#include "canvas/board/board_hit_test.h"

#include "canvas/items/canvas_item_view.h"
#include "canvas/items/hit_shapes.h"
#include "canvas/model/canvas_store_support.h"

#include <gtest/gtest.h>

namespace {

QPainterPath box(double x, double y, double w, double h)
{
    QPainterPath path;
    path.addRect(x, y, w, h);
    return path;
}

// A probe that takes hits in one square.
BoardHitScene::Probe standIn(HitTarget::Layer layer, const QRectF &area)
{
    return [layer, area](QPointF p) -> std::optional<HitTarget> {
        if (area.contains(p))
            return HitTarget {layer, std::nullopt, 1};
        // An empty result means a miss, which lets hitTest go on to the layers beneath.
        return std::nullopt;
    };
}

} // namespace

TEST(BoardHitTestTest, OnePointPerLayerInPrecedence)
{
    using Layer = HitTarget::Layer;
    const QUuid frame = QUuid::createUuid();
    const QUuid lower = QUuid::createUuid();
    const QUuid upper = QUuid::createUuid();
    const QUuid sketch = QUuid::createUuid();
    BoardHitScene scene;
    // Everything stacks over the region x < 100; each layer also reaches a band of its own.
    scene.frames = {{frame, box(0, 0, 800, 100)}};
    // Both items cover x = 550, where the later one, upper, must win; at 650 only lower is left.
    scene.items = {{lower, box(0, 0, 700, 100)}, {upper, box(0, 0, 600, 100)}};
    scene.ink = {{sketch, box(0, 0, 500, 100)}};
    scene.arrows = standIn(Layer::Arrow, QRectF(0, 0, 750, 100));
    scene.selectionOverlay = standIn(Layer::SelectionOverlay, QRectF(0, 0, 400, 100));
    scene.cropOverlay = standIn(Layer::CropOverlay, QRectF(0, 0, 300, 100));
    scene.actionBar = standIn(Layer::ActionBar, QRectF(0, 0, 200, 100));
    scene.overlays = standIn(Layer::Overlay, QRectF(0, 0, 100, 100));
    struct Case
    {
        double x;
        HitTarget expected;
    };
    const QList<Case> cases {
        {50, {Layer::Overlay, std::nullopt, 1}},
        {150, {Layer::ActionBar, std::nullopt, 1}},
        {250, {Layer::CropOverlay, std::nullopt, 1}},
        {350, {Layer::SelectionOverlay, std::nullopt, 1}},
        {450, {Layer::Ink, sketch, 0}},
        {550, {Layer::Item, upper, 0}},
        {650, {Layer::Item, lower, 0}},
        {725, {Layer::Arrow, std::nullopt, 1}},
        {775, {Layer::Frame, frame, 0}},
        {900, {Layer::Board, std::nullopt, 0}},
    };
    // All probes share y = 50, inside every band, so x alone decides. At 725 the items have ended
    // at 700 and the arrows reach 750; at 900 even the frame is behind, which leaves the bare
    // board.
    for (const Case &c : cases)
        EXPECT_EQ(hitTest(scene, QPointF(c.x, 50)), c.expected) << c.x;
}

TEST(BoardHitTestTest, FrameBandAndEdgesOnlyAndPenRowStrip)
{
    const QPainterPath frame = FrameHitShape {34}.path(QRectF(0, 0, 400, 300));
    EXPECT_TRUE(frame.contains(QPointF(200, 20)));
    EXPECT_TRUE(frame.contains(QPointF(4, 150)));
    EXPECT_TRUE(frame.contains(QPointF(396, 150)));
    EXPECT_TRUE(frame.contains(QPointF(200, 296)));
    EXPECT_FALSE(frame.contains(QPointF(200, 150)));
    // The number given to the shape sets how deep its top band is: with 68, a point 60 down hits
    // and one 80 down falls through to the frame's contents.
    EXPECT_FALSE(FrameHitShape {68}.path(QRectF(0, 0, 400, 300)).contains(QPointF(200, 80)));
    EXPECT_TRUE(FrameHitShape {68}.path(QRectF(0, 0, 400, 300)).contains(QPointF(200, 60)));

    const QRectF note(0, 0, 240, 180);
    const QPainterPath below = PenRowHitShape {42, 360, false}.path(note);
    // The strip is 360 wide and so reaches past the note's 240, but only beneath it: the same x
    // beside the note misses.
    EXPECT_TRUE(below.contains(QPointF(350, 200)));
    EXPECT_FALSE(below.contains(QPointF(361, 200)));
    EXPECT_FALSE(below.contains(QPointF(-1, 200)));
    EXPECT_FALSE(below.contains(QPointF(350, 100)));
    const QPainterPath narrow = PenRowHitShape {42, 100, true}.path(note);
    // A row of 100 is narrower than the note, yet x = 230 hits: the strip is never narrower than
    // the note's 240.
    EXPECT_TRUE(narrow.contains(QPointF(230, -20)));
    EXPECT_FALSE(narrow.contains(QPointF(245, -20)));
    EXPECT_FALSE(narrow.contains(QPointF(230, 200)));
}

TEST(BoardHitTestTest, ItemHitAreasByKind)
{
    CanvasItem sketch;
    sketch.id = QUuid::createUuid();
    sketch.kind = QStringLiteral("ink");
    // Points are x, y pairs as fractions of the item's rectangle, so in 200 x 100 this is a level
    // line at y = 50. A hit 6.5 away counts and one 8 away does not.
    sketch.strokes = QList<QList<double>> {{0, 0.5, 1, 0.5}};
    const QRectF shown(0, 0, 200, 100);
    const QPainterPath ink = CanvasItemView::hitArea(sketch, shown, 1, false, 600);
    EXPECT_TRUE(ink.contains(QPointF(100, 56.5)));
    EXPECT_FALSE(ink.contains(QPointF(100, 58)));
    EXPECT_FALSE(ink.contains(QPointF(100, 20)));

    CanvasItem note = CanvasTest::note(0, 0);
    // A note whose bottom lies within 114 pt of the board's bottom gets its pen row above.
    EXPECT_TRUE(
        CanvasItemView::hitArea(note, QRectF(0, 400, 240, 100), 1, true, 600).contains(QPointF(300, 380)));
    // This bottom edge at 200 leaves 400 free, so the row goes below; with the flag off there is
    // no row at all.
    EXPECT_TRUE(
        CanvasItemView::hitArea(note, QRectF(0, 100, 240, 100), 1, true, 600).contains(QPointF(300, 220)));
    EXPECT_FALSE(
        CanvasItemView::hitArea(note, QRectF(0, 100, 240, 100), 1, false, 600).contains(QPointF(300, 220)));
}
