/*
 * Checks the edits that create or rearrange things on the canvas: ink and its eraser, frames,
 * arrows and tidying up. Each test sets up items, calls one store operation and compares the
 * resulting geometry, list order, selection and undo name with values worked out by hand. List
 * order matters throughout, because frames and arrows are inserted near the front and tests find
 * them by index. Where undo steps must stay apart, the test ends the event loop pass between
 * operations.
 */
#include "canvas_store_support.h"

using namespace CanvasTest;

namespace {

// Square by default, unlike note(), which keeps the sums for rows and gaps simple.
CanvasItem card(double x, double y, double w = 100, double h = 100)
{
    return note(x, y, w, h);
}

} // namespace

class CanvasStoreShapesTest : public StoreTest
{
protected:
    void SetUp() override { open(); }
    // The reference is good only until the item list next changes; a test that goes on editing has
    // to copy the item.
    const CanvasItem &last() const { return store->items().last(); }
};

TEST_F(CanvasStoreShapesTest, InkItemsFromStrokes)
{
    struct Case
    {
        QList<QPointF> points;
        bool highlighter;
        std::optional<double> width;
        QRectF rect;
        QList<double> stroke;
        const char *action;
    };
    // The bounds of the points grow by half the line width plus 1, and a side shorter than 8
    // becomes 8. Width 10 pads by 6, so a line from (0, 0) to (0, 40) gets the rect (-6, -6, 12,
    // 52). The stroke is stored as fractions of that rect, to four places: 6 / 52 is 0.1154. A
    // single point gains a second one 0.5 further right and down, and a middle point on a straight
    // line is left out.
    const Case cases[] = {
        {{{100, 50}}, false, std::nullopt, {97.5, 47.5, 8, 8}, {0.3125, 0.3125, 0.375, 0.375}, "Draw"},
        {{{0, 0}, {50, 0}, {100, 0}}, false, std::nullopt, {-2.5, -2.5, 105, 8},
            {0.0238, 0.3125, 0.9762, 0.3125}, "Draw"},
        {{{10, 10}}, true, std::nullopt, {1, 1, 18.5, 18.5}, {0.4865, 0.4865, 0.5135, 0.5135}, "Highlight"},
        {{{0, 0}, {0, 40}}, false, 10.0, {-6, -6, 12, 52}, {0.5, 0.1154, 0.5, 0.8846}, "Draw"},
    };
    for (const Case &c : cases) {
        store->addInk(c.points, c.highlighter, QStringLiteral("blue"), c.width);
        endPass();
        const CanvasItem &ink = last();
        SCOPED_TRACE(c.action);
        EXPECT_EQ(ink.rect(), c.rect);
        EXPECT_EQ(ink.strokes, QList<QList<double>> {c.stroke});
        EXPECT_EQ(ink.kind, QStringLiteral("ink"));
        EXPECT_EQ(ink.color, QStringLiteral("blue"));
        EXPECT_EQ(ink.highlighter, c.highlighter);
        // A width that was not given stays unset in the item, so the default is applied without
        // being stored.
        EXPECT_EQ(ink.stroke, c.width);
        EXPECT_EQ(undo.undoActionName(), QLatin1String(c.action));
        EXPECT_TRUE(ink.isValid());
    }
    const qsizetype count = store->items().size();
    // A stroke without points adds no item.
    store->addInk({}, false, QStringLiteral("ink"), std::nullopt);
    EXPECT_EQ(store->items().size(), count);
}

TEST_F(CanvasStoreShapesTest, EraserTakesWholeInkWithinRadiusAndArrowsToIt)
{
    store->addInk({{0, 0}, {100, 0}}, false, QStringLiteral("ink"), std::nullopt);
    const CanvasItem line = last();
    store->addInk({{0, 300}}, false, QStringLiteral("ink"), std::nullopt);
    const CanvasItem dot = last();
    const CanvasItem other = card(500, 500);
    QList<CanvasItem> items = store->items();
    items.append(other);
    items.append(arrow(other, line));
    items.append(arrow(dot, other));
    store->setItems(items);
    // Closes the drawing step, so that the erasing below is a step of its own and one undo brings
    // back just what it took.
    endPass();

    // Exactly the radius away, and between two far-apart points, erase nothing.
    store->eraseInk({0, 10}, 10);
    // The eraser looks at stored points, not at the line between them: (50, 0) lies on the line
    // but 50 away from both ends.
    store->eraseInk({50, 0}, 10);
    EXPECT_EQ(store->items().size(), 5);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Draw")) << "no step recorded";

    // About 2.2 from the end at (100, 0), so the line goes, and the arrow that ends at it goes
    // too. The dot, the card and the arrow between them stay.
    store->eraseInk({99, 2}, 10);
    EXPECT_EQ(idsOf(store->items()), (QList<QUuid> {dot.id, other.id, items[4].id}));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Erase"));
    undo.undo();
    EXPECT_EQ(store->items().size(), 5);
}

TEST_F(CanvasStoreShapesTest, FramesAroundSelectionOrInView)
{
    const CanvasItem item = card(100, 100, 200, 100);
    const CanvasItem other = card(600, 0);
    store->setItems({item, other, arrow(item, other)});
    const QRectF view(0, 0, 1000, 800);

    // With only an arrow selected there is nothing to put a frame around, so a 640 by 420 frame is
    // centred in the view: (1000 - 640) / 2 is 180 and (800 - 420) / 2 is 190.
    store->select(store->items()[2].id);
    store->addFrame(view);
    EXPECT_EQ(store->items()[0].rect(), QRectF(180, 190, 640, 420));

    store->select(item.id);
    store->addFrame(view);
    const CanvasItem &frame = store->items()[0];
    // The frame leaves 40 on each side of the card: 100 - 40 is 60, and 200 + 80 is 280. It sits
    // at index 0, before the items it encloses.
    EXPECT_EQ(frame.rect(), QRectF(60, 60, 280, 180));
    EXPECT_EQ(frame.kind, QStringLiteral("frame"));
    EXPECT_EQ(frame.text, QStringLiteral("Dorel"));
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid> {frame.id});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Add Dorel"));
}

TEST_F(CanvasStoreShapesTest, ArrowsConnectReverseAndToggle)
{
    const CanvasItem a = card(0, 0);
    const CanvasItem b = card(300, 200, 50, 50);
    const CanvasItem f = frame(-100, -100, 50, 50);
    store->setItems({f, a, b});

    // An arrow from an item to itself or to an unknown id is refused without a change.
    store->connectItems(a.id, a.id);
    store->connectItems(a.id, QUuid::createUuid());
    EXPECT_EQ(store->items().size(), 3);

    store->connectItems(a.id, b.id);
    store->connectItems(a.id, b.id);
    // A second arrow between the same two items is allowed, so 3 became 5. New arrows go in after
    // the frame and before the cards, hence index 1.
    ASSERT_EQ(store->items().size(), 5);
    const CanvasItem connected = store->items()[1];
    EXPECT_TRUE(connected.isArrow());
    EXPECT_EQ(connected.rect(), QRectF(0, 0, 350, 250));
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid> {connected.id});
    EXPECT_EQ(store->arrowBounds(connected), QRectF(0, 0, 350, 250));
    // One end of this arrow is not in the store, so it has no bounds.
    EXPECT_FALSE(store->arrowBounds(arrow(a, card(0, 0))));

    store->reverseArrow(connected.id);
    EXPECT_EQ(store->items()[1].from, b.id);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Reverse Arrow"));
    store->toggleLineStyle(connected.id);
    EXPECT_EQ(store->items()[1].plain, true);
    store->toggleLineStyle(connected.id);
    // Switching back clears the value instead of storing false.
    EXPECT_EQ(store->items()[1].plain, std::nullopt);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Line Style"));
}

TEST_F(CanvasStoreShapesTest, TidyUpPacksFreeItemsIntoRows)
{
    store->setItems({card(0, 0), card(300, 0), card(0, 300)});
    store->tidyUp();
    // The gap is 24, so a card of 100 is followed at 124. The row width is 1.6 * sqrt(30000),
    // about 277: two cards take 224, a third would need 348 and starts the next row. Items keep
    // their places in the list; only their positions change.
    const QList<QPointF> expected {{0, 0}, {124, 0}, {0, 124}};
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_EQ(QPointF(store->items()[i].x, store->items()[i].y), expected[i]) << i;
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Tidy Up"));
}

TEST_F(CanvasStoreShapesTest, TidyUpOrdersByExactYThenX)
{
    // The right item sits a fraction higher, so it goes first.
    store->setItems({card(0, 0.5), card(200, 0), card(0, 500)});
    store->tidyUp();
    // Had the two heights been treated as one row, x would decide and the card at 0 would go
    // first.
    EXPECT_EQ(store->items()[1].x, 0);
    EXPECT_EQ(store->items()[0].x, 124);
}

TEST_F(CanvasStoreShapesTest, TidyUpLaysOutEachFrameOnItsOwn)
{
    const CanvasItem outer = frame(0, 0, 400, 300);
    const CanvasItem inner = frame(200, 100, 200, 200);
    const CanvasItem inOuter = card(10, 10, 50, 50);
    const CanvasItem inInner = card(250, 150, 50, 50);
    const CanvasItem outside = card(900, 900);
    store->setItems({outer, inner, inOuter, inInner, outside});
    store->tidyUp();
    // A frame's content starts 24 from its left edge and 48 from its top. The card inside both
    // frames belongs to the inner one, so it goes to (200 + 24, 100 + 48). The frames themselves
    // stay put.
    EXPECT_EQ(QPointF(store->items()[2].x, store->items()[2].y), QPointF(24, 48));
    EXPECT_EQ(QPointF(store->items()[3].x, store->items()[3].y), QPointF(224, 148));
    EXPECT_EQ(QPointF(store->items()[4].x, store->items()[4].y), QPointF(900, 900));
    EXPECT_EQ(store->items()[0].rect(), outer.rect());
}

TEST_F(CanvasStoreShapesTest, TidyUpNeedsTwoMovableCandidates)
{
    const CanvasItem f = frame(0, 0, 400, 300);
    const CanvasItem inside = card(10, 10, 50, 50);
    store->setItems({f, inside, card(500, 500)});
    // The selection limits what may move, and a frame is not moved, which leaves one card. Without
    // the selection the outside card would count as well.
    store->setSelectedIDs({f.id, inside.id});
    store->tidyUp();
    EXPECT_EQ(store->items()[1].rect(), inside.rect());
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(CanvasStoreShapesTest, TidyUpStartsRowsWhenFull)
{
    // Row width max(1.6 * sqrt(34000), 400) = 400, the widest member.
    const CanvasItem wide = card(0, 0, 400, 10);
    // After the first card the wide one would need 100 + 24 + 400, more than the row's 400, so it
    // starts a row at 124. The next row is at 124 + 10 + 24 = 158.
    store->setItems({card(0, 0), card(10, 5), card(20, 10), wide});
    store->tidyUp();
    QList<QPointF> origins;
    for (const CanvasItem &item : store->items())
        origins.append({item.x, item.y});
    // Order by y then x, ties kept: the first card, the wide one on a row of its own, then
    // the two cards under it, the row height being the wide one's 10.
    EXPECT_EQ(origins, (QList<QPointF> {{0, 0}, {0, 158}, {124, 158}, {0, 124}}));
}
