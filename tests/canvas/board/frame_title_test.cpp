/*
 * Checks the title of a frame: editing it in place, the parts of the frame that react to the
 * pointer, its fill, and the position of the edit field over the drawn label. The fixture puts one
 * titled frame on the board. The tests start editing by a double click or through the store,
 * settle the board, and then read the store, the field or the grabbed pixels.
 */
#include "board_test_support.h"

#include "canvas/board/item_editors.h"
#include "canvas/items/frame_content.h"
#include "canvas/model/canvas_colors.h"
#include "platform/undo_manager.h"

#include <QDir>
#include <QTest>

using namespace BoardTest;

namespace {

class FrameTitle : public BoardFixture
{
protected:
    FrameTitle()
    {
        store.setUndoManager(&undo);
        frame.text = QStringLiteral("Dorel");
        store.setItems({frame});
        settle();
    }

    // Sends what Qt delivers for a double click: press, release, double-click press, release. The
    // board settles after each half, so the second half meets the state the first one left.
    void doubleClick(QPointF at)
    {
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
            send(board(), type, at, Qt::LeftButton, Qt::LeftButton);
            send(board(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            settle();
        }
    }

    UndoManager undo;
    // This is the test's own copy: changing it has no effect on the board until it is passed to
    // `setItems()` again.
    CanvasItem frame = CanvasTest::frame(100, 100, 500, 400);
};

} // namespace

TEST_F(FrameTitle, AnEmptiedTitleIsOneEditTextStepAndReadsDorel)
{
    // 15 pt below the frame's top edge, inside the title band, which is 34 high at zoom 1.
    doubleClick(QPointF(200, 115));
    ASSERT_EQ(store.editingID(), frame.id);
    QLineEdit *field = board()->editors().titleEditor();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("Dorel"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Dorel"));
    // The field takes clicks in the band only: the frame's middle still reaches the board.
    EXPECT_EQ(board()->childAt(QPoint(300, 300)), nullptr);

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_FALSE(store.editingID());
    // The stored text has to be looked at as well: an empty title is shown as the same word it had
    // before, so `titleText()` alone could not tell the two apart.
    EXPECT_EQ(store.items()[0].text, QString());
    EXPECT_EQ(FrameContent::titleText(store.items()[0]), QStringLiteral("Dorel"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit Text"));
    undo.undo();
    EXPECT_EQ(store.items()[0].text, QStringLiteral("Dorel"));
}

TEST_F(FrameTitle, TheBandAtZoomHalfAndTheFills)
{
    viewport.setZoom(0.5);
    viewport.setPan(QSizeF(0, 0));
    settle();
    const QRectF shown = viewport.view().toView(frame.rect());
    EXPECT_EQ(board()->hitAt(shown.topLeft() + QPointF(100, 16)).id, frame.id) << "the band is 17 points";
    EXPECT_NE(board()->hitAt(shown.topLeft() + QPointF(100, 18)).id, frame.id);
    // Inside the frame but below the band there is no hit, so items and board there stay within
    // reach. The left border, 4 pt in, does react.
    EXPECT_NE(board()->hitAt(shown.topLeft() + QPointF(20, 20)).id, frame.id);
    EXPECT_EQ(board()->hitAt(shown.topLeft() + QPointF(4, 100)).id, frame.id);

    EXPECT_EQ(FrameContent::fill(frame, Qt::black), QColor::fromRgbF(0, 0, 0, 0.05f));
    frame.color = QStringLiteral("teal");
    EXPECT_NEAR(FrameContent::fill(frame, Qt::black).alphaF(), 0.14, 0.005);
    // `rgb()` leaves the alpha out, so only the colour is compared; the 0.14 was checked above.
    EXPECT_EQ(FrameContent::fill(frame, Qt::black).rgb(), fillColor(frame.color)->rgb());

    CanvasItem link;
    link.id = QUuid::createUuid();
    link.kind = QStringLiteral("link");
    link.url = QStringLiteral("https://www.example.com/a/page");
    link.linkTitle
        = QStringLiteral("A page with a title long enough to need a second line and then some more");
    link.x = 1400;
    link.y = 100;
    link.width = 280;
    link.height = 300;
    store.setItems({frame, CanvasTest::frame(700, 100, 200, 150), link});
    settle();
    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(board()->grab().save(folder + QStringLiteral("/frames_and_link_zoom_half.png")));
}

namespace {

// The ink of light text on the board inside `area`: the box of pixels much brighter than the
// frame's fill.
QRect inkIn(const QImage &image, const QRect &area)
{
    // Starts as a null rectangle, which takes on the first bright pixel's box when united with it.
    // If there is none it stays empty, and the caller checks for that. `area` has to lie within
    // the image.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

// The title field opens with its text exactly where the label's was, at every zoom.
TEST_F(FrameTitle, TheFieldsTextStandsOnTheLabel)
{
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        // Ends the editing of the previous zoom; otherwise the field would be measured in place of
        // the label.
        store.setEditingID(std::nullopt);
        viewport.setZoom(zoom);
        viewport.setPan(QSizeF(0, 0));
        settle();
        const QRectF shown = viewport.view().toView(frame.rect());
        const QRect band
            = QRectF(shown.left(), shown.top(), std::min(300.0, shown.width()), 34 * zoom).toAlignedRect();
        const QRect label = inkIn(board()->grab().toImage(), band);
        ASSERT_FALSE(label.isEmpty());
        store.setEditingID(frame.id);
        settle();
        ASSERT_NE(board()->editors().titleEditor(), nullptr);
        // A selection's highlight could be bright enough to count as ink.
        board()->editors().titleEditor()->deselect();
        settle();
        // Left of the caret, which stands after the text.
        const QRect field
            = inkIn(board()->grab().toImage(), band.intersected(QRect(0, 0, label.right() - 1, 10000)));
        // Only left and top are compared, because the searched area was cut at the label's right
        // end. One pixel is allowed for rounding.
        EXPECT_LE(std::abs(field.left() - label.left()), 1) << field.left() << " " << label.left();
        EXPECT_LE(std::abs(field.top() - label.top()), 1) << field.top() << " " << label.top();
    }
}
