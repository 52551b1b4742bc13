#include "board_test_support.h"
#include "paint_recorder.h"

#include "platform/platform.h"
#include "platform/undo_manager.h"

#include <QPixmap>

using namespace BoardTest;
using CanvasTest::arrow;
using CanvasTest::frame;
using CanvasTest::note;

namespace {

CanvasItem card(double x, double y, int n)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.text = QStringLiteral("Card %1").arg(n);
    if (n % 2)
        item.color = QStringLiteral("sky");
    item.x = x;
    item.y = y;
    item.width = 110;
    item.height = 90;
    return item;
}

// A second board on the same store and viewport that paints every drag step whole, beside the
// fixture's board, which paints over its backdrop.
class DragBackdropTest : public BoardFixture, public ::testing::WithParamInterface<double>
{
protected:
    DragBackdropTest()
    {
        other.resize(window.size());
        plain = new CanvasView(&store, &settings, &viewport, {}, {}, &other);
        plain->resize(other.size());
        other.show();
        plain->board()->setDragBackdrop(false);
        settle();
    }

    void settleBoth()
    {
        settle();
        plain->grab();
    }

    // What a board made now draws: nothing kept from the steps before.
    QImage freshBoard()
    {
        QWidget window;
        window.resize(other.size());
        CanvasView made(&store, &settings, &viewport, {}, {}, &window);
        made.resize(window.size());
        window.show();
        settle();
        return pixels(made.board());
    }

    QWidget other;
    CanvasView *plain = nullptr;
};

TEST_P(DragBackdropTest, ADragStepLooksTheSameOverTheBackdrop)
{
    viewport.setZoom(GetParam());
    // A frame beneath, cards joined by arrows and a note over the moving row: what moves passes
    // over and under what stays.
    QList<CanvasItem> items {frame(10, 10, 700, 420)};
    for (int i = 0; i < 12; ++i)
        items.append(card(30 + (i % 4) * 140, 30 + (i / 4) * 120, i));
    for (int i = 1; i < 12; ++i)
        items.append(arrow(items[i], items[i + 1]));
    const CanvasItem onTop = note(120, 80, 140, 100);
    items.append(onTop);
    store.setItems(items);
    // The top row moves.
    store.setSelectedIDs({items[1].id, items[2].id, items[3].id, items[4].id});
    settleBoth();
    const QImage before = pixels(view);

    const ViewState at = viewport.view();
    const QPointF grabbed = at.toView(items[2].rect().center());
    ASSERT_TRUE(board()->itemGestures().press(items[2].id, grabbed, {}));
    for (int step = 1; step <= 4; ++step) {
        board()->itemGestures().move(grabbed + QPointF(step * 13.5, step * 9.25));
        settleBoth();
        ASSERT_FALSE(store.drafts().isEmpty());
        const QImage overBackdrop = pixels(view);
        EXPECT_TRUE(board()->paintsOverBackdrop());
        EXPECT_FALSE(plain->board()->paintsOverBackdrop());
        EXPECT_TRUE(overBackdrop == pixels(plain)) << "step " << step << " at zoom " << GetParam()
                                                   << ", pixel ratio " << board()->devicePixelRatioF();
        EXPECT_FALSE(overBackdrop == before);
    }
    board()->itemGestures().release(grabbed + QPointF(54, 37));
    settleBoth();
    EXPECT_FALSE(board()->paintsOverBackdrop());
    EXPECT_TRUE(pixels(view) == pixels(plain));
}

TEST_P(DragBackdropTest, AnythingElseChangingMidDragPaintsTheBackdropAgain)
{
    viewport.setZoom(GetParam());
    QList<CanvasItem> items;
    for (int i = 0; i < 8; ++i)
        items.append(card(30 + (i % 4) * 140, 30 + (i / 4) * 120, i));
    store.setItems(items);
    store.setSelectedIDs({items[0].id});
    settleBoth();
    const QPointF grabbed = viewport.view().toView(items[0].rect().center());
    ASSERT_TRUE(board()->itemGestures().press(items[0].id, grabbed, {}));
    board()->itemGestures().move(grabbed + QPointF(20, 10));
    settleBoth();

    const std::vector<std::pair<const char *, std::function<void()>>> changes {
        {"pan", [&] { viewport.setPan(viewport.pan() + QSizeF(7, 3)); }},
        {"zoom", [&] { viewport.setZoom(viewport.zoom() * 1.25); }},
        {"still item edited",
            [&] {
                QList<CanvasItem> changed = store.items();
                changed[5].color = QStringLiteral("pink");
                store.setItems(changed);
            }},
        {"theme", [&] {
             store.meta.light = !store.meta.light.value_or(false);
             store.setItems(store.items());
         }}};
    for (const auto &[name, change] : changes) {
        change();
        board()->itemGestures().move(grabbed + QPointF(24, 12));
        settleBoth();
        EXPECT_TRUE(board()->paintsOverBackdrop()) << name;
        EXPECT_TRUE(pixels(view) == pixels(plain)) << name;
    }
}

TEST_P(DragBackdropTest, ArrowsKeepTheirEndsWhenWhatTheyJoinChangesMidDrag)
{
    UndoManager undo;
    store.setUndoManager(&undo);
    viewport.setZoom(GetParam());
    QList<CanvasItem> items;
    for (int i = 0; i < 6; ++i)
        items.append(card(30 + (i % 3) * 200, 30 + (i / 3) * 200, i));
    // Into and out of the dragged card, and two that stay.
    for (const auto &[from, to] : {std::pair(0, 1), std::pair(1, 4), std::pair(2, 5), std::pair(3, 4)})
        items.append(arrow(items[from], items[to]));
    store.setItems(items);
    store.setSelectedIDs({items[1].id});
    settleBoth();
    const QPointF grabbed = viewport.view().toView(items[1].rect().center());
    ASSERT_TRUE(board()->itemGestures().press(items[1].id, grabbed, {}));

    const auto fresh = [&] { return freshBoard(); };
    const std::vector<std::pair<const char *, std::function<void()>>> changes {{"drag step", [] {}},
        {"still end deleted", [&] { store.deleteItem(items[5].id); }}, {"step after the deletion", [] {}},
        {"deletion undone", [&] { undo.undo(); }}, {"step after the undo", [] {}},
        {"still arrow selected", [&] {
             store.setSelectedIDs({items[1].id, items[9].id});
         }}};
    QPointF at = grabbed;
    for (const auto &[name, change] : changes) {
        change();
        // Whole pixels, so that the moved renderings are what a fresh board draws there.
        at += QPointF(18, 12);
        board()->itemGestures().move(at);
        settleBoth();
        ASSERT_FALSE(store.drafts().isEmpty()) << name;
        EXPECT_TRUE(pixels(board()) == fresh()) << name;
    }
    board()->itemGestures().release(at);
}

TEST_P(DragBackdropTest, ABoardSettledWithAShortBudgetDragsOverItsBackdropFromTheFirstStep)
{
    viewport.setZoom(GetParam());
    // A column of cards just beyond the board's right edge, whose shadows and edges reach onto it,
    // and one to drag.
    // More of them than a frame's budget makes.
    const int beyond = 24;
    const double edge = board()->width() / GetParam();
    const double spacing = (board()->height() / GetParam() - 100) / beyond;
    QList<CanvasItem> items {card(30, 30, 0)};
    for (int i = 0; i < beyond; ++i)
        items.append(card(edge + 10, 10 + i * spacing, i + 1));
    store.setItems(items);
    store.setSelectedIDs({items[0].id});
    SteppingClock stepping;
    platform().clock = &stepping;
    fake.settle();
    ASSERT_GT(board()->pendingRenderings(), 0);
    for (int i = 0; i < 20 && board()->pendingRenderings() > 0; ++i) {
        fake.settle();
        board()->grab();
    }
    EXPECT_EQ(board()->pendingRenderings(), 0);

    const QPointF grabbed = viewport.view().toView(items[0].rect().center());
    ASSERT_TRUE(board()->itemGestures().press(items[0].id, grabbed, {}));
    for (int step = 1; step <= 3; ++step) {
        board()->itemGestures().move(grabbed + QPointF(step * 12, step * 8));
        fake.settle();
        board()->grab();
        EXPECT_TRUE(board()->paintsOverBackdrop()) << "step " << step;
    }
    board()->itemGestures().release(grabbed + QPointF(36, 24));
    platform().clock = &fake.fakeClock;
}

TEST_P(DragBackdropTest, TheOutlinesADragCarriesArePutDownAsFillingThemWouldBlend)
{
    plain->board()->setOutlinePictures(false);
    viewport.setZoom(GetParam());
    // Two rows of cards joined by arrows; the selected top row moves over the still one, its
    // outlines drawn over what stays.
    QList<CanvasItem> items;
    for (int i = 0; i < 8; ++i)
        items.append(card(30 + (i % 4) * 150, 30 + (i / 4) * 160, i));
    for (int i = 0; i < 3; ++i)
        items.append(arrow(items[i], items[i + 1]));
    items.append(arrow(items[1], items[5]));
    items.append(arrow(items[6], items[2]));
    store.setItems(items);
    store.setSelectedIDs({items[0].id, items[1].id, items[2].id, items[3].id});
    for (const bool light : {false, true}) {
        store.meta.light = light;
        store.setItems(store.items());
        settleBoth();
        const QImage before = pixels(view);
        const QPointF grabbed = viewport.view().toView(items[1].rect().center());
        ASSERT_TRUE(board()->itemGestures().press(items[1].id, grabbed, {}));
        for (int step = 1; step <= 4; ++step) {
            // Whole pixels, where the moved renderings are what a fresh board draws.
            board()->itemGestures().move(grabbed + QPointF(step * 17, step * 11));
            settleBoth();
            const QImage dragged = pixels(view);
            EXPECT_FALSE(dragged == before);
            EXPECT_LE(largestDifference(dragged, pixels(plain)), 2)
                << "step " << step << (light ? ", light" : ", dark") << ", zoom " << GetParam()
                << ", pixel ratio " << board()->devicePixelRatioF();
        }
        board()->itemGestures().release(grabbed + QPointF(68, 44));
        settleBoth();
        EXPECT_TRUE(pixels(view) == pixels(plain)) << (light ? "light" : "dark");
        EXPECT_TRUE(pixels(board()) == freshBoard()) << (light ? "light" : "dark");
    }
}

// On screen, a drag step repaints only where its drafts were and go, and the window then shows
// what the window beside it, painting each step whole, shows.
TEST_P(DragBackdropTest, ADragStepRepaintsOnlyWhereItsDraftsWereAndGo)
{
    viewport.setZoom(GetParam());
    QList<CanvasItem> items;
    for (int i = 0; i < 12; ++i)
        items.append(card(30 + (i % 4) * 140, 30 + (i / 4) * 120, i));
    items.append(arrow(items[0], items[5]));
    items.append(arrow(items[6], items[7]));
    store.setItems(items);
    store.setSelectedIDs({items[0].id, items[1].id});
    settleBoth();
    const auto shown = [](QWidget &shownWindow) {
        return shownWindow.screen()
            ->grabWindow(shownWindow.winId())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    const auto shownRectOf = [&](const CanvasItem &item) {
        return viewport.view().toView(store.drafts().value(item.id, item.rect()));
    };
    const QPointF grabbed = viewport.view().toView(items[0].rect().center());
    ASSERT_TRUE(board()->itemGestures().press(items[0].id, grabbed, {}));
    for (int step = 1; step <= 4; ++step) {
        const QRectF before = shownRectOf(items[0]) | shownRectOf(items[1]);
        PaintRecorder painted(board(), PaintRecorder::Children::Left);
        PaintRecorder paintedWhole(plain->board());
        QWidget *const pill = view->overlay(OverlaySlot::ToolsPill);
        ASSERT_TRUE(pill);
        const PaintRecorder pillPaints(pill);
        board()->itemGestures().move(grabbed + QPointF(step * 70, step * 45));
        fake.settle();
        ASSERT_TRUE(waitForPaint(painted) && waitForPaint(paintedWhole)) << "step " << step;
        const QRectF after = shownRectOf(items[0]) | shownRectOf(items[1]);
        const auto covered = [&](const QRect &r) { return (QRegion(r) - painted.painted).isEmpty(); };
        EXPECT_TRUE(covered((before | after).toAlignedRect())) << "step " << step;
        // The first step paints the board whole and makes its backdrop.
        EXPECT_EQ(covered(board()->rect()), step == 1) << "step " << step;
        // The pills over the board stay as they are, unless the drafts pass near them.
        const bool nearPill
            = (before | after).adjusted(-80, -80, 80, 80).intersects(QRectF(pill->geometry()));
        if (step > 1 && !nearPill) {
            EXPECT_EQ(pillPaints.paints, 0) << "step " << step;
        }
        // An antialiased arrow edge inside a smaller repaint can round a level apart at pixel
        // ratio 2; what a step failed to repaint would differ by far more.
        EXPECT_LE(largestDifference(shown(window), shown(other)), 1)
            << "step " << step << " at zoom " << GetParam() << ", pixel ratio "
            << board()->devicePixelRatioF();
    }
    board()->itemGestures().release(grabbed + QPointF(280, 180));
}

INSTANTIATE_TEST_SUITE_P(Zooms, DragBackdropTest, ::testing::Values(1.0, 2.0));

} // namespace
