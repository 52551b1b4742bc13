/*
 * Drives notes on a live board with synthetic mouse, key and accessibility input, and checks the
 * store, the undo stack and the painted pixels afterwards. A note moves between three states,
 * selected, edited through two text fields, or drawn on with a pen row beside it, and the store
 * holds which one applies. The fixture's helpers ask the layout where a note's parts stand now and
 * send events there, then call settle() before results are read. Rectangles, editors and the pen
 * row belong to the current state, so the tests fetch them again after a change. Several tests
 * also write screenshots to the build directory, where for some the only check is that saving
 * worked.
 */
#include "board_test_support.h"

#include "canvas/board/draw_overlay.h"
#include "canvas/board/item_editors.h"
#include "canvas/board/item_grip.h"
#include "canvas/board/note_pen_row.h"
#include "canvas/items/note_layout.h"
#include "platform/undo_manager.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextEdit>

using namespace BoardTest;

namespace {

// Points are a flat list of x, y pairs, each a fraction of the note's width or height from 0 to 1,
// so a mark keeps its place when the note is resized or zoomed. An even count is expected.
NoteMark markOf(const QList<double> &points, const QString &color = QStringLiteral("ink"), double width = 2.5,
    std::optional<bool> highlighter = std::nullopt)
{
    return NoteMark {points, color, width, highlighter};
}

// The title is set even when the string passed is empty, which leaves an optional that holds an
// empty title. A test that needs a note with no title at all has to reset it afterwards.
CanvasItem makeNote(double x, double y, double w, double h, const QString &title, const QString &text)
{
    CanvasItem item = CanvasTest::note(x, y, w, h);
    item.color = QStringLiteral("peach");
    item.title = title;
    item.text = text;
    return item;
}

class NoteEditing : public BoardFixture
{
protected:
    // The members declared further down are already constructed when this body runs, so the undo
    // manager and the note can be used here. The note starts out neither selected nor edited.
    NoteEditing()
    {
        store.setUndoManager(&undo);
        store.onTyping = [this] { ++typings; };
        store.setItems({note});
        settle();
    }

    // The move comes first so that the board knows what the pointer is over before the press. No
    // double-click event is sent, so two calls at one place act as two single clicks, which is
    // what select-then-edit needs.
    void click(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        send(board(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        send(board(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        send(board(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
        settle();
    }
    // The note's layout as the board shows it now, with its buttons while hovered.
    NoteLayout layout(const QUuid &id, bool hovering = true) const
    {
        // The item must be on the board, as the pointer is used right after the check. Apart from
        // hovering, the flags come from the board's own state, and the result is in view
        // coordinates: after a zoom, a pan or a change between editing and drawing, ask for it
        // again.
        const CanvasItem *item = board()->state().find(id);
        EXPECT_NE(item, nullptr);
        const BoardState &state = board()->state();
        return NoteLayout::of(*item, state.view.toView(item->rect()), state.view.zoom,
            {state.editingID == id, state.drawingNoteID == id, hovering, state.selectedIDs.contains(id),
                state.light});
    }
    QLineEdit *title() const { return board()->editors().titleEditor(); }
    // The window's focus, whether or not the offscreen window is the active one.
    static bool focused(const QWidget *widget) { return widget->window()->focusWidget() == widget; }
    // Both editors are looked up at every call rather than kept, since they come and go with the
    // edit: this one is null once drawing has replaced typing. Tests check for null before using
    // it.
    QTextEdit *body() const { return board()->editors().textEditor(); }

    UndoManager undo;
    // Counts the store's typing callbacks. Opening the editors adds nothing, and an edit adds one
    // however many keys are pressed and whichever of the two fields they go to.
    int typings = 0;
    CanvasItem note = makeNote(100, 100, 300, 200, QStringLiteral("Plan"), QStringLiteral("Buy milk"));
};

} // namespace

TEST_F(NoteEditing, AClickOnASelectedNotesTitleEditsWithTheTitleFocused)
{
    const QPointF titleAt = layout(note.id).title.center();
    click(titleAt);
    EXPECT_FALSE(store.editingID()) << "the first click selects";
    EXPECT_TRUE(store.selectedIDs().contains(note.id));
    click(titleAt);
    ASSERT_EQ(store.editingID(), note.id);
    ASSERT_NE(title(), nullptr);
    ASSERT_NE(body(), nullptr);
    EXPECT_TRUE(focused(title()));
    EXPECT_EQ(title()->text(), QStringLiteral("Plan"));
    EXPECT_EQ(title()->placeholderText(), QStringLiteral("Title"));
    EXPECT_EQ(body()->toPlainText(), QStringLiteral("Buy milk"));
    EXPECT_EQ(typings, 0);

    // The buttons stay the board's: the editors take clicks only where they stand.
    const NoteLayout editing = layout(note.id);
    EXPECT_EQ(board()->childAt(editing.toggle.center().toPoint()), nullptr);
    EXPECT_NE(board()->childAt(editing.body.center().toPoint()), nullptr);

    // Return in the title goes on to the body; the title alone is "Rename Note".
    title()->selectAll();
    QTest::keyClicks(title(), QStringLiteral("Shopping"));
    QTest::keyClick(title(), Qt::Key_Return);
    EXPECT_TRUE(focused(body()));
    EXPECT_EQ(store.editingID(), note.id);
    // This point is outside the note, which covers 100 to 400 by 100 to 300, so the click lands on
    // empty board and ends the edit. Ending it is what commits the title; Return merely moved the
    // focus.
    click(QPointF(900, 650));
    EXPECT_FALSE(store.editingID());
    EXPECT_EQ(store.items()[0].title, QStringLiteral("Shopping"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Rename Note"));
    EXPECT_EQ(typings, 1);
    undo.undo();
    EXPECT_EQ(store.items()[0].title, QStringLiteral("Plan"));
}

// Moving the focus between the fields must neither end the edit nor commit half of it. Both texts
// wait until the editing id is cleared and are then stored together, so a single undo restores
// both and leaves nothing more to undo.
TEST_F(NoteEditing, TitleAndBodyCommitAsOneStep)
{
    store.select(note.id);
    settle();
    click(layout(note.id).body.center());
    ASSERT_EQ(store.editingID(), note.id);
    ASSERT_NE(body(), nullptr);
    EXPECT_TRUE(focused(body())) << "an edit begun from the body focuses the body";
    QTest::keyClicks(body(), QStringLiteral(" and eggs"));
    title()->setFocus();
    title()->selectAll();
    QTest::keyClicks(title(), QStringLiteral("Errands"));
    EXPECT_EQ(typings, 1);
    store.setEditingID(std::nullopt);
    settle();
    EXPECT_EQ(store.items()[0].text, QStringLiteral("Buy milk and eggs"));
    EXPECT_EQ(store.items()[0].title, QStringLiteral("Errands"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit Text"));
    undo.undo();
    EXPECT_EQ(store.items()[0].text, QStringLiteral("Buy milk"));
    EXPECT_EQ(store.items()[0].title, QStringLiteral("Plan"));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(NoteEditing, ADoubleClickEditsTheBodyAndAnEmptyTitleFieldShowsItsPlaceholder)
{
    CanvasItem untitled = makeNote(500, 300, 240, 180, QString(), QStringLiteral("x"));
    // makeNote() would leave an empty title in place; resetting it gives the case of a note that
    // has none.
    untitled.title.reset();
    store.setItems({note, untitled});
    settle();
    const QPointF at = layout(untitled.id).title.center();
    // A double click arrives in Qt as press, release, double click, release, so the whole sequence
    // is sent by hand. It is aimed at the title on purpose: the body must get the focus all the
    // same, unlike a single click on a selected note's title.
    send(board(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(board(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    send(board(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    send(board(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    settle();
    ASSERT_EQ(store.editingID(), untitled.id);
    EXPECT_EQ(title()->text(), QString());
    EXPECT_EQ(title()->placeholderText(), QStringLiteral("Title"));
    EXPECT_TRUE(focused(body()));
}

// Editing and drawing exclude each other: entering drawing clears the editing id and removes the
// editors. The same button leads back out, so its rectangle is asked for again before each click,
// as the layout differs between the two states.
TEST_F(NoteEditing, TheToggleEntersAndLeavesDrawing)
{
    store.setEditingID(note.id);
    settle();
    click(layout(note.id).toggle.center());
    EXPECT_EQ(store.drawingNoteID(), note.id);
    EXPECT_FALSE(store.editingID()) << "drawing ends the edit";
    EXPECT_EQ(layout(note.id).toggleWord, QStringLiteral("Type"));
    EXPECT_EQ(body(), nullptr);
    // Title and body take no clicks while drawing.
    EXPECT_EQ(board()->hitAt(layout(note.id).title.center()).part, int(NoteLayout::None));
    click(layout(note.id).title.center());
    EXPECT_FALSE(store.editingID()) << "the drawing surface takes the click: a dot";
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Draw"));
    EXPECT_EQ(store.drawingNoteID(), note.id);
    click(layout(note.id).toggle.center());
    EXPECT_FALSE(store.drawingNoteID());
}

// Undo brings the note back but not the drawing mode it was deleted in. If the drawing id outlived
// the note, the restored note would come up in drawing mode without anyone having asked for it.
TEST_F(NoteEditing, DeletingWhileDrawingLeavesDrawingFirst)
{
    store.startDrawing(note.id);
    settle();
    click(layout(note.id).deleteButton.center());
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_FALSE(store.drawingNoteID());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));
    undo.undo();
    settle();
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_FALSE(store.drawingNoteID());
}

// Whether a note is narrow depends on its canvas width, not on its size on screen. The 200-unit
// note keeps its delete button at zoom 0.5, where it is 100 pixels wide, while the 120-unit note
// has none even at zoom 2, where it is 240.
TEST_F(NoteEditing, HitTargetsFollowTheZoomAndTheNarrowRule)
{
    const CanvasItem narrow = makeNote(100, 100, 120, 150, QStringLiteral("N"), QStringLiteral("n"));
    const CanvasItem middle = makeNote(300, 100, 200, 150, QStringLiteral("M"), QStringLiteral("m"));
    store.setItems({narrow, middle});
    for (const double zoom : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        viewport.setZoom(zoom);
        viewport.setPan(QSizeF(0, 0));
        settle();
        for (const CanvasItem &item : {narrow, middle}) {
            const NoteLayout shown = layout(item.id);
            // The pointer is brought over the note before the hits are asked for, matching
            // layout(), which by default describes a hovered note with its buttons.
            send(board(), QEvent::MouseMove, shown.toggle.center(), Qt::NoButton, Qt::NoButton);
            EXPECT_EQ(board()->hitAt(shown.toggle.center()),
                (HitTarget {HitTarget::Layer::Item, item.id, NoteLayout::Toggle}));
            EXPECT_EQ(board()->hitAt(shown.title.center()).part, int(NoteLayout::Title));
            EXPECT_EQ(board()->hitAt(shown.body.center()).part, int(NoteLayout::Body));
            EXPECT_DOUBLE_EQ(shown.header.height(), 24 * zoom);
            if (item.id == narrow.id) {
                EXPECT_TRUE(shown.deleteButton.isEmpty());
            } else {
                EXPECT_EQ(board()->hitAt(shown.deleteButton.center()).part, int(NoteLayout::Delete));
            }
        }
    }
}

TEST_F(NoteEditing, TheGripStopsAtItsFloors)
{
    const CanvasItem small = makeNote(600, 100, 120, 90, QStringLiteral("S"), QStringLiteral("s"));
    store.setItems({note, small});
    settle();
    struct Case
    {
        QUuid id;
        QPointF by;
        QSizeF size;
    };
    // The first drag would take 300 by 200 down to less than nothing and stops at 140 by 100. The
    // small note is already below that floor: it must not shrink, nor jump up to the floor. The
    // last case starts from the size the second left and grows freely, 120 + 40 by 90 + 30.
    const Case cases[] = {
        {note.id, QPointF(-400, -400), QSizeF(140, 100)},
        {small.id, QPointF(-50, -50), QSizeF(120, 90)},
        {small.id, QPointF(40, 30), QSizeF(160, 120)},
    };
    for (const Case &c : cases) {
        // The item is looked up again for every case, so the drag starts from the grip's current
        // place; the last two cases act on the same note.
        const CanvasItem *item = board()->state().find(c.id);
        const QPointF from = ItemGrip::square(viewport.view().toView(item->rect())).center();
        EXPECT_EQ(board()->hitAt(from).part, ItemGrip::part);
        drag(board(), {from, from + c.by / 2, from + c.by});
        settle();
        EXPECT_EQ(board()->state().find(c.id)->rect().size(), c.size);
    }
}

// A grip belongs to its note: under a picture laid over it, it is neither drawn nor hit, and a
// drag there takes the picture, in either look.
TEST_F(NoteEditing, APictureOverANotesGripCoversItForDrawingAndDragging)
{
    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    for (const bool light : {true, false}) {
        // The note ends at (320, 260) and the picture covers 250 to 450 by 200 to 350, so the
        // note's bottom right corner, where the grip sits, is well inside the picture.
        const CanvasItem covered = makeNote(100, 100, 220, 160, QStringLiteral("Under"), QStringLiteral("x"));
        const CanvasItem photo = CanvasTest::picture(250, 200, 200, 150);
        QImage pixels(200, 150, QImage::Format_RGB32);
        pixels.fill(QColor(30, 90, 160));
        ASSERT_TRUE(pixels.save(dir.filePath(*photo.imageName)));
        store.setLight(light);
        const QRectF grip = ItemGrip::square(viewport.view().toView(covered.rect()));
        // Settles before it grabs, so that it can follow a change to the store directly, and takes
        // only the grip's square. Differences elsewhere on the board, such as the note's visible
        // part, therefore don't count.
        const auto gripPixels = [this, &grip] {
            settle();
            return board()->grab(grip.toAlignedRect()).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        store.setItems({photo});
        // The reference is the same square with no note on the board. With the note added beneath,
        // the pixels may differ by no more than 2 levels; a grip showing through would exceed
        // that, as the uncovered case further down confirms.
        const QImage pictureAlone = gripPixels();
        store.setItems({covered, photo});
        const QImage pictureOverNote = gripPixels();
        board()->grab().save(
            folder + QStringLiteral("/note-grip-covered-%1.png").arg(light ? "light" : "dark"));
        EXPECT_LE(largestDifference(pictureAlone, pictureOverNote), 2) << "a covered grip is drawn";

        const QPointF from = grip.center();
        send(board(), QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        const HitTarget under = board()->hitAt(from);
        EXPECT_EQ(under.id, photo.id);
        EXPECT_NE(under.part, ItemGrip::part);
        drag(board(), {from, from + QPointF(51, 36), from + QPointF(102, 72)});
        settle();
        EXPECT_EQ(board()->state().find(covered.id)->rect(), covered.rect());
        EXPECT_EQ(
            board()->state().find(photo.id)->rect().topLeft(), photo.rect().topLeft() + QPointF(102, 72));

        // Uncovered, the same grip is drawn and resizes its note.
        store.setItems({covered});
        EXPECT_GT(largestDifference(pictureAlone, gripPixels()), 2);
        EXPECT_EQ(board()->hitAt(from).part, ItemGrip::part);
        drag(board(), {from, from + QPointF(51, 36), from + QPointF(102, 72)});
        settle();
        // The same drag that moved the picture now resizes the note: 220 + 102 by 160 + 72.
        EXPECT_EQ(board()->state().find(covered.id)->rect().size(), QSizeF(322, 232));
    }
}

TEST_F(NoteEditing, ScreenshotsOfEachLook)
{
    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    QList<CanvasItem> notes;
    const char *colours[] = {"sky", "rose", "peach", "lilac", "peri", "stone"};
    for (int i = 0; i < 6; ++i) {
        // Three columns 250 apart and two rows 330 apart; index 4, for example, goes to (280,
        // 360). Every second note is solid, so the pictures show both kinds of fill.
        CanvasItem item = makeNote(30 + (i % 3) * 250, 30 + (i / 3) * 330, 230, 170,
            QString::fromLatin1(colours[i]).toUpper(),
            QStringLiteral("Bring the samples and the printed plan."));
        item.color = QString::fromLatin1(colours[i]);
        if (i % 2 == 1)
            item.fill = QStringLiteral("solid");
        if (i == 2) {
            item.marks = QList<NoteMark> {markOf({0.1, 0.8, 0.3, 0.7, 0.5, 0.85, 0.9, 0.75}),
                markOf({0.1, 0.45, 0.9, 0.45}, QStringLiteral("tint-sky"), 14, true)};
        }
        notes.append(item);
    }
    CanvasItem narrow = makeNote(800, 30, 120, 150, QStringLiteral("Narrow note"), QString());
    CanvasItem empty = makeNote(800, 220, 180, 130, QString(), QString());
    notes << narrow << empty;
    store.setItems(notes);
    store.select(empty.id);
    settle();
    for (const bool light : {false, true}) {
        store.setLight(light);
        // The first note hovered (its buttons), the second drawn on, the third edited.
        store.setDrawingNoteID(notes[1].id);
        settle();
        send(board(), QEvent::MouseMove, layout(notes[0].id).card.center(), Qt::NoButton, Qt::NoButton);
        settle();
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        EXPECT_TRUE(view->grab().toImage().save(folder + QStringLiteral("/notes_%1.png").arg(look)));
        store.setDrawingNoteID(std::nullopt);
        store.setEditingID(notes[3].id);
        viewport.setZoom(2);
        // The zoom scales first and the pan is added in view points: the edited note's corner at
        // (30, 360) becomes (60, 720) and then (40, 40), near the board's top left.
        viewport.setPan(QSizeF(-20, -680));
        settle();
        EXPECT_TRUE(
            view->grab().toImage().save(folder + QStringLiteral("/notes_editing_zoom_2_%1.png").arg(look)));
        // Puts editing, zoom and pan back, so that the light pass starts from the same view as the
        // dark one.
        store.setEditingID(std::nullopt);
        viewport.setZoom(1);
        viewport.setPan(QSizeF(0, 0));
        settle();
    }
}

namespace {

// The first row and column inside `area` where the note's ink stands out from its fill.
QPoint firstInk(const QImage &image, const QRect &area, QRgb fill)
{
    // Ink is told from fill by grey level alone, more than 60 apart, so faint antialiased edge
    // pixels are skipped. The row and the column come from separate scans and may belong to
    // different letters; the point itself need not be ink. Without any ink the result is (-1, -1).
    const auto ink = [&](int x, int y) { return std::abs(qGray(image.pixel(x, y)) - qGray(fill)) > 60; };
    QPoint first(-1, -1);
    for (int y = area.top(); y <= area.bottom() && first.y() < 0; ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink(x, y))
                first.setY(y);
    for (int x = area.left(); x <= area.right() && first.x() < 0; ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (ink(x, y))
                first.setX(x);
    return first;
}

} // namespace

TEST_F(NoteEditing, TheEditorsStandWhereTheLabelsWere)
{
    for (const double zoom : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        viewport.setZoom(zoom);
        viewport.setPan(QSizeF(0, 0));
        settle();
        // Taken before the edit begins and without hover, so the label's rectangles are known
        // while the labels are still painted. The same areas are then searched in both pictures.
        const NoteLayout idle = layout(note.id, false);
        const QImage before = board()->grab().toImage();
        store.setEditingID(note.id);
        settle();
        ASSERT_NE(body(), nullptr);
        const QImage after = board()->grab().toImage();
        const QRgb fill = before.pixel(idle.body.bottomRight().toPoint() - QPoint(4, 4));
        // The areas reach 3 pixels further up and left than the labels, so text that shifts that
        // way in the editor is still found rather than cut off at the search's border.
        const QRect titleArea = idle.title.adjusted(-3, -3, 0, 3).toAlignedRect();
        const QRect bodyArea = idle.body.adjusted(-3, -3, 0, 0).toAlignedRect();
        for (const QRect &area : {titleArea, bodyArea}) {
            const QPoint was = firstInk(before, area, fill);
            const QPoint is = firstInk(after, area, fill);
            // The label's ink must really have been found. Otherwise -1 in both pictures would
            // pass for an exact match.
            ASSERT_GE(was.y(), 0);
            EXPECT_LE(std::abs(was.y() - is.y()), 1) << was.y() << " " << is.y();
            EXPECT_LE(std::abs(was.x() - is.x()), 1) << was.x() << " " << is.x();
        }
        // Points times dots per inch over 72 gives pixels, so the check holds at whatever
        // resolution the widget reports. At zoom 2 the body must be 28 pixels and the title 30.
        EXPECT_DOUBLE_EQ(body()->font().pointSizeF() * body()->logicalDpiY() / 72.0, 14 * zoom);
        EXPECT_DOUBLE_EQ(title()->font().pointSizeF() * title()->logicalDpiY() / 72.0, 15 * zoom);
        store.setEditingID(std::nullopt);
        settle();
    }
}

TEST_F(NoteEditing, DraggingOnANoteInDrawingModeDrawsAndErases)
{
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        store.setItems({note});
        // Pen, items and undo stack are reset for each zoom. The previous pass ended with another
        // pen, and its leftover steps would blur what the action names below refer to.
        store.setNotePen(NotePen {});
        undo.removeAllActions();
        viewport.setZoom(zoom);
        viewport.setPan(QSizeF(0, 0));
        store.startDrawing(note.id);
        settle();
        const QRectF card = viewport.view().toView(note.rect());
        // The offset is in canvas units and scaled to the view. Starting 30 units into a note 300
        // wide makes the mark's first x 0.1, at either zoom.
        const QPointF start = card.topLeft() + QPointF(30, 120) * zoom;
        send(board(), QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(board()->cursor().shape(), Qt::CrossCursor);
        // A drag that leaves the note is clamped to its edge; a colour chosen mid-drag does not
        // split the stroke, whose mark takes the pen of its end.
        send(board(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(board(), QEvent::MouseMove, start + QPointF(100, 20) * zoom, Qt::NoButton, Qt::LeftButton);
        // The stroke shows while it is drawn, over the note's picture.
        const QPoint along = (start + QPointF(50, 10) * zoom).toPoint();
        const QPoint beside = (start + QPointF(50, 40) * zoom).toPoint();
        const QImage drawing = board()->grab().toImage();
        EXPECT_NE(drawing.pixel(along), drawing.pixel(beside));
        store.setNotePen(NotePen {NotePen::Tool::Pen, QStringLiteral("rose")});
        send(board(), QEvent::MouseMove, start + QPointF(400, 40) * zoom, Qt::NoButton, Qt::LeftButton);
        send(board(), QEvent::MouseButtonRelease, start + QPointF(400, 40) * zoom, Qt::LeftButton,
            Qt::NoButton);
        settle();
        ASSERT_TRUE(store.items()[0].marks);
        ASSERT_EQ(store.items()[0].marks->size(), 1);
        const NoteMark mark = store.items()[0].marks->first();
        // The list ends with an x, y pair, so the last x is the second value from the end. The
        // drag went to 430 units across a 300-unit note and must be held at 1.0.
        EXPECT_EQ(mark.points.value(mark.points.size() - 2), 1.0);
        EXPECT_EQ(mark.points.value(0), 0.1);
        EXPECT_EQ(mark.color, QStringLiteral("rose"));
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("Draw"));
        EXPECT_EQ(store.drawingNoteID(), note.id) << "the note stays put and in drawing mode";
        EXPECT_EQ(store.items()[0].rect(), note.rect());

        NotePen eraser = store.notePen();
        eraser.tool = NotePen::Tool::Eraser;
        store.setNotePen(eraser);
        settle();
        send(board(), QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
        EXPECT_NE(board()->cursor().shape(), Qt::CrossCursor) << "the eraser has its own cursor";
        fake.advance(1);
        // The eraser follows the stroke itself: (60, 12) and (100, 20) both lie on its first
        // segment. It starts past the stroke's beginning and stops before its end, so ink must
        // remain on both sides of the cut.
        drag(board(),
            {start + QPointF(60, 12) * zoom, start + QPointF(100, 20) * zoom,
                start + QPointF(140, 28) * zoom});
        settle();
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("Erase"));
        EXPECT_FALSE(store.erasing);
        EXPECT_GE(store.items()[0].marks->size(), 2) << "the cut mark survives in pieces";
        undo.undo();
        // Marks are compared by value, so the undone drag has to bring back the mark with the same
        // points, colour and width, not just a mark in its place.
        EXPECT_EQ(store.items()[0].marks, QList<NoteMark> {mark}) << "the whole drag was one step";
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("Draw"));
        fake.advance(1);
    }
}

namespace {

// Marks wandering over the whole note, in both colours of ink and a highlighter now and then.
QList<NoteMark> wanderingMarks(int count)
{
    QList<NoteMark> marks;
    // The fixed seed gives the same marks in every run, which makes a failure repeatable. Each
    // mark has 30 points, every one at most 0.05 from the last along either axis and clamped to
    // the note.
    QRandomGenerator random(5);
    for (int m = 0; m < count; ++m) {
        QList<double> points;
        double x = random.bounded(1.0);
        double y = random.bounded(1.0);
        for (int p = 0; p < 30; ++p) {
            x = std::clamp(x + random.bounded(0.1) - 0.05, 0.0, 1.0);
            y = std::clamp(y + random.bounded(0.1) - 0.05, 0.0, 1.0);
            points << x << y;
        }
        marks.append(m % 7 == 3 ? markOf(points, QStringLiteral("tint-sky"), 14, true)
                                : markOf(points, m % 2 ? QStringLiteral("ink") : QStringLiteral("rose")));
    }
    return marks;
}

} // namespace

// Erasing changes a note step by step while the board keeps its earlier drawing. After every step
// the board must look exactly like one that has drawn the remaining marks from scratch, so a stale
// patch left by a cut shows up as a difference.
TEST_F(NoteEditing, EraserStepsShowTheNoteAsABoardMadeAfreshDoes)
{
    CanvasItem drawn = note;
    drawn.marks = wanderingMarks(60);
    const QList<QPointF> path {{60, 40}, {90, 70}, {150, 90}, {200, 60}, {240, 150}, {120, 170}};
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        store.setItems({drawn});
        store.setLight(light);
        store.startDrawing(drawn.id);
        store.setNotePen(NotePen {NotePen::Tool::Eraser, QStringLiteral("ink")});
        settle();
        const QPointF corner = viewport.view().toView(drawn.rect()).topLeft();
        send(board(), QEvent::MouseMove, corner + path.first(), Qt::NoButton, Qt::NoButton);
        settle();
        // What a board made afresh on the same store shows, the pointer resting where it is here.
        const auto afresh = [&](QPointF pointer) {
            // The second view shares the store, settings and viewport, and belongs to the local
            // window, so it is destroyed with it on return and does not linger as another listener
            // during later steps. The pointer is sent after the first settle, once there is
            // something for it to hover.
            QWidget other;
            other.resize(window.size());
            auto *fresh = new CanvasView(&store, &settings, &viewport, {}, {}, &other);
            fresh->resize(other.size());
            other.show();
            fake.settle();
            send(fresh->board(), QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton);
            fake.settle();
            return fresh->board()->grab().toImage();
        };
        send(board(), QEvent::MouseButtonPress, corner + path.first(), Qt::LeftButton, Qt::LeftButton);
        QList<NoteMark> before = *store.items()[0].marks;
        for (const QPointF &step : path.mid(1)) {
            SCOPED_TRACE(step.x());
            send(board(), QEvent::MouseMove, corner + step, Qt::NoButton, Qt::LeftButton);
            fake.settle();
            // A step that cut nothing would leave the picture as it was and make the comparison
            // below prove little, so the path has to change the marks each time.
            ASSERT_NE(*store.items()[0].marks, before) << "each step cuts";
            before = *store.items()[0].marks;
            EXPECT_EQ(board()->grab().toImage(), afresh(corner + step));
        }
        send(board(), QEvent::MouseButtonRelease, corner + path.last(), Qt::LeftButton, Qt::NoButton);
        settle();
        EXPECT_EQ(board()->grab().toImage(), afresh(corner + path.last()));
        store.setDrawingNoteID(std::nullopt);
        settle();
    }
}

TEST_F(NoteEditing, ThePenRow)
{
    // Only the last two of the four colours depend on the argument. Buttons are named from 0, so
    // "colour 1" is black in either list, while "colour 3" is the last entry, tint-sky or rose.
    EXPECT_EQ(NotePenRow::colourKeys(true), QStringList({"ink", "black", "tint-peach", "tint-sky"}));
    EXPECT_EQ(NotePenRow::colourKeys(false), QStringList({"ink", "black", "peri", "rose"}));
    // The row goes above a note whose bottom lies within 114 points of the board's bottom.
    const QSizeF boardSize(1000, 600);
    const QSize capsule(274, NotePenRow::rowHeight);
    // With a height of 385 the note ends at 485, which leaves 115 points, and the row goes 8 below
    // it. One more point leaves 114 and sends it above. The shadow margin is subtracted because
    // the widget is that much larger than the visible capsule on each side.
    EXPECT_EQ(NotePenRow::placement(QRectF(50, 100, 200, 385), boardSize, capsule),
        QPoint(50 - NotePenRow::shadowMargin, 485 + 8 - NotePenRow::shadowMargin));
    EXPECT_EQ(NotePenRow::placement(QRectF(50, 100, 200, 386), boardSize, capsule).y(),
        100 - 42 - NotePenRow::shadowMargin);

    store.startDrawing(note.id);
    settle();
    NotePenRow *row = board()->penRow();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    QAbstractButton *undoStroke = row->button(QStringLiteral("Undo stroke"));
    EXPECT_FALSE(undoStroke->isEnabled());
    const QPointF start = viewport.view().toView(note.rect()).topLeft() + QPointF(40, 120);
    drag(board(), {start, start + QPointF(80, 10)});
    settle();
    EXPECT_TRUE(undoStroke->isEnabled()) << "after a stroke";

    // A colour chosen while erasing picks the pen; the pen clicked while current leaves drawing.
    row->button(QStringLiteral("Eraser"))->click();
    EXPECT_EQ(store.notePen().tool, NotePen::Tool::Eraser);
    row->button(QStringLiteral("colour 1"))->click();
    EXPECT_EQ(store.notePen().tool, NotePen::Tool::Pen);
    EXPECT_EQ(store.notePen().color, QStringLiteral("black"));
    row->button(QStringLiteral("Highlighter"))->click();
    EXPECT_EQ(store.notePen().tool, NotePen::Tool::Highlighter);
    // This click switches from the highlighter to the pen and stays in drawing mode. Leaving takes
    // a click on the pen when it is already the tool in use, as at the end of this test.
    row->button(QStringLiteral("Pen"))->click();
    EXPECT_EQ(store.drawingNoteID(), note.id);
    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(view->grab().toImage().save(folder + QStringLiteral("/note_pen_row_tinted.png")));

    // "Undo stroke" undoes the stroke and "Redo stroke" brings it back; every undo or redo ends drawing.
    QTest::mouseClick(undoStroke, Qt::LeftButton, {}, undoStroke->rect().center());
    settle();
    EXPECT_FALSE(store.items()[0].marks.value_or(QList<NoteMark> {}).size());
    EXPECT_FALSE(store.drawingNoteID());
    EXPECT_EQ(board()->penRow(), nullptr);
    store.startDrawing(note.id);
    settle();
    QAbstractButton *redoStroke = board()->penRow()->button(QStringLiteral("Redo stroke"));
    EXPECT_FALSE(board()->penRow()->button(QStringLiteral("Undo stroke"))->isEnabled());
    ASSERT_TRUE(redoStroke->isEnabled());
    QTest::mouseClick(redoStroke, Qt::LeftButton, {}, redoStroke->rect().center());
    settle();
    EXPECT_EQ(store.items()[0].marks.value_or(QList<NoteMark> {}).size(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Draw"));
    EXPECT_FALSE(store.drawingNoteID());

    // After a move the row's undo stays off, though the document can undo.
    store.setNoteFill(note.id, true);
    store.startDrawing(note.id);
    fake.advance(1);
    // The move is made through the store, since a drag with the mouse would draw a stroke in this
    // mode. It leaves a step to undo that is not a stroke, and the row's button must not offer to
    // take that back.
    store.setDrafts({{note.id, note.rect().translated(10, 0)}});
    store.endDrag();
    settle();
    ASSERT_NE(board()->penRow(), nullptr);
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(board()->penRow()->button(QStringLiteral("Undo stroke"))->isEnabled());
    EXPECT_TRUE(view->grab().toImage().save(folder + QStringLiteral("/note_pen_row_solid.png")));
    board()->penRow()->button(QStringLiteral("Pen"))->click();
    EXPECT_FALSE(store.drawingNoteID()) << "the pen clicked while current leaves drawing";
}

// The pointer moves once, before the loop. From then on the cursor has to change because the pen
// did; a board that updated it only on mouse moves would keep the old shape. The cases alternate
// so that the shape changes in both directions.
TEST_F(NoteEditing, TheCursorFollowsTheToolUnderAPointerAtRest)
{
    store.startDrawing(note.id);
    settle();
    const QPointF resting = viewport.view().toView(note.rect()).topLeft() + QPointF(60, 120);
    send(board(), QEvent::MouseMove, resting, Qt::NoButton, Qt::NoButton);
    const Qt::CursorShape eraser = DrawOverlay::eraserCursor().shape();
    // If the eraser's cursor had the cross shape too, the cases below could not tell the tools
    // apart.
    ASSERT_NE(eraser, Qt::CrossCursor);
    const struct
    {
        NotePen::Tool tool;
        Qt::CursorShape shape;
    } cases[] = {{NotePen::Tool::Eraser, eraser}, {NotePen::Tool::Highlighter, Qt::CrossCursor},
        {NotePen::Tool::Eraser, eraser}, {NotePen::Tool::Pen, Qt::CrossCursor}};
    for (const auto &row : cases) {
        SCOPED_TRACE(int(row.tool));
        // Chosen from the keyboard or the store, with no pointer event in between.
        store.setNotePen(NotePen {row.tool, QStringLiteral("ink")});
        settle();
        EXPECT_EQ(board()->cursor().shape(), row.shape);
    }
    store.setDrawingNoteID(std::nullopt);
    settle();
    EXPECT_EQ(board()->cursor().shape(), Qt::ArrowCursor) << "gone when drawing ends";
}

TEST_F(NoteEditing, ThePenRowTakesTwoLinesWhereTheBoardLeavesTooLittleRoom)
{
    // The board is 1000 points wide; the one-line row needs 274 beside the note's leading edge.
    const struct
    {
        double x;
        bool twoLines;
    } cases[] = {{100, false}, {700, false}, {790, true}, {860, true}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.x);
        CanvasItem narrow = makeNote(row.x, 100, 140, 120, QStringLiteral("Plan"), QString());
        store.setItems({narrow});
        store.startDrawing(narrow.id);
        settle();
        NotePenRow *penRow = board()->penRow();
        ASSERT_NE(penRow, nullptr);
        EXPECT_EQ(penRow->twoLines(), row.twoLines);
        const QRectF shown = viewport.view().toView(narrow.rect());
        // The widget's geometry includes the margin for its shadow. Taking it off leaves the
        // visible capsule, which is what has to line up with the note.
        const QRect capsule = penRow->geometry().adjusted(NotePenRow::shadowMargin, NotePenRow::shadowMargin,
            -NotePenRow::shadowMargin, -NotePenRow::shadowMargin);
        // The board keeps 8 points free at its right. At x 700 the one-line row ends at 974 and
        // stays on the note's edge. At 790 even the two-line row, 211 wide, would end at 1001, so
        // it moves left to 781.
        EXPECT_EQ(capsule.left(), std::min<int>(shown.left(), 1000 - 8 - capsule.width()))
            << "on the note's leading edge, or as near as keeps it on the board";
        EXPECT_EQ(capsule.top(), shown.bottom() + 8) << "8 points under the note, whatever the height";
        const QRect pen = penRow->button(QStringLiteral("Pen"))->geometry();
        const QRect redo = penRow->button(QStringLiteral("Redo stroke"))->geometry();
        const QRect lastColour = penRow->button(QStringLiteral("colour 3"))->geometry();
        if (row.twoLines) {
            // Three tools, a rule and four colours make eight pieces with seven gaps of 6, in all
            // 211. The single line adds a second rule and the two undo buttons, which brings it to
            // 274.
            EXPECT_EQ(capsule.width(), 10 + 3 * 26 + 1 + 4 * 20 + 7 * 6);
            EXPECT_EQ(capsule.height(), 6 + 22 + 4 + 22 + 6);
            EXPECT_EQ(penRow->button(QStringLiteral("Undo stroke"))->geometry().left(), pen.left());
            // QRect's bottom() is the last row inside the rectangle, hence the + 1 before the gap
            // of 4 between the lines.
            EXPECT_EQ(redo.top(), pen.bottom() + 1 + 4);
        } else {
            EXPECT_EQ(capsule.width(), 10 + 3 * 26 + 2 * (1 + 6) + 4 * 20 + 2 * 22 + 8 * 6);
            EXPECT_EQ(capsule.height(), NotePenRow::rowHeight);
            EXPECT_EQ(redo.center().y(), pen.center().y());
            EXPECT_GT(redo.left(), lastColour.right());
        }
        QAbstractButton *redoButton = penRow->button(QStringLiteral("Redo stroke"));
        EXPECT_TRUE(redoButton->isVisible());
        if (row.x == 860) {
            const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
            QDir().mkpath(folder);
            EXPECT_TRUE(view->grab().toImage().save(folder + QStringLiteral("/note_pen_row_two_lines.png")));
        }
        store.setDrawingNoteID(std::nullopt);
        settle();
    }
}

// Here the right limit is 520 - 8 = 512. A note at x 40 leaves room for the 274-point line, which
// would end at 314, while one at 300 would need 574 and gets two lines. The remaining cases put
// the note partly off the left, bottom or top edge, where the row must still be wholly on the
// board.
TEST_F(NoteEditing, ThePenRowKeepsEveryControlOnANarrowLightBoard)
{
    window.resize(520, 640);
    view->resize(window.size());
    store.setLight(true);
    const struct
    {
        QPointF at; // the note's top-left on the board
        bool twoLines;
    } cases[] = {{{40, 100}, false}, {{300, 100}, true}, {{430, 100}, true}, {{-100, 100}, false},
        {{300, 560}, true}, {{440, -20}, true}};
    for (const auto &row : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(row.at.x()).arg(row.at.y()).toStdString());
        CanvasItem drawnOn = makeNote(row.at.x(), row.at.y(), 140, 120, QStringLiteral("Plan"), QString());
        store.setItems({drawnOn});
        // Sets the pen back to ink, as the pass before ended with the last colour chosen and the
        // check on that colour would otherwise hold without the click having worked.
        store.setNotePen(NotePen {NotePen::Tool::Pen, QStringLiteral("ink")});
        store.startDrawing(drawnOn.id);
        settle();
        NotePenRow *penRow = board()->penRow();
        ASSERT_NE(penRow, nullptr);
        EXPECT_EQ(penRow->twoLines(), row.twoLines);
        const QRect boardRect = view->rect().marginsRemoved(QMargins(8, 8, 8, 8));
        QList<QAbstractButton *> buttons = penRow->findChildren<QAbstractButton *>();
        buttons.removeIf([](const QAbstractButton *b) { return b->objectName().isEmpty(); }); // the rules
        ASSERT_EQ(buttons.size(), 3 + 4 + 2);
        for (QAbstractButton *button : buttons) {
            SCOPED_TRACE(button->objectName().toStdString());
            ASSERT_TRUE(button->isVisible());
            // A button's own geometry is relative to the row, so it is mapped to the view before
            // it is compared with the board's rectangle. Looking up the child at its centre then
            // also finds a button that is covered or clipped by something else.
            const QRect drawn(button->mapTo(view, QPoint()), button->size());
            EXPECT_TRUE(boardRect.contains(drawn)) << "on the board";
            EXPECT_EQ(view->childAt(drawn.center()), button) << "hit where it is drawn";
        }
        // The last colour, pressed where it shows, is the pen's colour and reads as selected.
        QAbstractButton *last = penRow->button(QStringLiteral("colour 3"));
        // The click goes to whatever widget is found at that place, as a real pointer's would, not
        // to the button directly.
        QTest::mouseClick(view->childAt(last->mapTo(view, last->rect().center())), Qt::LeftButton);
        settle();
        EXPECT_EQ(store.notePen().color, NotePenRow::colourKeys(false)[3]);
        for (int i = 0; i < 4; ++i) {
            QAccessibleInterface *colour
                = QAccessible::queryAccessibleInterface(penRow->button(QStringLiteral("colour %1").arg(i)));
            ASSERT_TRUE(colour);
            EXPECT_EQ(colour->state().selected, i == 3) << i;
            EXPECT_TRUE(colour->state().selectable);
        }
        if (row.at == QPointF(430, 100)) {
            const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
            QDir().mkpath(folder);
            EXPECT_TRUE(view->grab().save(folder + QStringLiteral("/note_pen_row_narrow_light.png")));
        }
        store.setDrawingNoteID(std::nullopt);
        settle();
    }
}

TEST_F(NoteEditing, ScreenReadersHearTheChosenPenColourAsSelected)
{
    store.startDrawing(note.id);
    settle();
    NotePenRow *row = board()->penRow();
    ASSERT_NE(row, nullptr);
    // Asks for the state anew at each call, so it can be used before and after a change. The
    // button is found by its object name, "colour 1" for instance, which differs from the name a
    // screen reader speaks, "Black ink".
    const auto selected = [&](int i) {
        return QAccessible::queryAccessibleInterface(row->button(QStringLiteral("colour %1").arg(i)))
            ->state()
            .selected;
    };
    EXPECT_TRUE(selected(0)) << "the note's own ink to begin with";
    EXPECT_FALSE(selected(1));
    QAccessibleInterface *black
        = QAccessible::queryAccessibleInterface(row->button(QStringLiteral("colour 1")));
    EXPECT_EQ(black->text(QAccessible::Name), QStringLiteral("Black ink"));
    // Presses the button the way a screen reader does, through the action interface with no mouse
    // event. The pen must change just as it does on a click.
    black->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(store.notePen().color, QStringLiteral("black"));
    EXPECT_FALSE(selected(0));
    EXPECT_TRUE(selected(1));
    row->button(QStringLiteral("Eraser"))->click();
    settle();
    EXPECT_FALSE(selected(1)) << "no colour is chosen while erasing";
}

// The board exposes its items as accessible children in store order, and a note exposes its
// buttons, the toggle first and then delete. The three items cover both buttons, the toggle alone
// at a width of 120, and none for a text box with a clear fill.
TEST_F(NoteEditing, ScreenReadersPressTheNotesToggleAndDeleteButton)
{
    CanvasItem narrow = makeNote(500, 100, 120, 120, QString(), QString());
    CanvasItem textBox = makeNote(700, 100, 200, 60, QString(), QStringLiteral("Caption"));
    textBox.fill = QStringLiteral("clear");
    store.setItems({note, narrow, textBox});
    settle();
    QAccessibleInterface *boardInterface = QAccessible::queryAccessibleInterface(board());
    ASSERT_TRUE(boardInterface);
    ASSERT_EQ(boardInterface->childCount(), 3);
    QAccessibleInterface *noteInterface = boardInterface->child(0);
    EXPECT_EQ(boardInterface->child(1)->childCount(), 1) << "a narrow note has no delete button";
    EXPECT_EQ(boardInterface->child(2)->childCount(), 0) << "a coloured text box is no note";
    ASSERT_EQ(noteInterface->childCount(), 2);
    QAccessibleInterface *toggle = noteInterface->child(0);
    QAccessibleInterface *remove = noteInterface->child(1);
    EXPECT_EQ(toggle->parent(), noteInterface);
    EXPECT_EQ(noteInterface->indexOfChild(remove), 1);
    EXPECT_EQ(toggle->role(), QAccessible::Button);
    EXPECT_EQ(toggle->text(QAccessible::Name), QStringLiteral("Draw in this note"));
    EXPECT_EQ(remove->text(QAccessible::Name), QStringLiteral("Delete note"));
    // Where the buttons are painted, hovered or not.
    const QRect painted = layout(note.id).toggle.toAlignedRect();
    // Accessible rectangles are in screen coordinates, while the layout is in the board's, so the
    // corner is mapped before comparing. The childAt() lookup below takes screen coordinates as
    // well.
    EXPECT_EQ(toggle->rect(), QRect(board()->mapToGlobal(painted.topLeft()), painted.size()));
    EXPECT_EQ(noteInterface->childAt(toggle->rect().center().x(), toggle->rect().center().y()), toggle);

    ASSERT_TRUE(toggle->actionInterface());
    EXPECT_EQ(
        toggle->actionInterface()->actionNames(), QStringList {QAccessibleActionInterface::pressAction()});
    toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(store.drawingNoteID(), note.id);
    // The interface fetched before the press is still the one in use: its name follows the note's
    // state, and pressing it again leaves drawing.
    EXPECT_EQ(toggle->text(QAccessible::Name), QStringLiteral("Back to typing"));
    toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_FALSE(store.drawingNoteID());

    store.startDrawing(note.id);
    settle();
    fake.advance(1);
    remove->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(store.items().size(), 2);
    EXPECT_FALSE(store.drawingNoteID());
    // A screen reader may hold on to an interface after its note is gone. It must then report
    // itself invalid rather than answer for an item that no longer exists.
    EXPECT_FALSE(remove->isValid());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));
}
