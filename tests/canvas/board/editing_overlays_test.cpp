/*
 * Checks what is laid over a selected item on the board: the crop handles, the resize grip, the
 * action bar with its share menu, and the labels shown on hover. The first tests call static
 * geometry functions with tables of numbers and need no window. The rest run on a fixture: a test
 * changes the store, lets the board settle, sends mouse events or clicks a button, then reads the
 * result back from the store and from the name of the latest undo step. Settling comes before any
 * look at a widget, because the board follows the store only then.
 */
#include "board_test_support.h"

#include "canvas/board/canvas_action_bar.h"
#include "canvas/board/crop_bar.h"
#include "canvas/board/crop_overlay.h"
#include "canvas/board/item_grip.h"
#include "canvas/board/selection_overlay.h"
#include "canvas/document/item_share_button.h"
#include "platform/undo_manager.h"
#include "ui/bar_button.h"
#include "ui/hover_name.h"

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTest>

using namespace BoardTest;
using CanvasTest::arrow;
using CanvasTest::frame;
using CanvasTest::note;
using CanvasTest::picture;
using CropHandle = CropOverlay::Handle;

namespace {

// Having no colour and a "clear" fill is what sets this apart from a plain note: the action bar
// assumes 470 for it and 230 for a note.
CanvasItem textBox(double x, double y, double w, double h)
{
    CanvasItem item = note(x, y, w, h);
    item.color.reset();
    item.fill = QStringLiteral("clear");
    item.text = QStringLiteral("Text");
    return item;
}

// The single stroke is a flat list of numbers whose last pair, 120 and 60, equals the item's width
// and height, so the drawing fills its rectangle.
CanvasItem ink(double x, double y)
{
    CanvasItem item = note(x, y, 120, 60);
    item.kind = QStringLiteral("ink");
    item.text.reset();
    item.color.reset();
    item.strokes = QList<QList<double>> {{0, 0, 120, 60}};
    return item;
}

// The address goes into `text`; `url` keeps whatever `note()` gave it.
CanvasItem linkCard(double x, double y)
{
    CanvasItem item = note(x, y, 240, 80);
    item.kind = QStringLiteral("link");
    item.color.reset();
    item.text = QStringLiteral("https://example.org/");
    return item;
}

// Each part is compared on its own, so a failure tells which one is off, and `name` tells which
// table row it came from. The tolerance absorbs the rounding of divisions such as 20 / 200.
void expectRect(const QRectF &actual, const QRectF &expected, const char *name)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << name;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << name;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << name;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << name;
}

} // namespace

// Crops are fractions of the picture, while drags are in points, so a drag is divided by the
// picture's shown size. Dragging the top-left handle by (40, 20) over 400 x 200 moves both edges
// by 0.1 and leaves 0.9 x 0.9. An edge stops at the picture's border, or 0.05 short of the
// opposite edge.
TEST(CropOverlayTest, HandleDragsStayInsideThePictureAndApart)
{
    struct Case
    {
        const char *name;
        CropHandle handle;
        QRectF start;
        QPointF translation;
        QRectF expected;
    };
    const QRectF whole(0, 0, 1, 1);
    // The offset of 50, 50 must not enter the result; only the size counts. 100 points are 100 /
    // 400 = 0.25, which takes a right edge from 0.5 to 0.75.
    const QRectF picture(50, 50, 400, 200);
    const QList<Case> cases {
        {"left stops before the right edge", CropHandle::Left, whole, {1000, 0}, {0.95, 0, 0.05, 1}},
        {"left stops at the border", CropHandle::Left, {0.2, 0, 0.8, 1}, {-500, 0}, {0, 0, 1, 1}},
        {"right past the border", CropHandle::Right, {0, 0, 0.5, 1}, {1000, 0}, {0, 0, 1, 1}},
        {"right by a quarter of 400", CropHandle::Right, {0, 0, 0.5, 1}, {100, 0}, {0, 0, 0.75, 1}},
        {"top-left moves two edges", CropHandle::TopLeft, whole, {40, 20}, {0.1, 0.1, 0.9, 0.9}},
        {"bottom stops above the top", CropHandle::Bottom, {0, 0.5, 1, 0.5}, {0, -1000}, {0, 0.5, 1, 0.05}},
        {"top past the border", CropHandle::Top, {0, 0.3, 1, 0.7}, {0, -100}, {0, 0, 1, 1}},
    };
    for (const Case &c : cases)
        expectRect(CropOverlay::draggedUnit(c.handle, c.start, c.translation, picture), c.expected, c.name);
}

TEST(CropOverlayTest, BarCentreAndHandleOrder)
{
    const QSizeF board(800, 600);
    // The bar is centred under the crop, 34 pt below its bottom edge: x = 200 + 400 / 2 and y =
    // 100 + 200 + 34.
    EXPECT_EQ(CropOverlay::barCentre({200, 100, 400, 200}, board), QPointF(400, 334));
    // Near the bottom the bar rises to 30 pt above the edge, over the picture.
    EXPECT_EQ(CropOverlay::barCentre({200, 300, 400, 290}, board), QPointF(400, 570));
    // Near the left edge its centre is kept 90 pt in.
    EXPECT_EQ(CropOverlay::barCentre({-300, 100, 200, 100}, board), QPointF(90, 234));

    BoardState state;
    // The frame is only 40 x 40, so the squares around its handles overlap and one point can
    // belong to several of them.
    state.cropFrame = QRectF(100, 100, 40, 40);
    const CropOverlay overlay(state, ViewState {}, QRectF(0, 0, 1, 1));
    // (105, 130) lies in the squares of bottomLeft, bottom and left: the later case wins.
    EXPECT_EQ(overlay.hit(QPointF(105, 130))->part, int(CropHandle::Left) + 1);
    // A point outside all the squares gives an empty result, which leaves it to whatever lies
    // beneath the overlay.
    EXPECT_FALSE(overlay.hit(QPointF(300, 300)));
}

// The top-left corner stays fixed and the drag, divided by the zoom, is added to the size: at zoom
// 2, 200 + 100 / 2 = 250 and 100 + 40 / 2 = 120. The lower limit on each side is the smaller of
// the minimum and the stored size, so an item already under the minimum never jumps up to it. The
// 120-wide note dragged by -50 therefore stays at 120, while its height grows from 90 to 120.
TEST(ItemGripTest, GripSizes)
{
    struct Case
    {
        const char *name;
        QRectF stored;
        QSizeF minimum;
        QPointF translation;
        double zoom;
        QRectF expected;
    };
    const QList<Case> cases {
        {"stops at 80 x 32", {10, 10, 200, 100}, {80, 32}, {-500, -500}, 1, {10, 10, 80, 32}},
        {"a box already 60 wide stays 60", {10, 10, 60, 100}, {80, 32}, {-500, 0}, 1, {10, 10, 60, 100}},
        {"grows by the drag over the zoom", {10, 10, 200, 100}, {80, 32}, {100, 40}, 2, {10, 10, 250, 120}},
        {"note stops at 140 x 100", {0, 0, 300, 200}, {140, 100}, {-400, -400}, 1, {0, 0, 140, 100}},
        {"small note only grows", {0, 0, 120, 90}, {140, 100}, {-50, 30}, 1, {0, 0, 120, 120}},
    };
    for (const Case &c : cases)
        expectRect(ItemGrip::resizedRect(c.stored, c.minimum, c.translation, c.zoom), c.expected, c.name);
}

// These widths are assumed from the item alone, before a bar exists, and need not equal the width
// of the built widget. For a picture 498 is assumed, while the buttons listed in
// ButtonsPerKindAndScreenshots add up to 478. Placement and scaling work with the assumed figure.
TEST(CanvasActionBarTest, AssumedSizes)
{
    CanvasItem plainCard = note(0, 0);
    // A note without text gets the 186 of links and frames instead of the 230 of a note with text.
    plainCard.text.reset();
    struct Case
    {
        CanvasItem item;
        double width;
    };
    const QList<Case> cases {
        {picture(0, 0), 498},
        {arrow(note(0, 0), note(0, 0)), 120},
        {ink(0, 0), 110},
        {textBox(0, 0, 100, 40), 470},
        {linkCard(0, 0), 186},
        {plainCard, 186},
        {frame(0, 0, 100, 100), 186},
        {note(0, 0), 230},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanvasActionBar::barSize(c.item), QSizeF(c.width, 40)) << c.width;
}

// The returned point is the bar's centre, so half its height of 40 enters each y: 200 - 14 - 20 =
// 166 above the item, 200 + 54 + 20 = 274 below it, and 62 + 20 = 82 over a tall one. Sideways the
// assumed width counts: 498 / 2 + 8 = 257.
TEST(CanvasActionBarTest, Placement)
{
    const CanvasItem pic = picture(0, 0, 200, 100);
    // With zoom 1 and no pan, item rectangles are also view rectangles. The later case at zoom 2
    // uses a rectangle half as large, which becomes 300, 200, 200 x 100 and so must give the first
    // answer again.
    const ViewState view {1, QSizeF(0, 0)};
    const QSizeF board(1000, 700);
    // Room above: 14 pt gap.
    EXPECT_EQ(CanvasActionBar::barPosition(pic, {300, 200, 200, 100}, view, board, 1), QPointF(400, 166));
    // A top less than 110 pt down: 54 pt below the bottom edge.
    EXPECT_EQ(CanvasActionBar::barPosition(pic, {300, 100, 200, 100}, view, board, 1), QPointF(400, 274));
    // Taller than the view: 62 pt from the top, over the item.
    EXPECT_EQ(CanvasActionBar::barPosition(pic, {300, 50, 200, 900}, view, board, 1), QPointF(400, 82));
    // Near the left edge: pushed right to half its width plus 8.
    EXPECT_EQ(CanvasActionBar::barPosition(pic, {0, 200, 40, 100}, view, board, 1).x(), 257);
    // Pan and zoom place the item first.
    EXPECT_EQ(CanvasActionBar::barPosition(pic, {150, 100, 100, 50}, ViewState {2, QSizeF(0, 0)}, board, 1),
        QPointF(400, 166));
    // A 300-pt view scales the picture's bar to 284 / 498 and keeps its edges 8 pt inside.
    BoardState narrow;
    // Of the 300 points, 8 on each side are kept free, which leaves 284 for a bar of 498. The
    // callback is asked for the centre at the scale chosen, because a smaller bar needs less room.
    narrow.size = QSizeF(300, 700);
    const CanvasItem shown = picture(250, 300, 200, 100);
    const auto placement = actionBarPlacement(
        narrow, shown, 498,
        [&](double s) {
            return CanvasActionBar::barPosition(pic, {250, 300, 200, 100}, view, narrow.size, s);
        },
        std::nullopt);
    EXPECT_NEAR(placement.scale, 284.0 / 498, 1e-9);
    // The item's middle is at 350, too far right for the bar, so its right edge comes to rest at
    // 300 - 8 = 292.
    EXPECT_NEAR(placement.x + 498 * placement.scale / 2, 292, 1e-9);
    EXPECT_TRUE(placement.above);
}

// Gives the store an undo manager, so that a test can tell which operation a click or drag ran by
// the name of the latest step.
class EditingOverlaysTest : public BoardFixture
{
protected:
    // `undo` is already constructed when this body runs, so the store receives a live object.
    EditingOverlaysTest() { store.setUndoManager(&undo); }

    // Makes a picture item together with its PNG in the test's folder, stored under the item's
    // `imageName`, which therefore has to be set. The image is 400 x 200, the same 2:1 shape as
    // the 200 x 100 items the tests ask for.
    CanvasItem writtenPicture(double x, double y, double w, double h)
    {
        CanvasItem item = picture(x, y, w, h);
        QImage image(400, 200, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 400, 200);
        sky.setColorAt(0, QColor(90, 150, 220));
        sky.setColorAt(1, QColor(240, 180, 90));
        // A new QImage has undefined pixels; the gradient covers all of them.
        painter.fillRect(image.rect(), sky);
        painter.end();
        image.save(QDir(dir.path()).filePath(*item.imageName), "PNG");
        return item;
    }
    // Settles first, so the bar belongs to the current selection. The result is null when no bar
    // is shown, and a pointer kept from before may be out of date once another item is selected.
    CanvasActionBar *bar()
    {
        settle();
        return board()->actionBar();
    }
    // Null means either that there is no bar or that the bar has no button with this symbol. Every
    // call settles the board through `bar()`.
    BarButton *button(const QString &symbol)
    {
        CanvasActionBar *shown = bar();
        if (!shown)
            return nullptr;
        for (BarButton *b : shown->findChildren<BarButton *>()) {
            if (b->symbol() == symbol)
                return b;
        }
        return nullptr;
    }
    // The picture is written for a person to look at and is not compared with anything; the test
    // fails here only if it can't be saved.
    void shoot(const QString &name)
    {
        settle();
        settle();
        const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(view->grab().save(folder + QLatin1Char('/') + name));
    }

    UndoManager undo;
};

TEST_F(EditingOverlaysTest, TextBoxGripResizesWithTheDiagonalCursor)
{
    const CanvasItem box = textBox(100, 100, 200, 100);
    store.setItems({box});
    store.select(box.id);
    settle();
    // The box ends at (300, 200), so this is the middle of the square, 14 pt in from both edges.
    const QPointF grip(286, 186); // inside the 28-pt square at the bottom-right corner
    const HitTarget target = board()->hitAt(grip);
    ASSERT_EQ(target.layer, HitTarget::Layer::Item);
    EXPECT_EQ(target.part, ItemGrip::part);
    send(board(), QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(board()->cursor().shape(), Qt::SizeFDiagCursor);
    send(board(), QEvent::MouseMove, QPointF(150, 120), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(board()->cursor().shape(), Qt::ArrowCursor);

    // Under 10 pt nothing; past the minimum it stops at 80 x 32.
    drag(board(), {grip, grip + QPointF(-4, -4)});
    // A move of (-4, -4) is under 6 pt long, so it must leave no undo step behind.
    EXPECT_FALSE(undo.canUndo());
    // The first stop, 50 pt away, gets the drag going; the second would make both sides negative
    // and so runs into the minimum.
    drag(board(), {grip, grip + QPointF(-50, 0), grip + QPointF(-400, -400)});
    EXPECT_EQ(store.items()[0].rect(), QRectF(100, 100, 80, 32));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Resize"));
    // The drag had several moves, yet a single undo brings back the full size, so it was recorded
    // as one step.
    undo.undo();
    EXPECT_EQ(store.items()[0].rect(), box.rect());

    // The grip vanishing under the pointer takes its cursor with it.
    settle();
    send(board(), QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(board()->cursor().shape(), Qt::SizeFDiagCursor);
    store.deleteItem(box.id);
    settle();
    EXPECT_EQ(board()->cursor().shape(), Qt::ArrowCursor);
}

// Each pass crops twice: first it cancels, which must leave the item and the undo history
// untouched, then it confirms, which must add one step. The drags are scaled by the zoom, so the
// same fractions are expected at both zooms.
TEST_F(EditingOverlaysTest, CropAtTwoZooms)
{
    for (const double zoom : {0.5, 2.0}) {
        SCOPED_TRACE(zoom);
        const CanvasItem pic = writtenPicture(100, 100, 200, 100);
        store.setItems({pic});
        viewport.setZoom(zoom);
        viewport.setPan(QSizeF(0, 0));
        store.select(pic.id);
        // One undo manager serves both passes, so its state is noted here and compared after the
        // cancel instead of being assumed empty.
        const bool couldUndo = undo.canUndo();
        const QString lastStep = undo.undoActionName();
        ASSERT_TRUE(button(QStringLiteral("crop")));
        button(QStringLiteral("crop"))->click();
        settle();
        ASSERT_EQ(store.croppingID(), pic.id);
        // The crop bar takes the action bar's place while cropping, and it answers hits under the
        // same layer.
        EXPECT_FALSE(board()->actionBar());
        ASSERT_TRUE(board()->cropBar());
        const HitTarget onBar = board()->hitAt(QRectF(board()->cropBar()->geometry()).center());
        EXPECT_EQ(onBar.layer, HitTarget::Layer::ActionBar);
        EXPECT_EQ(onBar.part, 1);

        // The right handle dragged by a quarter of the picture's shown width.
        const QPointF right(300 * zoom, 150 * zoom);
        ASSERT_EQ(board()->hitAt(right).layer, HitTarget::Layer::CropOverlay);
        // The picture is 200 * zoom wide on screen, so 50 * zoom is a quarter of it and the crop
        // keeps 0.75.
        drag(board(), {right, right + QPointF(-50 * zoom, 0)});
        expectRect(store.cropUnit(), {0, 0, 0.75, 1}, "first drag");
        // A second drag starts where the first left off.
        const QPointF left(100 * zoom, 150 * zoom);
        drag(board(), {left, left + QPointF(20 * zoom, 0)});
        // The left edge moves by 20 / 200 = 0.1 and the right edge stays at 0.75, which leaves a
        // width of 0.65.
        expectRect(store.cropUnit(), {0.1, 0, 0.65, 1}, "second drag");
        if (zoom == 2)
            shoot(QStringLiteral("crop_overlay.png"));

        auto *cancel = board()->cropBar()->findChild<QAbstractButton *>();
        // `findChild` was given no name, so the text confirms that it found the right button
        // before it is clicked.
        ASSERT_EQ(cancel->text(), QStringLiteral("Cancel"));
        cancel->click();
        settle();
        EXPECT_FALSE(store.croppingID());
        EXPECT_EQ(store.items()[0], pic);
        EXPECT_EQ(undo.canUndo(), couldUndo);
        EXPECT_EQ(undo.undoActionName(), lastStep);

        button(QStringLiteral("crop"))->click();
        settle();
        // The same start point works again because cancelling dropped the earlier crop: the right
        // handle is back at the picture's edge.
        drag(board(), {right, right + QPointF(-50 * zoom, 0)});
        const QList<QAbstractButton *> buttons = board()->cropBar()->findChildren<QAbstractButton *>();
        buttons.last()->click();
        settle();
        EXPECT_FALSE(store.croppingID());
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("Crop"));
        // Three quarters of the 200-wide picture remain.
        EXPECT_NEAR(store.items()[0].width, 150, 1e-6);
        undo.undo();
        EXPECT_EQ(store.items()[0], pic);
        store.setSelectedIDs({});
    }
}

// The cases run one after another on the same items with nothing undone in between, so their order
// matters.
TEST_F(EditingOverlaysTest, EachVariantCallsItsOperation)
{
    const CanvasItem pic = writtenPicture(300, 300, 200, 100);
    const CanvasItem other = note(600, 300);
    const CanvasItem line = arrow(pic, other);
    const CanvasItem drawing = ink(100, 500);
    const CanvasItem aFrame = frame(700, 500, 200, 150);
    store.setItems({aFrame, pic, other, line, drawing});

    struct Case
    {
        QUuid item;
        QString symbol;
        QString undoName;
    };
    // The style button changes its symbol with the arrow's state: "arrow.right" can be found only
    // after "line.diagonal" was clicked. The note is deleted last because the arrow used by the
    // first cases ends on it.
    const QList<Case> cases {
        {line.id, QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Reverse Arrow")},
        {line.id, QStringLiteral("line.diagonal"), QStringLiteral("Line Style")},
        {line.id, QStringLiteral("arrow.right"), QStringLiteral("Line Style")},
        {drawing.id, QStringLiteral("square.3.layers.3d.bottom.filled"), QStringLiteral("Send to Back")},
        {pic.id, QStringLiteral("plus.square.on.square"), QStringLiteral("Duplicate")},
        {pic.id, QStringLiteral("1.square"), QStringLiteral("Original Size")},
        {pic.id, QStringLiteral("aspectratio"), QStringLiteral("Restore Proportions")},
        {pic.id, QStringLiteral("rotate.left"), QStringLiteral("Rotate")},
        {pic.id, QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"),
            QStringLiteral("Flip")},
        {aFrame.id, QStringLiteral("square.3.layers.3d.top.filled"), QStringLiteral("Bring to Front")},
        {other.id, QStringLiteral("trash"), QStringLiteral("Delete")},
    };
    for (const Case &c : cases) {
        store.select(c.item);
        BarButton *b = button(c.symbol);
        ASSERT_TRUE(b) << c.symbol.toStdString();
        b->click();
        EXPECT_EQ(undo.undoActionName(), c.undoName) << c.symbol.toStdString();
    }
    // Toggling the style twice returned the arrow to its first look.
    const auto found = std::find_if(store.items().cbegin(), store.items().cend(),
        [&](const CanvasItem &item) { return item.id == line.id; });
    // Two rows in a row expect "Line Style", so the name alone can't prove that the second click
    // did anything; this does. Unset and false count as the same look.
    EXPECT_EQ(found->plain.value_or(false), line.plain.value_or(false));
}

TEST_F(EditingOverlaysTest, ButtonsPerKindAndScreenshots)
{
    const CanvasItem pic = writtenPicture(300, 300, 200, 100);
    const CanvasItem aNote = note(650, 300, 160, 120);
    const CanvasItem aLink = linkCard(100, 520);
    const CanvasItem drawing = ink(450, 520);
    const CanvasItem line = arrow(pic, aNote);
    store.setItems({pic, aNote, aLink, drawing, line});
    // The shared end of the bar for pictures, notes and links. Separators have their own place in
    // the list, so their position is checked too. Drawings and arrows have short lists of their
    // own.
    const QStringList tail {QStringLiteral("square.3.layers.3d.top.filled"),
        QStringLiteral("square.3.layers.3d.bottom.filled"), QString(), QStringLiteral("doc.on.doc"),
        QStringLiteral("square.and.arrow.up"), QStringLiteral("trash")};
    struct Case
    {
        CanvasItem item;
        QStringList symbols;
        QString shot;
    };
    const QList<Case> cases {
        {pic,
            QStringList {QStringLiteral("arrow.up.left.and.arrow.down.right"),
                QStringLiteral("plus.square.on.square"), QStringLiteral("crop"), QStringLiteral("1.square"),
                QStringLiteral("aspectratio"), QString(), QStringLiteral("rotate.left"),
                QStringLiteral("rotate.right"),
                QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"),
                QStringLiteral("arrow.up.and.down.righttriangle.up.righttriangle.down"), QString()}
                + tail,
            QStringLiteral("action_bar_picture.png")},
        {aNote, QStringList {QStringLiteral("swatch"), QString()} + tail,
            QStringLiteral("action_bar_note.png")},
        {aLink, tail, QString()},
        {drawing, {QStringLiteral("square.3.layers.3d.bottom.filled"), QStringLiteral("trash")},
            QStringLiteral("action_bar_drawing.png")},
        {line,
            {QStringLiteral("arrow.left.arrow.right"), QStringLiteral("line.diagonal"),
                QStringLiteral("trash")},
            QStringLiteral("action_bar_arrow.png")},
    };
    for (const Case &c : cases) {
        store.select(c.item.id);
        ASSERT_TRUE(bar());
        // The expected width follows from the list. The note has 8 entries, of which 2 are
        // separators and one is the swatch: 8 * 32 - 2 * 26 + 2 + 12 = 218.
        EXPECT_EQ(bar()->symbols(), c.symbols) << c.item.kind.value_or("item").toStdString();
        // Buttons are 32 wide, separators 6 and the note's swatch 34.
        EXPECT_EQ(bar()->width(),
            c.symbols.size() * 32 + c.symbols.count(QString()) * (6 - 32)
                + c.symbols.count(QStringLiteral("swatch")) * 2 + 12);
        if (!c.shot.isEmpty())
            shoot(c.shot);
    }
    store.meta.light = true;
    store.select(pic.id);
    shoot(QStringLiteral("action_bar_picture_light.png"));
    // Nothing is shown during a drag.
    store.setDrafts({{pic.id, QRectF(0, 0, 10, 10)}});
    // The picture is still selected, so only the draft can be the reason for the missing bar.
    settle();
    EXPECT_FALSE(board()->actionBar());
}

// Compares the widget's address to see whether the bar was kept or replaced. A click on a button
// changes the item, and the bar holding that button has to outlive the change.
TEST_F(EditingOverlaysTest, BarIsKeptWhileTheSameItemStaysSelected)
{
    const CanvasItem a = note(300, 300);
    const CanvasItem b = note(600, 300);
    const CanvasItem line = arrow(a, b);
    store.setItems({a, b, line});
    store.select(line.id);
    CanvasActionBar *first = bar();
    ASSERT_TRUE(first);
    // Anchored on the two items it joins, centred between them.
    EXPECT_NEAR(first->geometry().center().x(), 500, 1);
    // The kept bar updates itself in place: its style button shows the other symbol afterwards.
    button(QStringLiteral("line.diagonal"))->click();
    EXPECT_EQ(bar(), first);
    EXPECT_TRUE(button(QStringLiteral("arrow.right")));
    // An arrow whose end item is gone is anchored on itself (and draws nothing).
    store.select(a.id);
    EXPECT_NE(bar(), first);
}

TEST_F(EditingOverlaysTest, MovedItemsKeepTheirRenderingsUntilTheDragEnds)
{
    const CanvasItem card = note(100, 100, 200, 150);
    store.setItems({card});
    store.select(card.id);
    settle();
    send(board(), QEvent::MouseButtonPress, QPointF(200, 170), Qt::LeftButton, Qt::LeftButton);
    send(board(), QEvent::MouseMove, QPointF(210, 175), Qt::NoButton, Qt::LeftButton);
    settle();
    const QImage first = board()->grab().toImage();
    // The first move of (10, 5) comes before this, so work done once at the start of a drag is not
    // counted, only what each further move costs.
    board()->resetRebuildCount();
    for (int step = 1; step <= 5; ++step) {
        send(board(), QEvent::MouseMove, QPointF(210 + step * 7.3, 175 + step * 3), Qt::NoButton,
            Qt::LeftButton);
        settle();
    }
    EXPECT_EQ(board()->rebuildCount(), 0);
    // Drawn at the new place: the card's left edge moved with the pointer.
    const QImage moved = board()->grab().toImage();
    // After the first move the card's left edge is at 110, so x = 112 lies on the card. After the
    // last it is at 100 + 46.5, and the same pixel shows the board.
    EXPECT_NE(first.pixel(112, 200), moved.pixel(112, 200));
    send(board(), QEvent::MouseButtonRelease, QPointF(246.5, 190), Qt::LeftButton, Qt::NoButton);
    settle();
    // The release is at the last move's position, 210 + 5 * 7.3 = 246.5, so it adds no movement;
    // the one rebuild comes from ending the drag.
    EXPECT_EQ(board()->rebuildCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move"));
}

TEST_F(EditingOverlaysTest, NarrowBoardDrawsTheBarSmallerAndHitsItWhereItIsDrawn)
{
    const CanvasItem pic = writtenPicture(50, 300, 200, 100);
    store.setItems({pic});
    store.select(pic.id);
    ASSERT_TRUE(bar());
    const int natural = bar()->width();
    window.resize(300, 700);
    view->resize(300, 700);
    settle();
    CanvasActionBar *shown = bar();
    ASSERT_TRUE(shown);
    const double scale = 284.0 / 498;
    // The scale comes from the assumed width of 498, not from the widget's own. The buttons are
    // then rounded to whole pixels one by one, hence the wide tolerance on the total width below.
    EXPECT_NEAR(shown->scale(), scale, 1e-9);
    // Drawn scaled about its centre, inside the 8-pt margins of the narrow board.
    EXPECT_NEAR(shown->width(), natural * scale, 10);
    EXPECT_EQ(shown->height(), std::lround(40 * scale));
    EXPECT_GE(shown->geometry().left(), 7);
    EXPECT_LE(shown->geometry().right(), 293);
    BarButton *rotate = button(QStringLiteral("rotate.right"));
    ASSERT_TRUE(rotate);
    // 32 * 284 / 498 is about 18.2, rounded to 18.
    EXPECT_EQ(rotate->size(), QSize(18, 18));
    shoot(QStringLiteral("action_bar_narrow.png"));

    // What lies under a point of the drawn button is that button, and a click there rotates.
    const QPoint onRotate = rotate->mapTo(view, rotate->rect().center());
    EXPECT_EQ(board()->hitAt(board()->mapFrom(view, onRotate)).layer, HitTarget::Layer::ActionBar);
    // The board's hit test and Qt's own child lookup are separate paths, and both have to find the
    // button where it is drawn.
    QWidget *under = view->childAt(onRotate);
    ASSERT_EQ(under, rotate);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(view, onRotate));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Rotate"));
    // Just beyond its scaled right edge lies the board.
    const QPoint beyond = shown->mapTo(view, QPoint(shown->width() + 2, shown->height() / 2));
    // At its natural width the bar would still cover this point, so a hit test that ignored the
    // scale would fail here.
    EXPECT_NE(board()->hitAt(board()->mapFrom(view, beyond)).layer, HitTarget::Layer::ActionBar);

    window.resize(1000, 700);
    view->resize(1000, 700);
    settle();
    // 984 pt are free now, more than the bar needs, and the scale stops at 1 instead of enlarging
    // it.
    EXPECT_EQ(bar()->scale(), 1);
    EXPECT_EQ(bar()->width(), natural);
    EXPECT_EQ(button(QStringLiteral("rotate.right"))->size(), QSize(32, 32));
}

TEST_F(EditingOverlaysTest, ShareButtonOpensTheMenuOfTheItemAsItIsNow)
{
    const CanvasItem pic = writtenPicture(300, 300, 200, 100);
    CanvasItem card = note(650, 300, 160, 120);
    store.setItems({pic, card});
    // Selects the item, clicks its share button and waits up to two seconds for the menu to show,
    // since it need not be visible when `click()` returns. Null means that the bar, the button or
    // the menu is missing.
    const auto shareMenuOf = [this](const QUuid &id) -> QMenu * {
        store.select(id);
        ItemShareButton *share = bar() ? bar()->findChild<ItemShareButton *>() : nullptr;
        if (!share)
            return nullptr;
        share->click();
        QMenu *menu = share->findChild<QMenu *>();
        if (menu) {
            EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        }
        return menu;
    };
    const auto titles = [](QMenu *menu) {
        QStringList list;
        for (QAction *action : menu->actions())
            list.append(action->text());
        return list;
    };

    QMenu *menu = shareMenuOf(pic.id);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), (QStringList {"Email", "Copy", "Show in File Manager", "Open With\u2026"}));
    menu->actions().first()->trigger();
    ASSERT_EQ(fake.fakeShare.calls.size(), 1);
    EXPECT_EQ(fake.fakeShare.calls.first().service, QStringLiteral("emailFile"));
    EXPECT_TRUE(fake.fakeShare.calls.first().argument.endsWith(QStringLiteral("/Image.png")));
    // Triggering an action from code runs it without closing the menu, so the menu is closed by
    // hand.
    menu->close();

    // The bar is kept while the note stays selected; its button shares the text as edited.
    store.select(card.id);
    CanvasActionBar *kept = bar();
    card.text = QStringLiteral("edited words");
    store.setItems({pic, card});
    store.select(card.id);
    // Without this the check below could pass merely because a new bar was built from the new
    // text.
    ASSERT_EQ(bar(), kept);
    menu = shareMenuOf(card.id);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), (QStringList {"Email", "Copy"}));
    menu->actions().at(1)->trigger();
    EXPECT_EQ(fake.fakePasteboard.string(), QStringLiteral("edited words"));
    menu->close();
}

TEST_F(EditingOverlaysTest, GripAndBadgeNameThemselvesAfterTheDelay)
{
    const CanvasItem box = textBox(100, 100, 200, 100);
    const CanvasItem pic = writtenPicture(400, 100, 200, 100);
    store.setItems({box, pic});
    store.select(box.id);
    settle();
    // Searches only the board's direct children and gives null if none has this name.
    const auto named = [this](const QString &name) -> HoverName * {
        for (HoverName *hover : board()->findChildren<HoverName *>(Qt::FindDirectChildrenOnly)) {
            if (hover->name() == name)
                return hover;
        }
        return nullptr;
    };
    // Both objects exist while just the box is selected, and the same pointers are used again
    // after the selection moves to the picture.
    HoverName *grip = named(QStringLiteral("Drag to resize"));
    HoverName *badge = named(QStringLiteral("Drag to move"));
    ASSERT_TRUE(grip && badge);
    const QPointF onGrip(286, 186);
    send(board(), QEvent::MouseMove, onGrip, Qt::NoButton, Qt::NoButton);
    // The clock is a fake one moved by hand: 0.39 is just short of the delay, and the 0.01 added
    // later completes 0.4.
    fake.advance(0.39);
    EXPECT_FALSE(grip->shown());
    // Moving within the grip does not start the delay again.
    send(board(), QEvent::MouseMove, onGrip + QPointF(3, 3), Qt::NoButton, Qt::NoButton);
    fake.advance(0.01);
    ASSERT_TRUE(grip->shown());
    // Centred under the 28-pt square at the box's bottom-right corner, 8 pt below it.
    const QRectF label = QRectF(grip->label()->geometry());
    const QPoint square = board()->mapTo(view, QPoint(286, 200));
    // The label's position is in the view's coordinates, so the middle of the square's bottom
    // edge, (286, 200) on the board, is mapped there first.
    EXPECT_NEAR(label.center().x(), square.x(), 1.5);
    EXPECT_EQ(label.top(), square.y() + 8);
    send(board(), QEvent::MouseMove, QPointF(150, 120), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(grip->shown());
    // A press on the grip takes its label away.
    send(board(), QEvent::MouseMove, onGrip, Qt::NoButton, Qt::NoButton);
    fake.advance(0.4);
    ASSERT_TRUE(grip->shown());
    send(board(), QEvent::MouseButtonPress, onGrip, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(grip->shown());
    send(board(), QEvent::MouseButtonRelease, onGrip, Qt::LeftButton, Qt::NoButton);

    store.select(pic.id);
    settle();
    // The badge's place is computed from the board's current state, so the board has to settle on
    // the new selection first.
    const QRectF badgeRect = SelectionOverlay(pic, board()->state(), board()->state().view).badgeRect();
    send(board(), QEvent::MouseMove, badgeRect.center(), Qt::NoButton, Qt::NoButton);
    fake.advance(0.4);
    EXPECT_TRUE(badge->shown());
    EXPECT_FALSE(grip->shown());
    // The pointer doesn't move here: losing the selection alone has to hide the label.
    store.setSelectedIDs({});
    settle();
    EXPECT_FALSE(badge->shown());
}
