/*
 * Covers the handles and the badge around a selected item, first as plain geometry and then
 * through mouse events on a board. resizedRect turns a handle's travel in the view into a board
 * rectangle, and hit maps a point to a part number. In the board test a drag shows its rectangle
 * as a draft in the store; the release writes it to the item as a named undo step. The order of
 * the steps matters there, as the badge drag starts from the rectangle that the resize left.
 */
#include "board_test_support.h"

#include "canvas/board/selection_overlay.h"
#include "platform/undo_manager.h"

#include <QDir>

using namespace BoardTest;
using CanvasTest::frame;
using CanvasTest::note;
using CanvasTest::picture;
using Handle = SelectionOverlay::Handle;

TEST(SelectionOverlayTest, ResizedRectangles)
{
    // Travel is divided by the zoom: 100 at zoom 2 widens the item by 50. When proportions are
    // kept, the side that changes by the greater share leads in these cases: 200 to 300 is a
    // factor of 1.5 against 1.1 for the height, so the result is 300 by 150. In "height leads" the
    // minimum lifts 20 to 30, a factor of 1.5 against 1.1 for the width.
    struct Case
    {
        const char *name;
        Handle handle;
        bool stretch;
        QPointF translation;
        QRectF stored;
        double zoom;
        QRectF expected;
    };
    const QList<Case> cases {
        {"corner keeps proportions", Handle::BottomRight, false, {100, 10}, {0, 0, 200, 100}, 1,
            {0, 0, 300, 150}},
        {"Shift stretches", Handle::BottomRight, true, {100, 10}, {0, 0, 200, 100}, 1, {0, 0, 300, 110}},
        {"zoom 2 halves", Handle::Right, false, {100, 0}, {10, 10, 200, 100}, 2, {10, 10, 250, 100}},
        {"top upwards", Handle::Top, false, {0, -40}, {0, 100, 200, 100}, 1, {0, 60, 200, 140}},
        {"minimum on the other side", Handle::Left, false, {0, 0}, {0, 0, 200, 20}, 1, {0, 0, 200, 30}},
        {"height leads", Handle::BottomRight, false, {10, 0}, {0, 0, 100, 20}, 1, {0, 0, 150, 30}},
        {"edge ignores Shift", Handle::Bottom, true, {0, 20}, {0, 0, 100, 50}, 1, {0, 0, 100, 70}},
    };
    for (const Case &c : cases) {
        const QRectF r = SelectionOverlay::resizedRect(c.handle, c.stretch, c.translation, c.stored, c.zoom);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9) << c.name;
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9) << c.name;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9) << c.name;
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9) << c.name;
    }
    // Proportions may go below the 30 minimum; the bottom-right corner stays.
    const QRectF small = SelectionOverlay::resizedRect(Handle::TopLeft, false, {250, 0}, {0, 0, 300, 40}, 1);
    EXPECT_NEAR(small.width(), 50, 1e-9);
    EXPECT_NEAR(small.height(), 50 / 7.5, 1e-9);
    EXPECT_EQ(small.bottomRight(), QPointF(300, 40));
    // A wide item's proportional height is kept to the store's least size with its corner fixed,
    // so that the draft is exactly what the move stores.
    const QRectF thin = SelectionOverlay::resizedRect(Handle::TopLeft, false, {2990, 0}, {0, 0, 3000, 60}, 1);
    // The item is 50 times as wide as high, so even a width of 30 would give a height of 0.6.
    EXPECT_EQ(thin.height(), 1);
    EXPECT_EQ(thin.bottomRight(), QPointF(3000, 60));
}

TEST(SelectionOverlayTest, OverlappingSquaresGoToTheLaterHandleAndTheBadgeWins)
{
    BoardState state;
    const CanvasItem small = note(100, 100, 40, 40);
    state.items = {small};
    // A handle's part number is its enum value plus one, which the first check below relies on.
    const SelectionOverlay overlay(small, state, ViewState {});
    // (105, 130) lies in the squares of bottomLeft (100, 140), bottom (120, 140) and left (100, 120).
    EXPECT_EQ(overlay.hit(QPointF(105, 130))->part, int(Handle::Left) + 1);
    EXPECT_EQ(overlay.hit(overlay.badgeRect().center())->part, SelectionOverlay::badgePart);
    EXPECT_FALSE(overlay.hit(QPointF(300, 300)));
}

class SelectionOnTheBoardTest : public BoardFixture
{
protected:
    SelectionOnTheBoardTest() { store.setUndoManager(&undo); }
    UndoManager undo;
};

TEST_F(SelectionOnTheBoardTest, HandleAndBadgeDrags)
{
    CanvasItem pic = picture(100, 100, 200, 100);
    CanvasItem mate = note(500, 100);
    pic.group = mate.group = QUuid::createUuid();
    store.setItems({pic, mate});
    store.select(pic.id);
    settle();
    ASSERT_EQ(board()->hitAt(QPointF(300, 200)).layer, HitTarget::Layer::SelectionOverlay);

    // Under 10 pt: nothing.
    drag(board(), {QPointF(300, 200), QPointF(305, 205)});
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(store.items()[0].rect(), pic.rect());

    // Shift pressed mid-drag stretches from then on.
    send(board(), QEvent::MouseButtonPress, QPointF(300, 200), Qt::LeftButton, Qt::LeftButton);
    send(board(), QEvent::MouseMove, QPointF(400, 210), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(store.drafts().value(pic.id), QRectF(100, 100, 300, 150));
    // The pointer stays where it was: only the modifier differs, and the draft goes from 150 high
    // to 110.
    send(board(), QEvent::MouseMove, QPointF(400, 210), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(store.drafts().value(pic.id), QRectF(100, 100, 300, 110));
    send(board(), QEvent::MouseButtonRelease, QPointF(400, 210), Qt::LeftButton, Qt::NoButton,
        Qt::ShiftModifier);
    EXPECT_EQ(store.items()[0].rect(), QRectF(100, 100, 300, 110));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Resize"));
    settle();

    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    view->grab().save(folder + QStringLiteral("/selection_overlay_dark.png"));

    // The badge moves the group.
    const QPointF badge(250, 210 + 28);
    // After the resize the item spans x 100 to 400 and ends at y 210, so the badge is hit at the
    // middle, 28 below the edge.
    EXPECT_EQ(board()->hitAt(badge).part, SelectionOverlay::badgePart);
    drag(board(), {badge, badge + QPointF(20, 0), badge + QPointF(40, 30)});
    EXPECT_EQ(store.items()[0].x, 140);
    EXPECT_EQ(store.items()[1].x, 540);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move"));
}
