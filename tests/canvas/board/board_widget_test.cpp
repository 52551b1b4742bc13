/*
 * Drives a board widget by changing the shared store and viewport or by sending it Qt events, then
 * checks what was rebuilt, painted, laid out, hit or saved. Store and viewport changes reach the
 * board in a later pass, so most tests call settle() between a change and the check that depends
 * on it. Rebuild counts add up until they are reset, which rebuildsAfter() does around a single
 * change. Time comes from fakes: tests advance a clock, step an animation driver or run queued
 * work by hand. Many expected positions follow one rule, view point = canvas point x zoom + pan.
 */
#include "board_test_support.h"
#include "paint_recorder.h"

#include "canvas/items/sharp_image.h"
#include "canvas/model/link_card_layout.h"
#include "platform/defaults.h"
#include "platform/reduce_motion.h"
#include "ui/bar_button.h"
#include "ui/hover_name.h"

#include <QAccessible>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointingDevice>

using namespace BoardTest;
using CanvasTest::note;
using CanvasTest::picture;

namespace {

class BoardWidgetTest : public BoardFixture
{
protected:
    // A grid of notes, all on the 1000 x 700 board at zoom 1.
    QList<CanvasItem> grid(int count)
    {
        // Twenty notes to a row, 45 points apart with 5 points between them. The last column ends
        // at 10 + 19 x 45 + 40 = 905, and the 121 notes of the largest grid need seven rows,
        // ending at 320. None is culled, so rebuild counts can equal item counts.
        QList<CanvasItem> items;
        for (int i = 0; i < count; ++i)
            items.append(note(10 + (i % 20) * 45, 10 + (i / 20) * 45, 40, 40));
        return items;
    }
    int rebuildsAfter(const std::function<void()> &change)
    {
        // The reset comes right before the change, so earlier work is not counted, and settle()
        // runs before the count is read because the rebuilds happen in the pass it lets through. A
        // caller with unsettled changes of its own would have them counted here too.
        board()->resetRebuildCount();
        change();
        settle();
        return board()->rebuildCount();
    }
    // Gives an empty object while nothing has been saved, since empty text does not parse as JSON.
    QJsonObject savedBoard() const { return QJsonDocument::fromJson(boardJson().toUtf8()).object(); }
};

void nativeGesture(QWidget *widget, Qt::NativeGestureType type, QPointF at, double value)
{
    // Local and scene position are both the given point; just the global one is mapped. For a zoom
    // gesture the value is an increment, so 0.5 stands for a factor of 1.5. sendEvent() delivers
    // at once, which lets the event live on the stack.
    QNativeGestureEvent event(
        type, QPointingDevice::primaryPointingDevice(), 2, at, at, widget->mapToGlobal(at), value, {});
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(BoardWidgetTest, RedrawsOnlyWhatChanged)
{
    // These calls form a chain: each count is measured from the state the one before it left.
    // Zooming rebuilds the 40 items because their drawings depend on scale, while a pan reuses
    // them. Selecting and deselecting touch one item, but starting or ending an edit redraws the
    // whole grid.
    const QList<CanvasItem> items = grid(40);
    EXPECT_EQ(rebuildsAfter([&] { store.setItems(items); }), 40);
    EXPECT_EQ(rebuildsAfter([] {}), 0);
    EXPECT_EQ(rebuildsAfter([&] { viewport.zoom(viewport.zoom() * 1.25, QPointF(0, 0)); }), 40);
    EXPECT_EQ(rebuildsAfter([&] { viewport.setPan(QSizeF(8, 8)); }), 0);
    EXPECT_EQ(rebuildsAfter([&] { store.select(items[3].id); }), 1);
    EXPECT_EQ(rebuildsAfter([&] { store.select(std::nullopt); }), 1);
    EXPECT_EQ(rebuildsAfter([&] { store.setEditingID(items[5].id); }), 40);
    EXPECT_EQ(rebuildsAfter([&] { store.setEditingID(std::nullopt); }), 40);
}

// The board fills each pixel itself with what the view beneath paints, so Qt paints no view
// beneath a board frame; in a see-through window, as the canvas window is where windows blend.
TEST_F(BoardWidgetTest, ABoardFrameFillsWhatTheViewBeneathWouldHave)
{
    QWidget seeThrough;
    seeThrough.setAttribute(Qt::WA_TranslucentBackground);
    seeThrough.resize(window.size());
    // Declared after its parent window, so it is destroyed first and leaves the parent's child
    // list. In the other order the parent would try to delete an object on the stack.
    CanvasView shown(&store, &settings, &viewport, {}, {}, &seeThrough);
    shown.resize(seeThrough.size());
    seeThrough.show();
    store.setItems({note(40, 40, 160, 120)});
    for (const bool light : {false, true}) {
        // This is a plain assignment to a field; setting the same items again gives the store a
        // change to pass on before settle().
        store.meta.light = light;
        store.setItems(store.items());
        settle();
        // Qt's own repaint of the board alone, through the window's backing store.
        const PaintRecorder viewPaints(&shown, PaintRecorder::Children::Left);
        // Both recorders are made after settle(), inside the loop, so the paints of the theme
        // change are over and each theme starts with its own recorders. The update below asks for
        // the board alone.
        const PaintRecorder boardPaints(shown.board());
        shown.board()->update();
        ASSERT_TRUE(waitForPaint(boardPaints));
        EXPECT_EQ(viewPaints.paints, 0) << "light " << light;
        // The view fills a cleared window: its colour as it is, over nothing.
        QImage filled(1, 1, QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent matters when the background colour has alpha: the fill then
        // leaves the same premultiplied channels as a fill over a cleared window.
        filled.fill(Qt::transparent);
        QPainter(&filled).fillRect(filled.rect(), shown.backgroundColour());
        // A grab keeps the premultiplied channels as they are and drops alpha.
        const QImage picture = seeThrough.screen()->grabWindow(seeThrough.winId()).toImage();
        // The lambda below reads scan lines as 32-bit QRgb values, so another depth would make it
        // read the wrong bytes.
        ASSERT_EQ(picture.depth(), 32);
        const auto channels = [](const QImage &image, QPoint at) {
            // The raw value is read because pixelColor() would divide a premultiplied colour by
            // its alpha. The mask drops the alpha byte, leaving red, green and blue to compare.
            return reinterpret_cast<const QRgb *>(image.constScanLine(at.y()))[at.x()] & 0xffffff;
        };
        // The note ends at 200, 160, so the sampled point shows bare background.
        EXPECT_EQ(channels(picture, QPoint(500, 400)), channels(filled, QPoint(0, 0))) << "light " << light;
    }
}

TEST_F(BoardWidgetTest, RenderingsGetLessOfAFrameWhileTheViewEases)
{
    SteppingClock stepping;
    store.setItems(grid(40));
    settle();
    const auto renderedInOneFrame = [&] {
        // The pending update runs first, so whatever it queues is already in the count taken
        // before the frame. The stepping clock is in place for the grab alone, then the fake clock
        // returns; the drop in pending renderings is what that one frame managed.
        board()->runUpdate();
        const int before = board()->pendingRenderings();
        platform().clock = &stepping;
        board()->grab();
        platform().clock = &fake.fakeClock;
        return before - board()->pendingRenderings();
    };
    viewport.zoom(1.25, QPointF(0, 0));
    const int still = renderedInOneFrame();
    // Works off what the first measurement left, so the eased frame is not measured on leftovers.
    // The limit of 20 frames keeps a queue that never empties from hanging the test.
    for (int i = 0; i < 20 && board()->pendingRenderings() > 0; ++i)
        board()->grab();

    SteppedAnimationDriver driver;
    viewport.fitToContent();
    // Moves the animation a little way in, so that the frame measured next falls while the view is
    // still easing. The check after it guards against measuring a still board by mistake.
    driver.step(16);
    ASSERT_TRUE(board()->animating());
    const int eased = renderedInOneFrame();
    EXPECT_GE(still, 6);
    EXPECT_LT(eased, still);
    // Easing may slow the renderings but not stop them: at least one must still get done in the
    // frame.
    EXPECT_GE(eased, 1);
}

TEST_F(BoardWidgetTest, MultipleSelectionOutlinesLieInsideEachItem)
{
    const QList<CanvasItem> items = {note(100, 100, 200, 150), note(400, 100, 200, 150)};
    store.setItems(items);
    store.setSelectedIDs({items[0].id, items[1].id});
    settle();
    const QImage shot = board()->grab().toImage();
    QDir().mkpath(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots"));
    shot.save(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots/board-multiple-selection.png"));
    const QColor accent = board()->palette().color(QPalette::Highlight);
    const double ratio = shot.devicePixelRatio();
    // Takes a point in board coordinates and scales it by the device pixel ratio, since the
    // grabbed image is in device pixels. At ratio 2 the point 299, 175 is read at 598, 350.
    const auto at
        = [&](double x, double y) { return shot.pixelColor(QPointF(x * ratio, y * ratio).toPoint()); };
    // Every side, a point within and one just inside; the corners close.
    for (const CanvasItem &item : items) {
        const QRectF r = item.rect();
        // A QRectF's right and bottom lie one past the last point inside, hence the - 1: the first
        // note spans 100 to 300 and its right side is read at 299. Centres of sides test the
        // lines, and the two opposite corners test that the lines meet.
        for (const QPointF edge : {QPointF(r.left(), r.center().y()), QPointF(r.right() - 1, r.center().y()),
                 QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom() - 1), r.topLeft(),
                 QPointF(r.right() - 1, r.bottom() - 1)})
            EXPECT_EQ(at(edge.x(), edge.y()), accent) << edge.x() << "," << edge.y();
        // Three points in, the accent must be gone, so the outline is a thin line and not a tint
        // over the item.
        EXPECT_NE(at(r.left() + 3, r.center().y()), accent);
        EXPECT_NE(at(r.center().x(), r.top() + 3), accent);
    }
}

TEST_F(BoardWidgetTest, TheHundredAndTwentyFirstItemRedrawsAllWithoutShadows)
{
    QList<CanvasItem> items = grid(121);
    // Sits exactly on the limit: 120 items are not yet crowded and one more is. Crossing it
    // rebuilds 121 items rather than the one added, because the older ones were drawn under the
    // uncrowded rule.
    store.setItems(items.mid(0, 120));
    settle();
    EXPECT_FALSE(board()->crowded());
    EXPECT_EQ(rebuildsAfter([&] { store.setItems(items); }), 121);
    EXPECT_TRUE(board()->crowded());
}

TEST_F(BoardWidgetTest, StoreAndViewportChangesMakeOneBoardUpdatePerPass)
{
    int updates = 0;
    // Counts finished board updates. Two changes to the store and two to the viewport follow
    // without a settle() in between, so they must be gathered into a single pass.
    QObject::connect(board(), &BoardWidget::updated, [&] { ++updates; });
    store.setItems(grid(3));
    store.select(store.items()[0].id);
    viewport.setPan(QSizeF(4, 4));
    viewport.setZoom(2);
    settle();
    EXPECT_EQ(updates, 1);
}

TEST_F(BoardWidgetTest, ATapClearsStatesAndPlacesTextOnlyInTextPlacingMode)
{
    // Placed far from the tap at 100, 100, so the tap lands on bare board.
    const CanvasItem card = note(900, 600);
    store.setItems({card});
    store.select(card.id);
    store.setEditingID(card.id);
    store.setDrawingNoteID(card.id);
    store.erasing = true;
    settle();
    // The pointer moves by 1 and 2 points, about 2.24 in all, which stays under the limit. The tap
    // must clear selection, editing, drawing and erasing together, and the unchanged item count
    // shows that it places no text outside text placing mode.
    drag(board(), {QPointF(100, 100), QPointF(101, 102)}); // within 3 pt: a tap
    EXPECT_TRUE(store.selectedIDs().isEmpty());
    EXPECT_FALSE(store.editingID());
    EXPECT_FALSE(store.drawingNoteID());
    EXPECT_FALSE(store.erasing);
    EXPECT_EQ(store.items().size(), 1);

    viewport.zoom(2, QPointF(0, 0));
    // With zoom 2 and this pan, the view point 300, 240 is canvas point (300 - 100) / 2, (240 -
    // 40) / 2 = 100, 100. The new text keeps that x and starts 14 points higher.
    viewport.setPan(QSizeF(100, 40));
    viewport.setPlacingText(true);
    settle();
    drag(board(), {QPointF(300, 240)});
    ASSERT_EQ(store.items().size(), 2);
    const CanvasItem &text = store.items().last();
    EXPECT_EQ(text.fill, QStringLiteral("clear"));
    EXPECT_EQ(QPointF(text.x, text.y), QPointF(100, 100 - 14));
    EXPECT_EQ(store.selectedIDs(), QSet<QUuid> {text.id});
    // Placing text ends the mode, so a second tap would not add another one.
    EXPECT_FALSE(viewport.placingText());
}

TEST_F(BoardWidgetTest, ADragPansAndSavesTheBoardOnceAtTheEnd)
{
    // Close enough to 1 that the end of the drag snaps it there, as checked after the release.
    viewport.setZoom(0.996);
    board()->grab();
    send(board(), QEvent::MouseButtonPress, QPointF(200, 200), Qt::LeftButton, Qt::LeftButton);
    send(board(), QEvent::MouseMove, QPointF(250, 230), Qt::NoButton, Qt::LeftButton);
    send(board(), QEvent::MouseMove, QPointF(300, 260), Qt::NoButton, Qt::LeftButton);
    // The pan follows the whole distance from the press, 300 - 200 and 260 - 200, without adding
    // the first move twice. Nothing is saved while the button is down.
    EXPECT_EQ(viewport.pan(), QSizeF(100, 60));
    EXPECT_TRUE(boardJson().isEmpty());
    send(board(), QEvent::MouseButtonRelease, QPointF(300, 260), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(viewport.zoom(), 1);
    const QJsonObject saved = savedBoard();
    EXPECT_EQ(saved.value(QStringLiteral("zoom")).toDouble(), 1);
    // Compared with the viewport rather than with 100 and 60, because the snap to zoom 1 at the
    // release may shift the pan. What counts is that the saved values are the final ones.
    EXPECT_EQ(saved.value(QStringLiteral("panX")).toDouble(), viewport.pan().width());
    EXPECT_EQ(saved.value(QStringLiteral("panY")).toDouble(), viewport.pan().height());
}

TEST_F(BoardWidgetTest, APressOnAnItemNeverPans)
{
    // Covers 100 to 300 both ways, so the press at 150, 150 falls on it and the pan must stay at
    // zero.
    const CanvasItem card = note(100, 100, 200, 200);
    store.setItems({card});
    settle();
    drag(board(), {QPointF(150, 150), QPointF(250, 250)});
    EXPECT_EQ(viewport.pan(), QSizeF(0, 0));
    // The press lands on the note's body, a part of the note.
    const HitTarget hit = board()->hitAt(QPointF(150, 150));
    EXPECT_EQ(hit.layer, HitTarget::Layer::Item);
    EXPECT_EQ(hit.id, card.id);
}

TEST_F(BoardWidgetTest, PinchesZoomAboutWhereTheyBeganClamped)
{
    const QPointF start(400, 300);
    // The canvas point under the fingers, taken before any zoom. The gesture must keep this point
    // at the start position, even though a later event reports the fingers at 500, 380.
    const QPointF canvasAtStart = viewport.view().toCanvas(start);
    nativeGesture(board(), Qt::BeginNativeGesture, start, 0);
    // Each increment multiplies the zoom reached so far: 1 x (1 + 1) = 2, then 2 x (1 + 0.5) = 3.
    nativeGesture(board(), Qt::ZoomNativeGesture, start, 1); // x2
    nativeGesture(board(), Qt::ZoomNativeGesture, QPointF(500, 380), 0.5); // x3, the fingers drifted
    EXPECT_DOUBLE_EQ(viewport.zoom(), 3);
    EXPECT_NEAR(viewport.view().toView(canvasAtStart).x(), start.x(), 1e-9);
    EXPECT_NEAR(viewport.view().toView(canvasAtStart).y(), start.y(), 1e-9);
    // 3 x (1 + 9) would be 30, so the upper bound of 5 applies.
    nativeGesture(board(), Qt::ZoomNativeGesture, start, 9);
    EXPECT_DOUBLE_EQ(viewport.zoom(), 5);
    EXPECT_TRUE(boardJson().isEmpty());
    // The end of the gesture is what saves; the check just above finds nothing written during it.
    nativeGesture(board(), Qt::EndNativeGesture, start, 0);
    EXPECT_EQ(savedBoard().value(QStringLiteral("zoom")).toDouble(), 5);

    nativeGesture(board(), Qt::BeginNativeGesture, start, 0);
    // 5 x (1 - 0.99) would be 0.05, so the lower bound of 0.2 applies.
    nativeGesture(board(), Qt::ZoomNativeGesture, start, -0.99);
    nativeGesture(board(), Qt::EndNativeGesture, start, 0);
    EXPECT_DOUBLE_EQ(viewport.zoom(), 0.2);
}

TEST_F(BoardWidgetTest, BoardMenuTogglesFocusAndIsTitledByIt)
{
    QContextMenuEvent event(
        QContextMenuEvent::Mouse, QPoint(300, 300), board()->mapToGlobal(QPoint(300, 300)));
    QApplication::sendEvent(board(), &event);
    // The menu is found by its object name among the board's children, so renaming the object or
    // giving it another parent breaks this lookup.
    QMenu *menu = board()->findChild<QMenu *>(QStringLiteral("boardMenu"));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Hide Distractions"));
    menu->actions().first()->trigger();
    // The one action changes both the live viewport and the board data kept in the store.
    EXPECT_TRUE(viewport.focus());
    EXPECT_TRUE(store.meta.focus.value_or(false));
    menu->close();
    settle();
    EXPECT_EQ(board()->gestures().boardMenuTitle(), QStringLiteral("Show Controls"));

    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), board()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(board(), &key);
    const QList<QMenu *> menus = board()->findChildren<QMenu *>(QStringLiteral("boardMenu"));
    ASSERT_FALSE(menus.isEmpty());
    // The closed first menu may still be a child of the board. Children are listed in the order
    // they were added, so the last one is the menu just opened, and it must carry the new title.
    EXPECT_EQ(menus.last()->actions().first()->text(), QStringLiteral("Show Controls"));
}

TEST_F(BoardWidgetTest, AResizeReportsTheSizeAndCullsAgain)
{
    const CanvasItem far = note(2000, 100);
    store.setItems({far});
    // Items are laid out up to half the board's size beyond its edges. At 600 wide the limit is
    // 600 + 300 = 900, which leaves out the note at 2000; at 1400 wide it is 1400 + 700 = 2100,
    // which takes it in.
    view->resize(600, 400);
    settle();
    EXPECT_EQ(viewport.size(), QSizeF(600, 400));
    EXPECT_TRUE(board()->laidOut().isEmpty()); // 2000 is beyond 600 + 300
    view->resize(1400, 400);
    settle();
    EXPECT_EQ(board()->laidOut().size(), 1);
}

TEST_F(BoardWidgetTest, ARevealIsDrawnHalfWayAtHalfTime)
{
    SteppedAnimationDriver driver;
    const CanvasItem card = note(3000, 2000);
    store.setItems({card});
    settle();
    viewport.reveal(card.rect());
    // The viewport holds the final pan as soon as reveal() returns. What eases towards it is
    // drawnView(), so the two differ until the animation ends.
    const QSizeF target = viewport.pan();
    ASSERT_NE(target, QSizeF(0, 0));
    // A step of zero length sets the animation going without moving it on.
    driver.step(0);
    EXPECT_TRUE(board()->animating());
    // Both ends are laid out while the board moves.
    settle();
    // The pan being drawn is still at the start, yet the far note is laid out already, so it can
    // appear during the movement.
    EXPECT_EQ(board()->laidOut().size(), 1);
    driver.step(125);
    EXPECT_NEAR(board()->drawnView().pan.width(), target.width() / 2, 1);
    EXPECT_NEAR(board()->drawnView().pan.height(), target.height() / 2, 1);
    // A press finishes it.
    send(board(), QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(board()->animating());
    EXPECT_EQ(board()->drawnView().pan, target);
    send(board(), QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton);
}

TEST_F(BoardWidgetTest, HoverLabelsAfterTheDelayOrAtOnceUnderReduceMotion)
{
    auto *button = new BarButton(QStringLiteral("plus"), QStringLiteral("Zoom in"), std::nullopt, {}, view);
    button->move(20, 300);
    button->show();
    HoverName *hover = button->findChild<HoverName *>();
    ASSERT_TRUE(hover);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Zoom in"));
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &enter);
    fake.advance(0.39);
    EXPECT_FALSE(hover->shown());
    // Leaving cancels the wait. Without that, the two stretches of 0.39 would add up to 0.78 and
    // show the label too early; as it is, the second stretch plus 0.01 just reaches the delay of
    // 0.4.
    QApplication::sendEvent(button, &leave);
    QApplication::sendEvent(button, &enter);
    fake.advance(0.39);
    EXPECT_FALSE(hover->shown()); // the delay started again
    fake.advance(0.01);
    ASSERT_TRUE(hover->shown());
    QWidget *label = hover->label();
    // The label belongs to the view and not to the button, so the button's edges do not clip it.
    // It lets the mouse through, or it could take events from whatever lies beneath.
    EXPECT_EQ(label->parentWidget(), view);
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Below the control, 8 pt apart, pushed right to 8 pt from the window's left edge.
    EXPECT_EQ(label->y(), 300 + 32 + 8);
    EXPECT_NE(label->graphicsEffect(), nullptr); // fading in
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(hover->shown());

    // The clock still advances by the full delay before the label is checked. What this setting
    // removes is the graphics effect, so the label appears without a fade.
    fake.memoryDefaults.setBool(ReduceMotion::key, true);
    QApplication::sendEvent(button, &enter);
    fake.advance(0.4);
    ASSERT_TRUE(hover->shown());
    EXPECT_EQ(hover->label()->graphicsEffect(), nullptr);
    // Hiding the button must take the label down without waiting for a leave event.
    button->hide();
    EXPECT_FALSE(hover->shown());
}

TEST(HoverLabelShiftTest, KeepsCentredLabelsInsideTheWindow)
{
    struct Case
    {
        // The label is centred on the spot only for a centre alignment; the left and right cases
        // expect no shift.
        Qt::Alignment edge;
        QRectF spot;
        // The furthest right the label may reach, or nothing when the right side is not bounded.
        // 992 is a 1000 wide window less 8 points.
        std::optional<double> limit;
        double shift;
    };
    // The estimate is 6.4 for each character plus 18: 7 x 6.4 + 18 = 62.8, half of it 31.4. In the
    // first case the centre is 15, so the label would start at -16.4 and needs 24.4 to reach 8. In
    // the third it would end at 1016.4 and moves back by 24.4.
    const QString name = QStringLiteral("Zoom in"); // 7 characters: 62.8 wide
    const QList<Case> cases {
        {Qt::AlignHCenter, QRectF(0, 0, 30, 30), 992, 8 - (15 - 31.4)},
        {Qt::AlignHCenter, QRectF(480, 0, 30, 30), 992, 0},
        {Qt::AlignHCenter, QRectF(970, 0, 30, 30), 992, 992 - (985 + 31.4)},
        {Qt::AlignHCenter, QRectF(970, 0, 30, 30), std::nullopt, 0},
        {Qt::AlignHCenter, QRectF(), 992, 0}, // never measured
        {Qt::AlignLeft, QRectF(0, 0, 30, 30), 992, 0}, {Qt::AlignRight, QRectF(970, 0, 30, 30), 992, 0},
        {Qt::AlignHCenter, QRectF(20, 0, 30, 30), 40, 8 - (35 - 31.4)}, // both sides: the left wins
    };
    for (const Case &c : cases)
        EXPECT_NEAR(hoverLabelShift(name, c.edge, c.spot, c.limit), c.shift, 1e-9) << c.spot.x();
    // A letter with a combining accent is two UTF-16 units but one character to the reader, so it
    // counts once.
    EXPECT_DOUBLE_EQ(estimatedLabelWidth(QStringLiteral("e\u0301")), 6.4 + 18);
}

TEST_F(BoardWidgetTest, ScreenReadersSeeOneChildPerItemWithSelectAndDelete)
{
    CanvasItem grouped = note(10, 10);
    CanvasItem partner = note(200, 10);
    grouped.group = partner.group = QUuid::createUuid();
    CanvasItem single = note(400, 10);
    single.title = QStringLiteral("Plan");
    // Four items but three children: the arrow gets no child of its own. Children follow the order
    // of the items, which puts the titled note at index 2.
    store.setItems({grouped, partner, single, CanvasTest::arrow(grouped, single)});
    settle();
    QAccessibleInterface *boardInterface = QAccessible::queryAccessibleInterface(board());
    ASSERT_TRUE(boardInterface);
    ASSERT_EQ(boardInterface->childCount(), 3);
    QAccessibleInterface *third = boardInterface->child(2);
    EXPECT_EQ(third->text(QAccessible::Name), QStringLiteral("Note, Plan, note"));
    EXPECT_EQ(boardInterface->indexOfChild(third), 2);
    ASSERT_TRUE(third->actionInterface());
    EXPECT_EQ(third->actionInterface()->actionNames(), (QStringList {"Select", "Delete"}));
    EXPECT_FALSE(third->state().selected);
    third->actionInterface()->doAction(QStringLiteral("Select"));
    // The same interface is read again after the selection changes, so its state has to come from
    // the store as it is now and not from when the interface was made.
    settle();
    EXPECT_EQ(store.selectedIDs(), QSet<QUuid> {single.id});
    EXPECT_TRUE(third->state().selected);

    // The first child is half of a group. Deleting it removes its partner and the arrow too,
    // leaving one of the four items.
    boardInterface->child(0)->actionInterface()->doAction(QStringLiteral("Delete"));
    settle();
    // The group goes whole, with the arrow that touched it.
    EXPECT_EQ(CanvasTest::idsOf(store.items()), QList<QUuid> {single.id});
    EXPECT_EQ(boardInterface->childCount(), 1);
}

TEST_F(BoardWidgetTest, PicturesDecodeOffThePaintAndDrawOnceReady)
{
    CanvasItem pic = picture(10, 10, 300, 150);
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The file has to exist under the item's image name before the item is set, since the board
    // reads it from there.
    ASSERT_TRUE(image.save(dir.path() + QLatin1Char('/') + *pic.imageName, "PNG"));
    store.setItems({pic});
    fake.fakeMainQueue.runPending();
    // The reset comes after the queued work for the new item and before the first paint, so the
    // count checked below covers that paint and the arrival of the decoded picture together.
    board()->resetRebuildCount();
    const QImage missing = board()->grab().toImage();
    EXPECT_EQ(board()->pictures().totalCost(), 0); // asked for, not decoded by the paint
    // Two steps in this order: the dispatcher does the decoding, then the main queue hands the
    // result to the board. Running the main queue first would find nothing to hand over.
    fake.fakeDispatcher.runAll();
    fake.fakeMainQueue.runPending();
    EXPECT_GT(board()->pictures().totalCost(), 0);
    EXPECT_EQ(board()->rebuildCount(), 1);
    const QImage ready = board()->grab().toImage();
    // The middle of the picture, at 10 + 300 / 2 and 10 + 150 / 2. The first grab must not show
    // the colour there, which proves that it was painted before the decoding.
    EXPECT_EQ(ready.pixelColor(160, 85), QColor(Qt::darkCyan));
    EXPECT_NE(missing.pixelColor(160, 85), QColor(Qt::darkCyan));
}

TEST_F(BoardWidgetTest, HoveringRedrawsThatItemOnly)
{
    const QList<CanvasItem> items = grid(10);
    store.setItems(items);
    settle();
    board()->resetRebuildCount();
    // The first note covers 10 to 50, so 30 and 31 are both on it and the second move changes
    // nothing. 75 is on the next note, from 55 to 95: one rebuild to drop the old hover and one to
    // show the new, 1 + 2 = 3. The counts are read without settle(), so hovering rebuilds at once.
    send(board(), QEvent::MouseMove, QPointF(30, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(board()->rebuildCount(), 1);
    EXPECT_TRUE(board()->itemView(items[0].id)->hovering);
    send(board(), QEvent::MouseMove, QPointF(31, 31), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(board()->rebuildCount(), 1);
    send(board(), QEvent::MouseMove, QPointF(75, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(board()->rebuildCount(), 3); // the old one and the new one
    EXPECT_FALSE(board()->itemView(items[0].id)->hovering);
}

TEST_F(BoardWidgetTest, HugeItemsArePaintedDirectlyAndClipped)
{
    // At zoom 5 this note is 500000 points on a side. A cached image of it at four bytes a pixel
    // would take about a terabyte, so the cache has to stay small while the middle of the board
    // still gets painted.
    CanvasItem huge = note(-50000, -50000, 100000, 100000);
    huge.color.reset();
    huge.text = QStringLiteral("wide");
    store.setItems({huge});
    viewport.zoom(5, QPointF(0, 0));
    settle();
    EXPECT_LT(board()->cacheCost(), qsizetype(1) << 20);
    const QImage shot = board()->grab().toImage();
    EXPECT_NE(shot.pixelColor(500, 350).alpha(), 0);
}

TEST_F(BoardWidgetTest, AnEditorFollowsItsItemOnTheBoard)
{
    const CanvasItem box = note(100, 50, 260, 44);
    store.setItems({box});
    settle();
    auto *editor = new QWidget(board());
    board()->setItemEditor(box.id, editor);
    // Read without settle(): attaching the editor places it at once. Later view changes reach it
    // with the board's next pass.
    EXPECT_EQ(editor->geometry(), QRect(100, 50, 260, 44));
    viewport.zoom(2, QPointF(0, 0));
    viewport.setPan(QSizeF(10, 20));
    settle();
    // The item's rectangle times 2 plus the pan: 100 x 2 + 10 = 210, 50 x 2 + 20 = 120, and a size
    // of 520 x 88.
    EXPECT_EQ(editor->geometry(), QRect(210, 120, 520, 88));
}

TEST_F(BoardWidgetTest, ALinkWithoutPreviewCastsTheShadowOfItsCard)
{
    store.setLight(true);
    const CanvasItem link = CanvasTest::link(QStringLiteral("https://example.com"), 200, 200, 300, 200);
    store.setItems({link});
    settle();
    const QImage shot = board()->grab().toImage();
    // The item starts at 200, 200, so this pixel is bare background and serves as the reference
    // for the others.
    const QRgb background = shot.pixel(100, 100);
    const QRectF card = LinkCardLayout::make(link, link.rect(), 1, false).card;
    // The pixel checks below rely on the card filling the item. Were the card smaller, they would
    // measure the wrong places.
    ASSERT_EQ(card, link.rect());
    // The card is the item: drawn from its top edge, no halo far above it.
    EXPECT_NE(shot.pixel(350, 215), background);
    EXPECT_EQ(shot.pixel(350, 170), background);
    // Just under the card its shadow shows.
    EXPECT_NE(shot.pixel(350, int(card.bottom()) + 3), background);
}

TEST_F(BoardWidgetTest, APanMovesWhatIsHitAndLaysOutWhatComesNear)
{
    // The board is 1000 x 700 at zoom 1: culled beyond 500 points all round.
    const CanvasItem near = note(100, 100, 100, 100);
    const CanvasItem far = note(2000, 100, 100, 100);
    store.setItems({near, far});
    settle();
    ASSERT_EQ(board()->laidOut().size(), 1);

    EXPECT_EQ(rebuildsAfter([&] { viewport.setPan(QSizeF(-30, 20)); }), 0);
    // The near note is now shown from 70, 120 to 170, 220. The next point, 190, 110, was on it
    // before the pan and must now be bare board.
    EXPECT_EQ(board()->hitAt(QPointF(80, 130)).id, near.id);
    EXPECT_EQ(board()->hitAt(QPointF(190, 110)).layer, HitTarget::Layer::Board);
    EXPECT_EQ(board()->laidOut().size(), 1);

    // Far now starts at 2000 - 600 = 1400, inside the limit of 1500, so it is laid out. Near
    // starts at -500, at the limit on the other side, and can still be hit off the visible board.
    viewport.setPan(QSizeF(-600, 20));
    settle();
    EXPECT_EQ(board()->laidOut().size(), 2);
    EXPECT_EQ(board()->hitAt(QPointF(1450, 130)).id, far.id);
    EXPECT_EQ(board()->hitAt(QPointF(-450, 130)).id, near.id);
}

TEST_F(BoardWidgetTest, PansFindWhatChangedSinceTheLayout)
{
    // Each case first pans a little (the layout stands, only the hits move), changes the board,
    // then pans to show canvas x 1500 at x 100 and looks there.
    const CanvasItem near = note(100, 100, 100, 100);
    const CanvasItem far = note(3000, 100, 100, 100);
    const CanvasItem added = note(1500, 100, 100, 100);
    struct Case
    {
        const char *name;
        std::function<void()> change;
        // What must be found at the end of the case, or nothing when bare board is expected.
        std::optional<QUuid> hit;
    };
    const Case cases[] = {
        {"moved into view",
            [&] {
                // A copy keeps the id, so the board sees the same item in a new place, and the hit
                // must report that id.
                CanvasItem moved = far;
                moved.x = 1500;
                store.setItems({near, moved});
            },
            far.id},
        {"added",
            [&] {
                store.setItems({near, far, added});
            },
            added.id},
        {"removed", [&] { store.setItems({near}); }, std::nullopt},
    };
    for (const Case &c : cases) {
        store.setItems({near, far, added});
        viewport.setPan(QSizeF(0, 0));
        settle();
        viewport.setPan(QSizeF(-20, 10));
        settle();
        c.change();
        settle();
        // View point 150, 150 now stands for canvas point 1550, 150, inside a note that starts at
        // 1500, 100.
        viewport.setPan(QSizeF(-1400, 0));
        settle();
        EXPECT_EQ(board()->hitAt(QPointF(150, 150)).id, c.hit) << c.name;
    }

    // A drag step after a pan that kept the layout: the dragged item is hit where it is shown.
    store.setItems({near, far});
    viewport.setPan(QSizeF(0, 0));
    settle();
    // A draft replaces the rectangle shown for an item while the store's own item stays where it
    // was.
    store.setDrafts({{near.id, QRectF(110, 100, 100, 100)}});
    settle();
    viewport.setPan(QSizeF(-20, 10));
    settle();
    // With the pan of -20, 10 the draft is shown from 380, 110. So 390 is on it and 370 is just to
    // its left; a hit that forgot the pan would look for the left edge at 400 and miss at 390.
    store.setDrafts({{near.id, QRectF(400, 100, 100, 100)}});
    settle();
    EXPECT_EQ(board()->hitAt(QPointF(390, 160)).id, near.id);
    EXPECT_EQ(board()->hitAt(QPointF(370, 160)).layer, HitTarget::Layer::Board);
}
