/*
 * Drives the in-place editors of text boxes, text cards and titles through mouse, key and menu
 * events, and checks what reaches the store. Typing goes from the editor into store.draftText,
 * keyed by item id; ending the edit turns the draft into one undo step. An edit ends by a click
 * elsewhere or by setEditingID with nothing or another id. After a change to the store or
 * viewport, settle() has to run before the editors are looked at. One test compares grabbed
 * images, to see that opening the editor does not shift the text.
 */
#include "board_test_support.h"

#include "canvas/board/item_editors.h"
#include "canvas/document/canvas_window.h"
#include "canvas/items/text_box_layout.h"
#include "platform/undo_manager.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

using namespace BoardTest;

namespace {

// The fill "clear" makes this a text box, whose editor uses an 18 pixel font at zoom 1. Without a
// fill the same item is a text card, as a later test shows.
CanvasItem textBox(double x, double y, const QString &text, double w = 260, double h = 60)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    item.fill = QStringLiteral("clear");
    item.x = x;
    item.y = y;
    item.width = w;
    item.height = h;
    return item;
}

class TextBoxEditing : public BoardFixture
{
protected:
    TextBoxEditing()
    {
        store.setUndoManager(&undo);
        // Counts the store's typing reports. The tests expect one per edit, however many keys
        // follow.
        store.onTyping = [this] { ++typings; };
    }

    void click(QPointF at)
    {
        send(board(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(board(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        settle();
    }
    void doubleClick(QPointF at)
    {
        // A double click arrives in Qt as press, release, double-click press, release, so a full
        // click goes first.
        click(at);
        send(board(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        send(board(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        settle();
    }
    // Null while no text editor is open; a title has its own editor, titleEditor().
    QTextEdit *editor() const { return board()->editors().textEditor(); }
    void saveShot(const QString &name)
    {
        settle();
        const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(board()->grab().toImage().save(folder + QLatin1Char('/') + name));
    }

    UndoManager undo;
    int typings = 0;
};

} // namespace

TEST_F(TextBoxEditing, ANewBoxKeepsItsTypedTextAsOneStepThatUndoRemoves)
{
    viewport.setPlacingText(true);
    click(QPointF(300, 300));
    ASSERT_TRUE(store.editingID());
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->placeholderText(), QStringLiteral("Type here"));
    EXPECT_EQ(typings, 0) << "opening an editor is not typing";

    QTest::keyClicks(editor(), QStringLiteral("  hi"));
    EXPECT_EQ(typings, 1);
    EXPECT_EQ(store.draftText.value(*store.editingID()), QStringLiteral("  hi"));
    // A click on the empty board ends the edit; the leading spaces are kept as typed.
    click(QPointF(900, 650));

    EXPECT_FALSE(store.editingID());
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items()[0].text, QStringLiteral("  hi"));
    EXPECT_TRUE(store.draftText.isEmpty());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Add Text"));
    EXPECT_EQ(editor(), nullptr);
    undo.undo();
    EXPECT_TRUE(store.items().isEmpty());
}

TEST_F(TextBoxEditing, EmptyAndEmptiedBoxes)
{
    // The new box is dropped without an undo step, since nothing was ever typed into it.
    viewport.setPlacingText(true);
    click(QPointF(300, 300));
    click(QPointF(900, 650));
    EXPECT_TRUE(store.items().isEmpty()) << "an empty new box vanishes";
    EXPECT_FALSE(undo.canUndo());

    const CanvasItem box = textBox(100, 100, QStringLiteral("words"));
    store.setItems({box});
    settle();
    doubleClick(QPointF(150, 120));
    ASSERT_EQ(store.editingID(), box.id);
    editor()->selectAll();
    // Only spaces and a line break are left in the box. That counts as empty, so ending the edit
    // deletes the item, and the undo brings back the text from before the edit.
    QTest::keyClicks(editor(), QStringLiteral(" "));
    QTest::keyClick(editor(), Qt::Key_Return);
    QTest::keyClicks(editor(), QStringLiteral("  "));
    EXPECT_EQ(typings, 1);
    click(QPointF(900, 650));
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));
    undo.undo();
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items()[0].text, QStringLiteral("words"));
}

TEST_F(TextBoxEditing, AnEditWithoutTypingCommitsNothing)
{
    // An empty box and a note whose editor never appears: neither may be deleted or renamed.
    CanvasItem empty = textBox(100, 100, QString());
    CanvasItem note = CanvasTest::note(500, 100, 240, 180);
    note.title = QStringLiteral("Plan");
    store.setItems({empty, note});
    settle();
    // Taken after the setup, so that it catches a change made by merely opening or closing an
    // editor.
    const int changes = store.changeCount();
    store.setEditingID(empty.id);
    settle();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), QString());
    store.setEditingID(note.id);
    settle();
    store.setEditingID(std::nullopt);
    settle();
    EXPECT_EQ(store.items().size(), 2);
    EXPECT_EQ(store.items()[1].title, QStringLiteral("Plan"));
    EXPECT_EQ(typings, 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(store.changeCount(), changes);
}

TEST_F(TextBoxEditing, ExistingTextIsOneEditTextStepAndASaveWhileTypingKeepsIt)
{
    const CanvasItem box = textBox(100, 100, QStringLiteral("one"));
    store.setItems({box});
    settle();
    doubleClick(QPointF(150, 120));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("one"));
    QTest::keyClicks(editor(), QStringLiteral(" two"));
    EXPECT_EQ(typings, 1);
    // The edit is still open, and the file must already hold the typed words. Ending the edit
    // afterwards still gives an "Edit Text" step, and its undo returns to "one".
    ASSERT_TRUE(store.saveItems());
    EXPECT_TRUE(QString::fromUtf8(TestSupport::readFile(dir.path() + QStringLiteral("/canvas.json")))
                    .contains(QStringLiteral("one two")));
    store.setEditingID(std::nullopt);
    settle();
    EXPECT_EQ(store.items()[0].text, QStringLiteral("one two"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit Text"));
    undo.undo();
    EXPECT_EQ(store.items()[0].text, QStringLiteral("one"));
}

namespace {

// The first row and column of text inside the box, away from its outline's rounded corners.
QPoint firstInk(const QImage &image, const QRect &box, int radius)
{
    // Sampled near the bottom middle, which has to be free of text for the comparison to work.
    const QRgb background = image.pixel(box.center().x(), box.bottom() - 3);
    // Only pixels lighter than the background by more than 60 grey levels count, so this works for
    // light text on a dark box.
    const auto ink = [&](int x, int y) { return qGray(image.pixel(x, y)) - qGray(background) > 60; };
    QPoint first(-1, -1);
    // The outer loop stops after the first row with ink; the inner one may run on, as it sets the
    // same y again. Rows are searched from the top and columns from the left in separate scans, so
    // the point need not lie on a letter.
    for (int y = box.top() + 3; y < box.bottom() - 3 && first.y() < 0; ++y)
        for (int x = box.left() + radius + 2; x < box.right() - radius - 2; ++x)
            if (ink(x, y))
                first.setY(y);
    for (int x = box.left() + 3; x < box.right() - 3 && first.x() < 0; ++x)
        for (int y = box.top() + radius + 2; y < box.bottom() - radius - 2; ++y)
            if (ink(x, y))
                first.setX(x);
    return first;
}

} // namespace

TEST_F(TextBoxEditing, TheEditorsTextSitsWhereTheIdleTextWas)
{
    for (const double zoom : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        const CanvasItem box = textBox(100, 100, QStringLiteral("Hello board"), 260, 80);
        store.setItems({box});
        // Ends the edit of the previous round, so that the idle picture shows no editor.
        store.setEditingID(std::nullopt);
        viewport.setZoom(zoom);
        viewport.setPan(QSizeF(0, 0));
        settle();
        const QRect shown = viewport.view().toView(box.rect()).toAlignedRect();
        // The corner radius grows with the zoom and is rounded up: 4, 8 and 16.
        const int radius = int(std::ceil(8 * zoom));
        const QString suffix = QString::number(zoom);
        const QImage idle = board()->grab().toImage();
        saveShot(QStringLiteral("text_box_idle_zoom_%1.png").arg(suffix));
        store.setEditingID(box.id);
        settle();
        ASSERT_NE(editor(), nullptr);
        const QImage editing = board()->grab().toImage();
        saveShot(QStringLiteral("text_box_editing_zoom_%1.png").arg(suffix));
        const QPoint before = firstInk(idle, shown, radius);
        const QPoint after = firstInk(editing, shown, radius);
        // Without ink both points would be (-1, -1) and the comparisons would pass on nothing.
        ASSERT_GE(before.y(), 0);
        EXPECT_LE(std::abs(before.y() - after.y()), 1) << before.y() << " " << after.y();
        EXPECT_LE(std::abs(before.x() - after.x()), 1) << before.x() << " " << after.x();
        // Points times DPI over 72 gives pixels, so the expected size is 9, 18 and 36 for the
        // three zooms.
        EXPECT_EQ(editor()->font().pointSizeF() * editor()->logicalDpiY() / 72.0, 18 * zoom);
    }
}

TEST_F(TextBoxEditing, ATextCardEditsInItsOwnEditor)
{
    CanvasItem card = textBox(100, 100, QStringLiteral("card"), 260, 160);
    // Taking away the fill turns the box into a card, with a 14 pixel font and no placeholder.
    card.fill.reset();
    store.setItems({card});
    settle();
    store.setEditingID(card.id);
    settle();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("card"));
    EXPECT_TRUE(editor()->placeholderText().isEmpty());
    EXPECT_DOUBLE_EQ(editor()->font().pointSizeF() * editor()->logicalDpiY() / 72.0, 14);
    QTest::keyClicks(editor(), QStringLiteral(" text"));
    saveShot(QStringLiteral("text_card_editing.png"));
    store.setEditingID(std::nullopt);
    settle();
    EXPECT_EQ(store.items()[0].text, QStringLiteral("card text"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit Text"));
    EXPECT_EQ(typings, 1);
}

TEST_F(TextBoxEditing, TheEditorFollowsZoomAndPan)
{
    const CanvasItem box = textBox(100, 100, QStringLiteral("follow"));
    store.setItems({box});
    store.setEditingID(box.id);
    settle();
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), QStringLiteral("!"));
    viewport.setZoom(2);
    viewport.setPan(QSizeF(-50, 30));
    settle();
    ASSERT_NE(editor(), nullptr) << "the editor stays while the view moves";
    EXPECT_EQ(editor()->geometry(), viewport.view().toView(box.rect()).toAlignedRect());
    EXPECT_DOUBLE_EQ(editor()->font().pointSizeF() * editor()->logicalDpiY() / 72.0, 36);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("follow!"));
    EXPECT_EQ(store.draftText.value(box.id), QStringLiteral("follow!"));
}

// The editing menu of an open text box, note or frame title takes the canvas window's look.
TEST_F(TextBoxEditing, TheEditorsMenuTakesTheCanvasLook)
{
    CanvasItem note = CanvasTest::note(500, 100, 240, 180);
    note.title = QStringLiteral("Plans");
    const CanvasItem frame = CanvasTest::frame(100, 350, 400, 250);
    const CanvasItem box = textBox(100, 100, QStringLiteral("Hello board"));
    for (const bool light : {false, true}) {
        window.setPalette(CanvasWindow::canvasPalette(light));
        store.setLight(light);
        for (const CanvasItem &item : {box, note, frame}) {
            store.setItems({box, note, frame});
            store.setEditingID(item.id);
            settle();
            // QTextEdit takes its mouse and menu events on its viewport, so the event goes there.
            // When no text editor is open, the title editor is the field.
            QWidget *field = board()->editors().textEditor()
                ? static_cast<QWidget *>(board()->editors().textEditor()->viewport())
                : board()->editors().titleEditor();
            ASSERT_NE(field, nullptr);
            const QPoint at(5, 5);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
            QApplication::sendEvent(field, &event);
            // The menu has to be open by the time sendEvent returns, as it is looked up as the
            // active popup.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->palette().color(QPalette::Window), window.palette().color(QPalette::Window))
                << (light ? "light" : "dark");
            EXPECT_EQ(
                menu->palette().color(QPalette::WindowText), window.palette().color(QPalette::WindowText));
            // Otherwise the next round could find this menu instead of its own.
            menu->close();
            settle();
            store.setEditingID(std::nullopt);
        }
    }
}

// A text box at 41 %, in both looks, for a person to look at: every line whole.
TEST_F(TextBoxEditing, ATextBoxAtFortyOnePercent)
{
    CanvasItem box = textBox(100, 100,
        QStringLiteral("Thursday's review: bring the sketches, the typography samples and the "
                       "glossy proofs.\nAgenda last, questions first."),
        300, 40);
    for (const bool light : {false, true}) {
        window.setPalette(CanvasWindow::canvasPalette(light));
        store.setLight(light);
        store.setItems({box});
        // The item starts with a height of 40, so its height is fitted to the wrapped text before
        // the picture is taken.
        store.fitTextHeight(box.id);
        store.select(box.id);
        viewport.setZoom(0.41);
        viewport.setPan(QSizeF(0, 0));
        settle();
        saveShot(QStringLiteral("text_box_zoom_0.41_%1.png")
                     .arg(light ? QStringLiteral("light") : QStringLiteral("dark")));
    }
}
