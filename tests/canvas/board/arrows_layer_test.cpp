/*
 * Checks the layer that works out where arrows start and end, how they are painted and clicked,
 * and how they behave on a real board. The layer tests build a BoardState by hand and ask
 * ArrowsLayer for its arrows in a given view. Where a layer is kept across changes, follow() must
 * get the new state before the layer is asked again. The last test goes through mouse and
 * context-menu events to the store and its undo names.
 */
#include "board_test_support.h"

#include "canvas/board/arrows_layer.h"
#include "platform/undo_manager.h"

#include <QImage>
#include <QMenu>
#include <QPainter>

using namespace BoardTest;
using CanvasTest::note;

namespace {

struct Pair
{
    // The notes have the same height, so the arrow runs level at y = 25, over the free stretch
    // from x = 100 to x = 300.
    CanvasItem a = note(0, 0, 100, 50);
    CanvasItem b = note(300, 0, 100, 50);
    CanvasItem arrow = CanvasTest::arrow(a, b);
};

BoardState stateOf(const QList<CanvasItem> &items)
{
    BoardState state;
    state.items = items;
    return state;
}

} // namespace

TEST(ArrowsLayerTest, EndsKeepASixPointGapAtEveryZoom)
{
    const Pair pair;
    for (const double zoom : {1.0, 2.0}) {
        const ViewState view {zoom, QSizeF(10, 20)};
        const QList<ArrowsLayer::Arrow> arrows
            = ArrowsLayer(stateOf({pair.a, pair.b, pair.arrow})).arrows(view);
        ASSERT_EQ(arrows.size(), 1);
        const QPointF a = view.toView(pair.a.rect().center());
        const QPointF b = view.toView(pair.b.rect().center());
        // Half the note's width grows with the zoom but the gap does not: at zoom 2 the arrow
        // starts 50 * 2 + 6 = 106 to the right of the centre on screen.
        EXPECT_EQ(arrows[0].from, a + QPointF(50 * zoom + 6, 0));
        EXPECT_EQ(arrows[0].to, b - QPointF(50 * zoom + 6, 0));
        EXPECT_TRUE(arrows[0].head);
    }
    // Overlapping items: the end is the other centre itself.
    CanvasItem close = note(20, 0, 100, 50);
    CanvasItem arrow = CanvasTest::arrow(pair.a, close);
    const auto overlapping = ArrowsLayer(stateOf({pair.a, close, arrow})).arrows(ViewState {});
    // The centres, (50, 25) and (70, 25), each lie inside the other item, so there is no free edge
    // to stop at.
    EXPECT_EQ(overlapping[0].from, close.rect().center());
}

TEST(ArrowsLayerTest, DanglingArrowsDrawNothingAndDraftsMoveTheEnds)
{
    Pair pair;
    // The arrow's target is a fresh note that is not put into the state, so one end has no item.
    CanvasItem dangling = CanvasTest::arrow(pair.a, note(0, 0));
    BoardState state = stateOf({pair.a, pair.b, pair.arrow, dangling});
    // The draft puts b's centre at y = 225 while the stored item stays at 25, so an end below 100
    // shows that the draft was used.
    state.drafts = {{pair.b.id, QRectF(300, 200, 100, 50)}};
    const auto arrows = ArrowsLayer(state).arrows(ViewState {});
    ASSERT_EQ(arrows.size(), 1);
    EXPECT_EQ(arrows[0].id, pair.arrow.id);
    EXPECT_GT(arrows[0].to.y(), 100);
}

TEST(ArrowsLayerTest, FollowingKeepsItsIndexOnlyWhileTheItemsStayTheSame)
{
    Pair pair;
    BoardState state = stateOf({pair.a, pair.b, pair.arrow});
    ArrowsLayer layer(state);
    // A drag step changes the drafts only.
    state.drafts = {{pair.b.id, QRectF(300, 200, 100, 50)}};
    layer.follow(state);
    EXPECT_GT(layer.arrows(ViewState {})[0].to.y(), 100);
    // The drag's end stores the place and empties the drafts: a new list of items.
    pair.b.y = 400;
    // Stored at y = 400, b pulls the arrow's end to just above 400; an end kept from the old
    // draft, with its centre at 225, would fail the check for 300.
    state = stateOf({pair.a, pair.b, pair.arrow});
    layer.follow(state);
    EXPECT_GT(layer.arrows(ViewState {})[0].to.y(), 300);
    EXPECT_EQ(layer.screenRect(pair.b.id, ViewState {}), pair.b.rect());
    // Without b its arrow dangles, and the layer must forget both the arrow and b's rectangle.
    state = stateOf({pair.a, pair.arrow});
    layer.follow(state);
    EXPECT_TRUE(layer.arrows(ViewState {}).isEmpty());
    EXPECT_FALSE(layer.screenRect(pair.b.id, ViewState {}));
}

TEST(ArrowsLayerTest, AFollowingLayerListsWhatAFreshOneListsThroughADrag)
{
    // A chain of notes; b is dragged, so the arrows into and out of it move and the rest stay.
    const CanvasItem a = note(0, 0), b = note(200, 0), c = note(400, 0), d = note(400, 200);
    const CanvasItem ab = CanvasTest::arrow(a, b), bc = CanvasTest::arrow(b, c), cd = CanvasTest::arrow(c, d),
                     da = CanvasTest::arrow(d, a);
    const QList<CanvasItem> all {a, b, c, d, ab, bc, cd, da};
    BoardState state = stateOf(all);
    state.selectedIDs = {b.id};
    state.drafts = {{b.id, b.rect().translated(10, 40)}};
    // This one layer lives through all the changes, while a fresh layer is built for every
    // comparison.
    ArrowsLayer layer(state);

    QList<CanvasItem> withoutC = all;
    // Index 2 is c, which bc and cd are attached to. Removing it also moves the later items to
    // other indexes, which a kept index has to notice.
    withoutC.removeAt(2);
    QList<CanvasItem> movedA = all;
    movedA[0].x = -150;
    // The changes build on one another: each works on the state the ones before it left, so their
    // order matters.
    const std::vector<std::pair<const char *, std::function<void()>>> changes {
        {"drag step",
            [&] {
                state.drafts = {{b.id, b.rect().translated(30, 90)}};
            }},
        {"pan", [&] { state.view.pan = QSizeF(40, -25); }}, {"zoom", [&] { state.view.zoom = 1.5; }},
        {"still arrow selected", [&] { state.selectedIDs.insert(cd.id); }},
        {"another item joins the drag",
            [&] {
                // With d drafted beside b, each of the four arrows now has an end on a dragged
                // item.
                state.drafts = {{b.id, b.rect().translated(35, 95)}, {d.id, d.rect().translated(5, 55)}};
            }},
        {"step of both",
            [&] {
                state.drafts = {{b.id, b.rect().translated(45, 99)}, {d.id, d.rect().translated(15, 59)}};
            }},
        {"attached still item deleted", [&] { state.items = withoutC; }},
        {"step without it", [&] { state.drafts[b.id].translate(3, 3); }},
        {"deletion undone", [&] { state.items = all; }},
        {"step after the undo", [&] { state.drafts[b.id].translate(3, 3); }},
        {"still item moved elsewhere", [&] { state.items = movedA; }}, {"drag ended", [&] {
                                                                            state.drafts.clear();
                                                                            // Index 1 is b; its new place is stored in the same
                                                                            // step that clears the drafts.
                                                                            state.items[1].y = 99;
                                                                        }}};
    const auto same = [&](const char *after) {
        // The moving and still arrows are also compared on their own, so an arrow sorted into the
        // wrong group is caught even when the full list is right.
        for (const auto ends : {ArrowsLayer::Ends::Any, ArrowsLayer::Ends::Moving, ArrowsLayer::Ends::Still})
            EXPECT_TRUE(layer.arrows(state.view, ends) == ArrowsLayer(state).arrows(state.view, ends))
                << after << ", ends " << int(ends);
    };
    same("start");
    for (const auto &[name, change] : changes) {
        change();
        layer.follow(state);
        same(name);
    }
}

TEST(ArrowsLayerTest, AClippedPaintShowsEveryArrowThatReachesTheClip)
{
    const QRect clip(50, 50, 100, 100);
    const auto arrow = [](QPointF from, QPointF to, bool head) {
        return ArrowsLayer::Arrow {QUuid::createUuid(), from, to, head, false};
    };
    const QList<ArrowsLayer::Arrow> arrows {
        arrow({0, 100}, {49.5, 100}, false), // only its round cap crosses the left edge
        arrow({100, 0}, {100, 40}, true), // a shaft ending above, its head short of the clip
        arrow({155, 60}, {155, 140}, true), // beside the right edge, the barbs reaching in
        arrow({70, 70}, {130, 130}, true), // inside
        arrow({0, 0}, {20, 20}, true), // far away
    };
    // Paints the same arrows with or without a clip and compares only the clipped area. An arrow
    // left out although it reaches that area makes the pictures differ.
    const auto painted = [&](bool clipped) {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        if (clipped)
            painter.setClipRect(clip);
        ArrowsLayer::paint(painter, arrows, Qt::white);
        painter.end();
        return image.copy(clip);
    };
    EXPECT_EQ(painted(true), painted(false));
}

TEST(ArrowsLayerTest, APlainLineStillTakesHitsOverItsBarbs)
{
    const ArrowsLayer::Arrow plain {QUuid::createUuid(), QPointF(0, 0), QPointF(100, 0), false, false};
    const QPainterPath band = ArrowsLayer::hitBand(plain);
    EXPECT_TRUE(band.contains(QPointF(50, 6)));
    EXPECT_FALSE(band.contains(QPointF(50, 8)));
    EXPECT_TRUE(band.contains(QPointF(92, 5))); // on a barb
    // The second title offers the look the arrow does not have: a plain line can become an arrow,
    // and the other way round.
    EXPECT_EQ(ArrowsLayer::menuTitles(true), (QStringList {"Reverse", "Show as Arrow", "Delete"}));
    EXPECT_EQ(ArrowsLayer::menuTitles(false), (QStringList {"Reverse", "Show as Line", "Delete"}));
}

class ArrowsOnTheBoardTest : public BoardFixture
{
};

TEST_F(ArrowsOnTheBoardTest, ABandClickSelectsOnlyTheArrowAndItsMenuActs)
{
    UndoManager undo;
    store.setUndoManager(&undo);
    Pair pair;
    store.setItems({pair.a, pair.b, pair.arrow});
    settle();
    // With a single point this is a click. It lies halfway between the notes, at the height of the
    // arrow.
    drag(board(), {QPointF(200, 25)}); // on the band between the notes
    settle();
    EXPECT_EQ(store.selectedIDs(), QSet<QUuid> {pair.arrow.id});
    // This is 35 below the arrow's line and also below the notes, which end at y = 50.
    drag(board(), {QPointF(200, 60)}); // beside the band: the empty board
    EXPECT_TRUE(store.selectedIDs().isEmpty());

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(200, 25), board()->mapToGlobal(QPoint(200, 25)));
    QApplication::sendEvent(board(), &event);
    QMenu *menu = board()->findChild<QMenu *>(QStringLiteral("arrowMenu"));
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList {"Reverse", "Show as Line", "-", "Delete"}));
    menu->actions()[0]->trigger();
    // The arrow was stored third, so it is at index 2; once reversed, it starts at b.
    EXPECT_EQ(store.items()[2].from, pair.b.id);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Reverse Arrow"));
    // The separator takes index 2, which makes Delete the action at index 3.
    menu->actions()[3]->trigger();
    EXPECT_EQ(store.items().size(), 2);
}
