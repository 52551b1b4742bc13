/*
 * Sends mouse events to the board and checks how they select, reorder, move, open and edit items
 * in the store. A press and release in place is a click; a press with larger moves shows draft
 * rectangles in the store, and the release turns these into new positions with one undo step.
 * Events use view points while items use canvas units, so zoom matters to the expected numbers.
 */
#include "board_test_support.h"

#include "platform/undo_manager.h"

using namespace BoardTest;
using CanvasTest::frame;
using CanvasTest::idsOf;
using CanvasTest::note;
using CanvasTest::picture;

namespace {

class ItemGesturesTest : public BoardFixture
{
protected:
    ItemGesturesTest() { store.setUndoManager(&undo); }

    void click(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        send(board(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        send(board(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
        settle();
    }
    // Follows Qt's order for a double click: press, release, then a double-click event in place of
    // the second press, then release. The item therefore handles a plain click first.
    void doubleClick(QPointF at)
    {
        click(at);
        send(board(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        send(board(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        settle();
    }

    UndoManager undo;
};

} // namespace

TEST_F(ItemGesturesTest, AClickSelectsTheGroupAndBringsItForwardWithoutAStep)
{
    CanvasItem back = picture(100, 100, 200, 200);
    CanvasItem partner = note(600, 100);
    back.group = partner.group = QUuid::createUuid();
    // Covers 150 to 450 both ways, so the press at (120, 120) misses it and lands on the picture,
    // which starts at 100.
    const CanvasItem front = note(150, 150, 300, 300);
    const CanvasItem box = frame(0, 0, 900, 600);
    store.setItems({box, back, front, partner});
    settle();
    const int changes = store.changeCount();
    send(board(), QEvent::MouseButtonPress, QPointF(120, 120), Qt::LeftButton, Qt::LeftButton);
    send(board(), QEvent::MouseMove, QPointF(121, 120), Qt::NoButton, Qt::LeftButton); // a 1-pt wiggle
    send(board(), QEvent::MouseButtonRelease, QPointF(121, 120), Qt::LeftButton, Qt::NoButton);
    settle();
    EXPECT_EQ(store.selectedIDs(), (QSet<QUuid> {back.id, partner.id}));
    // Both group members rise above the front note, and the one clicked ends on top of its
    // partner. The frame stays at the bottom.
    EXPECT_EQ(idsOf(store.items()), (QList<QUuid> {box.id, front.id, partner.id, back.id}));
    EXPECT_FALSE(undo.canUndo());
    // The new order counts as a change to the store even though it leaves nothing to undo.
    EXPECT_GT(store.changeCount(), changes);

    // Ctrl toggles without reordering; a frame keeps its place when clicked.
    click(QPointF(400, 400), Qt::ControlModifier);
    EXPECT_TRUE(store.selectedIDs().contains(front.id));
    EXPECT_EQ(idsOf(store.items()).indexOf(front.id), 1);
    click(QPointF(400, 400), Qt::ShiftModifier);
    EXPECT_FALSE(store.selectedIDs().contains(front.id));
    click(QPointF(850, 20));
    EXPECT_EQ(store.selectedIDs(), QSet<QUuid> {box.id});
    EXPECT_EQ(idsOf(store.items()).first(), box.id);
}

TEST_F(ItemGesturesTest, ADragAtZoomTwoMovesTheClosureByHalfAsOneMove)
{
    CanvasItem pic = picture(100, 100, 100, 100);
    const CanvasItem box = frame(300, 0, 300, 300);
    const CanvasItem inside = note(350, 50);
    const CanvasItem alone = note(100, 250);
    store.setItems({box, pic, inside, alone});
    viewport.zoom(2, QPointF(0, 0));
    settle();
    store.setSelectedIDs({pic.id, box.id});
    settle();
    // View (300, 300) is canvas (150, 150) at zoom 2, inside the picture. The pointer travels 100
    // points, so items move 50 units: the picture from x 100 to 150, and the note from 350 to 400.
    send(board(), QEvent::MouseButtonPress, QPointF(300, 300), Qt::LeftButton, Qt::LeftButton);
    send(board(), QEvent::MouseMove, QPointF(350, 300), Qt::NoButton, Qt::LeftButton);
    send(board(), QEvent::MouseMove, QPointF(400, 300), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(store.drafts().value(pic.id), QRectF(150, 100, 100, 100));
    EXPECT_EQ(store.drafts().value(inside.id), QRectF(400, 50, 100, 80));
    EXPECT_FALSE(store.drafts().contains(alone.id));
    settle();
    // Two selected items and the note that lies in the frame; the lone note is neither selected
    // nor inside it.
    EXPECT_EQ(board()->state().drafts.size(), 3);
    send(board(), QEvent::MouseButtonRelease, QPointF(400, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(store.drafts().isEmpty());
    EXPECT_EQ(store.items()[1].x, 150);
    EXPECT_EQ(store.items()[0].x, 350);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move"));
    undo.undo();
    EXPECT_EQ(store.items()[1].x, 100);
    // The drag moved items, so the board itself must not have been panned by it.
    EXPECT_EQ(viewport.pan(), QSizeF(0, 0));
}

TEST_F(ItemGesturesTest, TheMovingSetIsFoundAgainWhenItemsOrIdsChange)
{
    CanvasItem a = note(0, 0);
    CanvasItem b = note(200, 0);
    CanvasItem c = note(400, 0);
    a.group = b.group = QUuid::createUuid();
    store.setItems({a, b, c});
    ItemGestures::MovingSet moving;
    const QPointF offset(10, 5);
    // Only a is asked for; b comes along because it shares the group.
    EXPECT_EQ(moving.drafts(store, {a.id}, offset),
        (QHash<QUuid, QRectF> {{a.id, a.rect().translated(offset)}, {b.id, b.rect().translated(offset)}}));
    // Another item joins the group while the set is kept (an undo in the middle of a drag).
    c.group = a.group;
    store.setItems({a, b, c});
    // The ids are the same as before, so only the changed items can tell the kept set that it is
    // out of date.
    EXPECT_EQ(moving.drafts(store, {a.id}, offset).keys().size(), 3);
    c.group.reset();
    store.setItems({a, b, c});
    EXPECT_EQ(
        moving.drafts(store, {c.id}, offset), (QHash<QUuid, QRectF> {{c.id, c.rect().translated(offset)}}));
}

TEST_F(ItemGesturesTest, DoubleClicksByKind)
{
    const CanvasItem pic = picture(50, 50, 200, 100);
    CanvasItem link = note(300, 50, 300, 96);
    link.kind = QStringLiteral("link");
    link.text.reset();
    link.url = QStringLiteral("https://example.org/page");
    CanvasItem hostless = link;
    hostless.id = QUuid::createUuid();
    hostless.y = 200;
    hostless.url = QStringLiteral("ftp://example.org");
    CanvasItem member = note(50, 300);
    CanvasItem other = note(600, 300);
    member.group = other.group = QUuid::createUuid();
    store.setItems({pic, link, hostless, member, other});
    settle();

    doubleClick(QPointF(400, 90));
    EXPECT_EQ(fake.fakeWorkspace.openedUrls, QList<QUrl> {QUrl(QStringLiteral("https://example.org/page"))});
    doubleClick(QPointF(400, 240));
    // Still the one address from before: a link with an ftp address opens nothing.
    EXPECT_EQ(fake.fakeWorkspace.openedUrls.size(), 1);

    doubleClick(QPointF(80, 330));
    // The first click alone would select the whole group; the double click narrows the selection
    // to the member it edits.
    EXPECT_EQ(store.selectedIDs(), QSet<QUuid> {member.id});
    EXPECT_EQ(store.editingID(), member.id);

    // Comes last because zooming to the picture changes the view, and with it where the other
    // items lie.
    doubleClick(QPointF(100, 100));
    EXPECT_EQ(viewport.zoomedImage(), pic.id);
}

TEST_F(ItemGesturesTest, ATextBoxEditsOnItsSecondClick)
{
    CanvasItem box = note(100, 100, 260, 44);
    // A note without a colour and with a clear fill is treated as a text box.
    box.color.reset();
    box.fill = QStringLiteral("clear");
    store.setItems({box});
    settle();
    click(QPointF(120, 120));
    EXPECT_EQ(store.selectedIDs(), QSet<QUuid> {box.id});
    EXPECT_FALSE(store.editingID());
    // A second plain click, with no double-click event, is enough once the box is selected.
    click(QPointF(120, 120));
    EXPECT_EQ(store.editingID(), box.id);
    // While edited, a drag inside it moves nothing.
    drag(board(), {QPointF(120, 120), QPointF(200, 200)});
    EXPECT_EQ(store.items()[0].x, 100);
}
