/*
 * Exercises a canvas window from the outside: keys, wheel and clicks go in, and the store, the
 * viewport, the saved board.json, the window frame or the painted pixels are read back. Time is
 * the fake platform's, so delays pass through advance() and queued work through settle(), often
 * followed by processEvents() for Qt's own queue. Tests of undo end the current grouping before
 * they undo, so that a single step is taken back. The gallery tests near the end compare what the
 * screen shows with a whole repaint, which is why painting is counted before anything is grabbed.
 */
#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/zoom_pill.h"
#include "canvas/document/canvas_title_bar.h"
#include "canvas/document/canvas_toolbar.h"
#include "canvas/document/canvas_window_placement.h"
#include "canvas/document/dorel_writer.h"
#include "canvas/templates/canvas_template.h"
#include "canvas/templates/template_gallery.h"
#include "canvas_window_fixture.h"
#include "history/picture_fixtures.h"
#include "paint_recorder.h"
#include "platform/defaults.h"
#include "platform/reduce_motion.h"
#include "platform/undo_manager.h"
#include "ui/hover_name.h"

#include <QAbstractButton>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using TestSupport::readFile;

namespace {

QJsonObject boardJson(CanvasDocument *document)
{
    return QJsonDocument::fromJson(readFile(document->store().folder() + "/board.json")).object();
}

// A wheel event as the windowing system delivers it: to the widget under the pointer first.
void wheel(
    QWidget *target, QPoint at, QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers modifiers = {})
{
    // A notch of a plain wheel has an empty pixelDelta and an angleDelta of 120; precise scrolling
    // fills in pixelDelta too. NoScrollPhase means no event announces the end of a scroll.
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), pixelDelta, angleDelta, Qt::NoButton,
        modifiers, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Sending would make it a program's own event again.
    qApp->notify(target, &event);
}

// A few items to show on the board in screenshots.
QList<CanvasItem> sampleBoard()
{
    // The count and places matter to the tests below: Ctrl+A is expected to select three items,
    // and the yellow note at (60, 90) is the one that zooming brings under the title strip.
    QList<CanvasItem> items;
    const QList<std::tuple<double, double, QString, QString>> notes {
        {60, 90, "Ideas for the launch", "yellow"}, {300, 120, "Ask the team about dates", "blue"},
        {520, 260, "Pictures from the trip", "green"}};
    for (const auto &[x, y, text, color] : notes) {
        CanvasItem item;
        item.id = QUuid::createUuid();
        item.text = text;
        item.color = color;
        item.x = x;
        item.y = y;
        item.width = 180;
        item.height = 140;
        items.append(item);
    }
    return items;
}

// The widget is painted afresh into the picture, so this works for a window or a single child and
// does not show what the screen holds. The folder is made first because saving an image does not
// create it.
void saveScreenshot(QWidget *window, const QString &name)
{
    QDir().mkpath(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots"));
    window->grab().save(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots/") + name);
}

} // namespace

class CanvasWindowTest : public CanvasWindowFixture
{
protected:
    // A shown, active canvas with the keyboard in it.
    CanvasDocument *activeCanvas()
    {
        canvas();
        CanvasDocument *document = newCanvas();
        activate(document);
        return document;
    }
    static void press(CanvasDocument *document, int key, Qt::KeyboardModifiers modifiers = {})
    {
        // The key goes to whichever widget has the keyboard in the whole application; the
        // document's window is just the fallback. A test with several windows must therefore
        // activate the right one first.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : document->window();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
};

// board.json is read straight after each key with no time advanced, so a zoom by key has to be
// saved at once and not after a delay.
TEST_F(CanvasWindowTest, CtrlEqualsZoomsAndSavesTheBoard)
{
    CanvasDocument *document = activeCanvas();
    press(document, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(document->viewport()->zoom(), 1.25);
    EXPECT_EQ(boardJson(document).value("zoom").toDouble(), 1.25);
    press(document, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(document->viewport()->zoom(), 1);
    EXPECT_EQ(boardJson(document).value("zoom").toDouble(), 1);
}

// The zoom is no edit, yet an untitled canvas comes back at the next start with the zoom it had,
// however long before quitting it was autosaved.
TEST_F(CanvasWindowTest, AnUntitledCanvasComesBackAtItsZoom)
{
    const struct
    {
        const char *zoomed;
        bool afterAutosave;
    } cases[] = {{"before its autosave", false}, {"after its autosave", true}};
    for (const auto &c : cases) {
        CanvasDocument *document = activeCanvas();
        document->store().setItems({note()});
        // Marks the document edited by hand, which gives the autosave below something to write.
        document->updateChangeCount(ChangeKind::Done);
        const auto zoomIn = [document] {
            press(document, Qt::Key_Equal, Qt::ControlModifier);
            press(document, Qt::Key_Equal, Qt::ControlModifier);
        };
        // In the second case the zoom comes when nothing is left to autosave. A quit that passed
        // over unchanged documents would then lose it, which is what this case guards against.
        if (!c.afterAutosave)
            zoomIn();
        m_fake.advance(Document::autosavingDelay);
        m_fake.settle();
        ASSERT_FALSE(document->hasUnautosavedChanges()) << c.zoomed;
        if (c.afterAutosave)
            zoomIn();
        const double zoom = document->viewport()->zoom();
        // Two steps up from 1, the first of them to 1.25, must end above 1.5. Without this check a
        // zoom that did nothing would compare equal after the restart and pass.
        ASSERT_GT(zoom, 1.5) << c.zoomed;

        m_documents.prepareForQuit();
        QApplication::processEvents();
        // A second controller stands for the next start of the application: it knows nothing of
        // the first one's documents and has to find them on disk.
        PanelAnsweringController nextLaunch;
        nextLaunch.reopenAutosavedDocuments();
        ASSERT_EQ(nextLaunch.documents().size(), 1) << c.zoomed;
        auto *restored = static_cast<CanvasDocument *>(nextLaunch.documents().first());
        EXPECT_DOUBLE_EQ(restored->viewport()->zoom(), zoom) << c.zoomed;
        // Closed so that the next case again finds exactly one autosaved canvas.
        restored->close();
        QApplication::processEvents();
    }
}

// Every view the user settles on is kept, however it was reached: a canvas restored at a start
// and moved by hand, or a new one fitted to a template, comes back as it was after the next quit.
TEST_F(CanvasWindowTest, EveryKeptViewComesBackAfterTheNextQuit)
{
    using Change = std::function<void(CanvasDocument *)>;
    const auto board
        = [](CanvasDocument *document) { return document->window()->findChild<BoardWidget *>(); };
    // The restored window is not the active one yet, and press() follows the keyboard focus, so it
    // is activated first.
    const Change byKeys = [](CanvasDocument *document) {
        activate(document);
        press(document, Qt::Key_Equal, Qt::ControlModifier);
    };
    const Change byPill = [](CanvasDocument *document) {
        auto *pill = document->window()->findChild<ZoomPill *>();
        // A failed assertion here leaves the lambda alone. The test then stops at the check that
        // the view has moved.
        ASSERT_TRUE(pill);
        pill->zoomInButton()->click();
        pill->zoomInButton()->click();
    };
    const Change byDrag = [board](CanvasDocument *document) {
        // The empty board beside the note pans.
        QTest::mousePress(board(document), Qt::LeftButton, {}, QPoint(600, 300));
        // The moves go through (590, 295) and (540, 270) to (480, 240), where the button is
        // released, so the release adds no movement. The note covers 100 by 100 units from the
        // origin, well away from the press.
        for (const int step : {10, 60, 120})
            QTest::mouseMove(board(document), QPoint(600 - step, 300 - step / 2));
        QTest::mouseRelease(board(document), Qt::LeftButton, {}, QPoint(480, 240));
    };
    const Change byTemplate = [this](CanvasDocument *document) {
        // The board is emptied before the template is used, and the fit to it comes after a delay
        // on the fake clock. Without the advance the view would still be the old one.
        document->store().setItems({});
        document->useTemplate(CanvasTemplate(CanvasTemplate::Brainstorm));
        m_fake.advance(CanvasDocument::templateFitDelay);
    };
    const struct
    {
        const char *name;
        Change change;
    } cases[] = {{"Ctrl+=", byKeys}, {"zoom pill", byPill}, {"drag on the board", byDrag},
        {"template fit", byTemplate}};
    // Each case goes through three starts: the first writes the canvas, the second restores it and
    // moves the view, the third must show the moved view. The second start matters because its
    // document comes from disk and not from an edit in the same run.
    for (const auto &c : cases) {
        CanvasDocument *first = activeCanvas();
        first->store().setItems({note()});
        first->updateChangeCount(ChangeKind::Done);
        m_fake.advance(Document::autosavingDelay);
        m_fake.settle();
        m_documents.prepareForQuit();
        QApplication::processEvents();

        PanelAnsweringController secondLaunch;
        secondLaunch.reopenAutosavedDocuments();
        ASSERT_EQ(secondLaunch.documents().size(), 1) << c.name;
        auto *restored = static_cast<CanvasDocument *>(secondLaunch.documents().first());
        // Lets the restored canvas settle so that no change is outstanding. The view is then the
        // one thing the second quit has to notice and keep.
        m_fake.advance(Document::autosavingDelay);
        m_fake.settle();
        ASSERT_FALSE(restored->hasUnautosavedChanges()) << c.name;
        const ViewState before = restored->viewport()->view();
        c.change(restored);
        m_fake.settle();
        const ViewState moved = restored->viewport()->view();
        // Ensures that the change really moved the view; otherwise the comparison after the third
        // start would prove nothing.
        ASSERT_NE(moved, before) << c.name;
        secondLaunch.prepareForQuit();
        QApplication::processEvents();

        PanelAnsweringController thirdLaunch;
        thirdLaunch.reopenAutosavedDocuments();
        ASSERT_EQ(thirdLaunch.documents().size(), 1) << c.name;
        auto *back = static_cast<CanvasDocument *>(thirdLaunch.documents().first());
        EXPECT_DOUBLE_EQ(back->viewport()->zoom(), moved.zoom) << c.name;
        EXPECT_EQ(back->viewport()->pan(), moved.pan) << c.name;
        back->close();
        QApplication::processEvents();
    }
}

// One Escape leaves one thing. All three states are set up together, and after each press the next
// one in line is checked to be still in place, so a key that left two at once would fail.
TEST_F(CanvasWindowTest, EscapeLeavesSelectionThenFocusThenFullScreen)
{
    CanvasDocument *document = activeCanvas();
    CanvasStore &store = document->store();
    store.setItems({note(), note(200)});
    // Focus mode clears the selection as it begins.
    document->viewport()->setFocus(true, false);
    store.selectAll();
    document->window()->showFullScreen();
    // Activated again after the change to full screen, so that the keys below land in this window.
    activate(document);

    press(document, Qt::Key_Escape);
    EXPECT_TRUE(store.selectedIDs().isEmpty());
    EXPECT_TRUE(document->viewport()->focus());
    press(document, Qt::Key_Escape);
    EXPECT_FALSE(document->viewport()->focus());
    EXPECT_TRUE(document->window()->isFullScreen());
    press(document, Qt::Key_Escape);
    EXPECT_FALSE(document->window()->isFullScreen());
    // Nothing left to leave: the key goes on.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(canvas().handleKey(escape, false));
}

TEST_F(CanvasWindowTest, CtrlAltDTakesUpThePenAfterEndingModesAndPutsItDown)
{
    CanvasDocument *document = activeCanvas();
    CanvasStore &store = document->store();
    CanvasViewport &viewport = *document->viewport();
    // Kept in a variable because its id is needed for the drawing mode below.
    const CanvasItem drawnOn = note();
    store.setItems({drawnOn, note(200)});
    store.selectAll();
    store.setDrawingNoteID(drawnOn.id);
    // Selection, drawing on a note and placing text are all on at once here, a mix that shows
    // whether the shortcut ends each of them before it takes up the pen.
    viewport.setPlacingText(true);

    press(document, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(viewport.drawTool(), CanvasViewport::DrawTool::Pen);
    EXPECT_TRUE(store.selectedIDs().isEmpty());
    EXPECT_FALSE(store.drawingNoteID());
    EXPECT_FALSE(viewport.placingText());
    // Changed to the eraser so that the second press cannot pass by looking for the pen alone.
    viewport.setDrawTool(CanvasViewport::DrawTool::Eraser);
    press(document, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(viewport.drawTool()) << "any tool is put down";
    EXPECT_EQ(store.items().size(), 2) << "Ctrl+D's duplicate did not run";
}

// Focus mode hides the tools, so taking up the pen there would leave the user without the bar that
// goes with it. The shortcut therefore ends the mode as well.
TEST_F(CanvasWindowTest, CtrlAltDInFocusModeLeavesItSoTheDrawBarShows)
{
    CanvasDocument *document = activeCanvas();
    CanvasViewport &viewport = *document->viewport();
    document->store().setItems({note()});
    viewport.setFocus(true, false);
    m_fake.settle();
    auto *view = document->window()->findChild<CanvasView *>();
    ASSERT_TRUE(view);
    // Confirms the starting point: in focus mode the tools pill has no overlay, so finding it at
    // the end shows that it came back.
    ASSERT_FALSE(view->overlay(OverlaySlot::ToolsPill));

    press(document, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    m_fake.settle();
    EXPECT_EQ(viewport.drawTool(), CanvasViewport::DrawTool::Pen);
    EXPECT_FALSE(viewport.focus());
    EXPECT_FALSE(document->store().meta.focus) << "left for good, as the show-controls button does";
    EXPECT_TRUE(view->overlay(OverlaySlot::DrawBar));
    EXPECT_TRUE(view->overlay(OverlaySlot::ToolsPill));
}

// With two items the second Tab must reach the other one and Shift+Tab must return to the first.
// The test compares ids and leaves open which item Tab takes first. Shift with an arrow key moves
// the selected item by 10 units.
TEST_F(CanvasWindowTest, TabCyclesThroughItemsAndArrowsNudge)
{
    CanvasDocument *document = activeCanvas();
    CanvasStore &store = document->store();
    const CanvasItem first = note();
    const CanvasItem second = note(200);
    store.setItems({first, second});
    press(document, Qt::Key_Tab);
    ASSERT_EQ(store.selectedIDs().size(), 1);
    const QUuid selected = *store.selectedIDs().begin();
    press(document, Qt::Key_Tab);
    EXPECT_NE(*store.selectedIDs().begin(), selected);
    press(document, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(*store.selectedIDs().begin(), selected);
    const double x = store.items().at(store.indexOf(selected)).x;
    press(document, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(store.items().at(store.indexOf(selected)).x, x + 10);
}

TEST_F(CanvasWindowTest, EscapeCancelsCroppingAndReturnOrEnterApplyIt)
{
    CanvasDocument *document = activeCanvas();
    CanvasStore &store = document->store();
    store.placePicture(PictureFixtures::png(400, 200), std::nullopt, QRectF(0, 0, 800, 600));
    ASSERT_EQ(store.items().size(), 1);
    const CanvasItem picture = store.items().first();
    UndoManager *undo = document->undoManager();
    // Ends the step that placed the picture. Its name is remembered so that a cancelled crop can
    // be shown to have added no step of its own.
    undo->endUndoGrouping();
    const QString placed = undo->undoActionName();

    store.startCropping(picture.id);
    // The crop is given in fractions of the picture: the left half at full height. Applied, it
    // halves the width, which the loop below checks.
    store.setCropUnit(QRectF(0, 0, 0.5, 1));
    press(document, Qt::Key_Escape);
    EXPECT_FALSE(store.croppingID());
    EXPECT_EQ(store.items().first(), picture);
    EXPECT_EQ(undo->undoActionName(), placed);
    // Only the crop ended: the picture stays selected.
    EXPECT_EQ(store.selectedIDs(), QSet<QUuid> {picture.id});

    // Both keys must apply the crop. Qt reports the Enter of the number pad as Key_Enter with
    // KeypadModifier, so a shortcut that insisted on no modifier would miss it.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        store.startCropping(picture.id);
        store.setCropUnit(QRectF(0, 0, 0.5, 1));
        press(document, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_FALSE(store.croppingID()) << key;
        EXPECT_EQ(undo->undoActionName(), QStringLiteral("Crop")) << key;
        EXPECT_NEAR(store.items().first().width, picture.width / 2, 1e-6) << key;
        // Ends the crop's grouping so that undo takes back the crop alone. The picture must then
        // equal the original in all its fields, which also makes it ready for the second key.
        undo->endUndoGrouping();
        undo->undo();
        EXPECT_EQ(store.items().first(), picture) << key;
    }
}

TEST_F(CanvasWindowTest, CtrlZUndoesThroughTheEditMenu)
{
    CanvasDocument *document = activeCanvas();
    CanvasStore &store = document->store();
    store.setItems({note()});
    store.selectAll();
    press(document, Qt::Key_Backspace);
    EXPECT_TRUE(store.items().isEmpty());
    // The deletion is closed as a step of its own, as it would be once the event that caused it is
    // over. Ctrl+Z then has a finished step to undo.
    document->undoManager()->endUndoGrouping();
    press(document, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store.items().size(), 1);
}

TEST_F(CanvasWindowTest, CtrlVPastesTheClipboardOntoTheCanvas)
{
    CanvasDocument *document = activeCanvas();
    // The text is put on the fake pasteboard, so the test neither reads nor changes the clipboard
    // of the machine it runs on.
    m_fake.fakePasteboard.setString(QStringLiteral("Pasted words"));
    press(document, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(document->store().items().size(), 1);
    EXPECT_EQ(document->store().items().first().text, QStringLiteral("Pasted words"));
}

TEST_F(CanvasWindowTest, TemplatesOpenTheGalleryAndReturnUsesTheInspectedOne)
{
    CanvasDocument *document = activeCanvas();
    document->toolbar()->showTemplates();
    // Advancing by zero runs what is already due on the fake clock. The gallery overlay is looked
    // up after that, and not straight after showTemplates().
    m_fake.advance(0);
    QApplication::processEvents();
    QWidget *gallery = document->window()->view()->overlay(OverlaySlot::TemplateGallery);
    ASSERT_TRUE(gallery);
    EXPECT_TRUE(gallery->inherits("TemplateGallery")) << gallery->metaObject()->className();
    // The inspected template is set directly, without a click on its card. Return then has to fill
    // the board from it and close the gallery.
    document->viewport()->setTemplateInspecting(CanvasTemplate::allCases().first());
    press(document, Qt::Key_Return);
    EXPECT_FALSE(document->store().items().isEmpty());
    EXPECT_FALSE(document->viewport()->showingTemplates());
}

TEST_F(CanvasWindowTest, TheWindowsKeysDriveTheGalleryAndTheRestingPointerWaits)
{
    // Set before the canvas opens. The scroll position is read below right after the keys, with no
    // time advanced for an animation to run.
    m_fake.memoryDefaults.setBool(ReduceMotion::key, true);
    CanvasDocument *document = activeCanvas();
    CanvasViewport &viewport = *document->viewport();
    document->toolbar()->showTemplates();
    m_fake.advance(0);
    QApplication::processEvents();
    auto *gallery
        = qobject_cast<TemplateGallery *>(document->window()->view()->overlay(OverlaySlot::TemplateGallery));
    ASSERT_TRUE(gallery);
    // The keys below are sent to the search field, since it holds the focus, and yet they must
    // move the focus among the cards.
    ASSERT_EQ(QApplication::focusWidget(), gallery->searchField());
    // The pointer resting over a card, as a window with mouse tracking hears it.
    const auto rest = [gallery](int card) {
        // The layout is read anew at each call, so after scrolling the point is where the card
        // lies now. The card's centre goes through toWindow before it is used as the position in
        // the gallery.
        const TemplateGalleryLayout layout = gallery->currentLayout();
        const QPointF point = layout.toWindow.map(layout.cards.at(card).center());
        QMouseEvent move(QEvent::MouseMove, point, gallery->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(gallery, &move);
    };

    // Resting on card 0 gives the focus a known start. Right and Left go to card 1 and back, and
    // three times Down leads over 2 and 4 to 6, so the grid has two columns at this size.
    rest(0);
    press(document, Qt::Key_Right);
    press(document, Qt::Key_Left);
    for (int i = 0; i < 3; ++i)
        press(document, Qt::Key_Down);
    EXPECT_EQ(viewport.templateFocus(), 6);
    const TemplateGalleryLayout scrolled = gallery->currentLayout();
    EXPECT_GT(gallery->scroll(), 0);
    // Card 6 must have been scrolled fully into the grid; the tiny allowance covers rounding of
    // the coordinates.
    EXPECT_LE(scrolled.cards.at(6).bottom(), scrolled.grid.bottom() + 1e-9);

    // The card now under the resting pointer does not take the focus within 0.4 s.
    rest(7);
    EXPECT_EQ(viewport.templateFocus(), 6);
    // Half a second is longer than the 0.4 s for which the keys keep the focus, so the pointer
    // counts again. It passes over card 6 and ends on 7.
    m_fake.advance(0.5);
    rest(6);
    rest(7);
    EXPECT_EQ(viewport.templateFocus(), 7);
    EXPECT_FALSE(viewport.templateFocusFromKeys());
    // Focus taken by the pointer leaves the scroll position alone. Had it scrolled, another card
    // would slide under the resting pointer.
    EXPECT_EQ(gallery->scroll(), scrolled.scroll);

    press(document, Qt::Key_Return);
    EXPECT_EQ(viewport.templateInspecting(), CanvasTemplate::catalogue().at(7));
    // Down while a template is inspected must not move the focus in the grid behind it: after
    // Escape it is still card 7.
    press(document, Qt::Key_Down);
    press(document, Qt::Key_Escape);
    EXPECT_FALSE(viewport.templateInspecting());
    EXPECT_EQ(viewport.templateFocus(), 7);

    // Typed text goes into the field, and so do Left and Right while it holds a query.
    ASSERT_EQ(QApplication::focusWidget(), gallery->searchField());
    // The text must come out as "plan" with Left and Right moving the caret, and the focus returns
    // to the first card for the new query. Escape then works in two steps: it clears the query
    // first and closes the gallery with the second press.
    for (const int key : {Qt::Key_P, Qt::Key_L, Qt::Key_A, Qt::Key_N, Qt::Key_Left, Qt::Key_Right})
        press(document, key);
    EXPECT_EQ(viewport.templateQuery(), QStringLiteral("plan"));
    EXPECT_EQ(viewport.templateFocus(), 0);
    press(document, Qt::Key_Escape);
    EXPECT_EQ(viewport.templateQuery(), QString());
    EXPECT_TRUE(viewport.showingTemplates());
    press(document, Qt::Key_Escape);
    EXPECT_FALSE(viewport.showingTemplates());
    EXPECT_FALSE(gallery->isVisible());
    EXPECT_TRUE(document->store().items().isEmpty());
}

TEST_F(CanvasWindowTest, KeysPassWhileComposingAndInOtherWindows)
{
    CanvasDocument *document = activeCanvas();
    auto *field = new QLineEdit(document->window());
    field->setGeometry(100, 100, 200, 30);
    field->show();
    field->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    // A preedit text with nothing committed, as when an input method is still composing. The same
    // shortcut is tried during the composition and after it, so the composition alone makes the
    // difference, not the focus being in a text field.
    QInputMethodEvent composing(QStringLiteral("か"), {});
    QApplication::sendEvent(field, &composing);
    press(document, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(document->viewport()->zoom(), 1);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(field, &committed);
    press(document, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(document->viewport()->zoom(), 1.25);

    // Another window of the application: its keys and wheels are its own.
    QLineEdit other;
    other.show();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    QApplication::processEvents();
    QTest::keyClick(&other, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClicks(&other, QStringLiteral("ab"));
    wheel(&other, QPoint(5, 5), QPoint(), QPoint(0, 120));
    EXPECT_EQ(other.text(), QStringLiteral("ab"));
    EXPECT_DOUBLE_EQ(document->viewport()->zoom(), 1.25);
}

TEST_F(CanvasWindowTest, WheelZoomsAtThePointerAndPreciseScrollingCommitsLater)
{
    CanvasDocument *document = activeCanvas();
    CanvasViewport &viewport = *document->viewport();
    CanvasView *view = document->window()->view();
    // A wheel notch away from the user: one line, 10 % about the pointer, saved at once.
    const QPoint pointer(100, 200);
    // The canvas point under the pointer before the zoom. Mapped back afterwards it must fall on
    // the same view position, which is what zooming about the pointer means.
    const QPointF under = viewport.view().toCanvas(pointer);
    wheel(view, pointer, QPoint(), QPoint(0, 120));
    EXPECT_NEAR(viewport.zoom(), 1.1, 1e-9);
    EXPECT_NEAR(QLineF(viewport.view().toView(under), pointer).length(), 0, 1e-9);
    EXPECT_EQ(boardJson(document).value("zoom").toDouble(), 1.1);

    // Precise scrolling with Ctrl pans; without phases it commits 0.3 s after its last event.
    const double savedPanY = boardJson(document).value("panY").toDouble();
    const QSizeF start = viewport.pan();
    wheel(view, pointer, QPoint(0, 30), QPoint(0, 30), Qt::ControlModifier);
    m_fake.advance(0.2);
    // The second event starts the 0.3 s wait again. After 0.2 s more nothing is saved, although
    // 0.4 s have passed since the first event; after another 0.1 s it is. The pan adds up to (-5,
    // 30 + 10).
    wheel(view, pointer, QPoint(-5, 10), QPoint(-5, 10), Qt::ControlModifier);
    EXPECT_EQ(viewport.pan(), start + QSizeF(-5, 40));
    m_fake.advance(0.2);
    EXPECT_EQ(boardJson(document).value("panY").toDouble(), savedPanY);
    m_fake.advance(0.1);
    EXPECT_EQ(boardJson(document).value("panY").toDouble(), start.height() + 40);
    EXPECT_NEAR(viewport.zoom(), 1.1, 1e-9);
}

TEST_F(CanvasWindowTest, PlacesNewWindowsCentredCascadedOrWhereTheyWere)
{
    // The full frame of the screen and the part of it left for windows, which is 25 points less
    // high. The expected places below are computed from the 875.
    const QList<ScreenInfo> screens {{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}};
    CanvasPlacement centred {screens, 0, QPointF(700, 400), QSizeF(760, 520), {}, {}};
    // Across, (1440 - 760) / 2 = 340. Up, (875 - 520) / 2 = 177.5 and then 6 % of 875, or 52.5,
    // which gives 230. These coordinates grow upwards, so the window sits a little above the
    // middle.
    EXPECT_EQ(CanvasWindowPlacement::place(centred), QRectF(340, 177.5 + 0.06 * 875, 760, 520));

    CanvasPlacement cascaded = centred;
    // The earlier window's upper edge is at 200 + 520 = 720. Going down by 28 puts the new upper
    // edge at 692, and with a height of 520 its y is 172; x moves from 100 to 128.
    cascaded.cascadeFrom = QRectF(100, 200, 760, 520);
    EXPECT_EQ(CanvasWindowPlacement::place(cascaded), QRectF(128, 720 - 28 - 520, 760, 520));

    // A saved frame overlapping the screen by 50 points is dropped; by 70 it is kept.
    CanvasPlacement saved = cascaded;
    saved.savedFrame = QRectF(1440 - 50, 100, 400, 300);
    // A dropped frame leaves the cascade in charge, as if nothing had been saved. A kept one is
    // used exactly, even though most of it lies off the screen.
    EXPECT_EQ(CanvasWindowPlacement::place(saved), CanvasWindowPlacement::place(cascaded));
    saved.savedFrame = QRectF(1440 - 70, 100, 400, 300);
    EXPECT_EQ(CanvasWindowPlacement::place(saved), *saved.savedFrame);

    // Real windows: the first centred under the pointer, the second 28 right and down.
    CanvasDocument *first = newCanvas();
    CanvasDocument *second = newCanvas();
    const QRectF a = first->window()->screenFrame();
    const QRectF b = second->window()->screenFrame();
    EXPECT_EQ(a.topLeft(), QPointF(340, 177.5 + 0.06 * 875));
    EXPECT_EQ(b.left(), a.left() + 28);
    // In coordinates that grow upwards, bottom() of the rectangle is the window's upper edge, so
    // moving down means subtracting.
    EXPECT_EQ(b.bottom(), a.bottom() - 28);
    EXPECT_EQ(first->window()->minimumSize(), QSize(360, 260));
}

TEST_F(CanvasWindowTest, TheFrameFollowsTheFileAndComesBack)
{
    CanvasDocument *document = newCanvas();
    const QString file = path("Moved.dorel");
    // The file does not exist yet. Giving the document a URL is enough for its window to store the
    // frame under a name that contains the path.
    document->setFileUrl(QUrl::fromLocalFile(file));
    EXPECT_EQ(document->window()->frameName(), "Canvas " + file);
    const QRectF frame(200, 150, 600, 400);
    document->window()->setScreenFrame(frame);
    // The frame is written after a delay on the fake clock; read sooner, the defaults would not
    // hold it yet.
    m_fake.advance(CanvasWindow::frameSaveDelay);
    EXPECT_EQ(m_fake.memoryDefaults.stringValue("Canvas " + file), CanvasWindowPlacement::frameString(frame));
    // The call returns an error if there is one, so false means the file was written. It has to
    // exist for the document to be opened again below.
    ASSERT_FALSE(document->writeSynchronously(QUrl::fromLocalFile(file), SaveOperation::SaveTo));
    document->close();
    QApplication::processEvents();

    auto *reopened = static_cast<CanvasDocument *>(m_documents.openDocument(QUrl::fromLocalFile(file)));
    ASSERT_TRUE(reopened);
    // The window must come back at the saved frame instead of being centred or cascaded as a new
    // one would be.
    EXPECT_EQ(reopened->window()->screenFrame(), frame);
}

TEST_F(CanvasWindowTest, RenameAndMoveCarryTheFileItsFrameAndItsPlaceInTheRecentList)
{
    CanvasDocument *document = newCanvas();
    // Untitled: renaming saves instead.
    m_documents.saveAnswers = {QUrl::fromLocalFile(path("First.dorel"))};
    document->renameDocument();
    m_fake.settle();
    ASSERT_EQ(document->fileUrl().toLocalFile(), path("First.dorel"));
    EXPECT_EQ(document->window()->frameName(), "Canvas " + path("First.dorel"));
    // First.dorel is noted last and so stands at the head of the list. After the rename the new
    // path must take that same place with Other.dorel behind it, and the old path must be gone.
    m_documents.noteRecentDocumentURL(QUrl::fromLocalFile(path("Other.dorel")));
    m_documents.noteRecentDocumentURL(document->fileUrl());

    // Now that the canvas has a file, the rename panel is asked instead of the save panel. It
    // answers with a bare name, and the extension is added by the document.
    m_documents.renameAnswer = QStringLiteral("Plans");
    document->renameDocument();
    const QString renamed = path("Plans.dorel");
    EXPECT_EQ(document->fileUrl().toLocalFile(), renamed);
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(path("First.dorel")));
    EXPECT_EQ(document->window()->frameName(), "Canvas " + renamed);
    EXPECT_EQ(m_documents.recentDocumentURLs(),
        QList<QUrl>({QUrl::fromLocalFile(renamed), QUrl::fromLocalFile(path("Other.dorel"))}));

    const QString folder = path("moved");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The move panel answers with a folder; the file name is kept. The folder is made beforehand
    // so that the move has somewhere to go.
    m_documents.moveAnswer = folder;
    document->moveDocument();
    EXPECT_EQ(document->fileUrl().toLocalFile(), folder + "/Plans.dorel");
    EXPECT_TRUE(QFileInfo::exists(folder + "/Plans.dorel"));
    EXPECT_EQ(document->window()->frameName(), "Canvas " + folder + "/Plans.dorel");
    // Neither the rename nor the move may have reported a problem.
    EXPECT_TRUE(m_fake.fakeAlerts.shown.isEmpty());
}

TEST(DocumentRename, RefusesBlankSlashedAndTakenNames)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Board.dorel");
    ASSERT_TRUE(TestSupport::writeFile(file, "x"));
    ASSERT_TRUE(TestSupport::writeFile(dir.filePath("Taken.dorel"), "x"));
    // The typed name and the path it should give; an empty path means the name must be refused.
    // Spaces around a name are dropped, an extension typed in capitals is kept and not doubled,
    // and the file's own name is accepted although a file of that name exists.
    const QList<std::pair<QString, QString>> cases {
        {"Ideas", dir.filePath("Ideas.dorel")},
        {"  Ideas.DOREL ", dir.filePath("Ideas.DOREL")},
        {"Board", file},
        {"", {}},
        {"   ", {}},
        {"a/b", {}},
        {"..", {}},
        {"Taken", {}},
    };
    for (const auto &[name, expected] : cases) {
        // The result is either the new path or an error. std::get throws if the other one is held,
        // so a wrong kind of answer fails the test as well.
        const auto result = Document::renamedPath(file, name, "dorel");
        if (expected.isEmpty())
            EXPECT_TRUE(std::holds_alternative<DocumentError>(result)) << qPrintable(name);
        else
            EXPECT_EQ(std::get<QString>(result), expected) << qPrintable(name);
    }
    EXPECT_EQ(std::get<DocumentError>(Document::renamedPath(file, "Taken", "dorel")).messageText(),
        QStringLiteral("The name “Taken” is already taken."));
}

TEST_F(CanvasWindowTest, TellsHowManyItemsCouldNotBeRead)
{
    // One item that does not decode: the singular form, 0.4 s after the window opens.
    const QString file = path("Broken.dorel");
    // The first entry has nothing but an x and cannot be decoded. The second is complete, so the
    // canvas still opens with one item kept and one counted as lost.
    const QByteArray canvasJson = "[{\"x\":1},{\"id\":\""
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8()
        + "\",\"text\":\"kept\",\"x\":0,\"y\":0,\"width\":50,\"height\":50}]";
    ASSERT_FALSE(DorelWriter::write(file, {{"canvas.json", canvasJson, {}}}));
    auto *document = static_cast<CanvasDocument *>(m_documents.openDocument(QUrl::fromLocalFile(file)));
    ASSERT_TRUE(document);
    // The two advances stand on either side of the limit: nothing at 0.39 s, the notice at 0.40 s.
    m_fake.advance(0.39);
    EXPECT_FALSE(document->viewport()->notice().has_value());
    m_fake.advance(0.01);
    EXPECT_EQ(document->viewport()->notice(),
        QStringLiteral("1 item couldn't be read. Use File › Duplicate to keep your changes."));
    // A complete canvas shows nothing.
    auto *complete = newCanvas();
    m_fake.advance(1);
    EXPECT_FALSE(complete->viewport()->notice().has_value());

    EXPECT_EQ(CanvasDocument::unreadableItemsNotice(1),
        QStringLiteral("1 item couldn't be read. Use File \u203A Duplicate to keep your changes."));
    EXPECT_EQ(CanvasDocument::unreadableItemsNotice(3),
        QStringLiteral("3 items couldn't be read. Use File \u203A Duplicate to keep your changes."));
}

TEST_F(CanvasWindowTest, FocusModeFadesTheStripAndALateFadeDoesNotHideIt)
{
    CanvasDocument *document = activeCanvas();
    CanvasWindow *window = document->window();
    CanvasViewport &viewport = *document->viewport();
    document->store().setItems(sampleBoard());
    viewport.setFocus(true, false);
    // The toolbar counts as hidden at once, while the strip itself stays until the fade is over.
    // Code that needs to know whether the controls are wanted should not go by the widget's
    // visibility.
    EXPECT_TRUE(document->toolbar()->chromeHidden());
    EXPECT_FALSE(window->titleStrip()->isHidden());
    m_fake.advance(CanvasToolbar::hideDuration);
    EXPECT_TRUE(window->titleStrip()->isHidden());
    saveScreenshot(window, "canvas_window_focus.png");

    // Shown again before the hide came due: the late hide leaves it.
    viewport.setFocus(false, false);
    // Starts a hide and cancels it after 0.1 s, then waits well past the time when that hide would
    // have come due. A delayed hide that did not look at the current state would take the strip
    // away here.
    viewport.setFocus(true, false);
    m_fake.advance(0.1);
    viewport.setFocus(false, false);
    m_fake.advance(1);
    EXPECT_FALSE(window->titleStrip()->isHidden());

    // The menus' shortcuts stay on the window while the strip is hidden.
    for (QAction *action : window->titleBar()->menuActions())
        EXPECT_TRUE(window->actions().contains(action));

    // A canvas saved in focus mode opens with the strip hidden at once.
    const QString file = path("Focused.dorel");
    // Writes a canvas with no items whose board has focus mode on. No time is advanced after
    // opening it, so the strip has to be hidden without a fade.
    ASSERT_FALSE(DorelWriter::write(
        file, {{"canvas.json", "[]", {}}, {"board.json", "{\"format\":1,\"focus\":true}", {}}}));
    auto *focused = static_cast<CanvasDocument *>(m_documents.openDocument(QUrl::fromLocalFile(file)));
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused->viewport()->focus());
    EXPECT_TRUE(focused->window()->titleStrip()->isHidden());
}

TEST_F(CanvasWindowTest, PeeksEveryTickWhileInFocusMode)
{
    CanvasDocument *document = activeCanvas();
    CanvasWindow *window = document->window();
    CanvasViewport &viewport = *document->viewport();
    viewport.setFocus(true, false);
    EXPECT_TRUE(document->toolbar()->isPeekTimerRunning());
    // The pointer rests in the top-right corner: the controls peek in after 0.15 s.
    const QRect frame = window->frameGeometry();
    m_fake.fakePointer.at = QPointF(frame.right() - 20, frame.top() + 10);
    // The time is given in two parts, 0.05 s and then 0.2 s, so that the pointer is first noticed
    // in the corner and then found still there after the 0.15 s have passed.
    m_fake.advance(0.05);
    m_fake.advance(0.2);
    EXPECT_TRUE(viewport.peeking());
    // To the left of the window altogether, so the controls must withdraw again.
    m_fake.fakePointer.at = QPointF(frame.left() - 100, frame.top() + 10);
    m_fake.advance(0.5);
    EXPECT_FALSE(viewport.peeking());
    viewport.setFocus(false, false);
    // The timer runs for focus mode alone. Left running, it would go on looking at the pointer in
    // a window whose controls are already shown.
    EXPECT_FALSE(document->toolbar()->isPeekTimerRunning());
}

TEST_F(CanvasWindowTest, MoreMenuEnablesWhatTheCanvasAllows)
{
    CanvasDocument *document = activeCanvas();
    QMenu *menu = document->window()->titleBar()->moreMenu();
    const auto items = [menu] {
        // The signal is sent by hand so that the menu brings its entries up to date without being
        // opened. Reading the actions without it could show the state of an earlier call.
        Q_EMIT menu->aboutToShow();
        QStringList shown;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                shown << "---";
            else
                shown << action->text() + (action->isEnabled() ? "" : " (off)")
                        + (action->isChecked() ? " ✓" : "");
        }
        return shown;
    };
    // On an empty canvas, whatever needs items is off: sharing, both exports, presenting and
    // clearing. The second list, after a note is added, has them on.
    EXPECT_EQ(items(),
        QStringList({"New Canvas", "Open…", "Duplicate", "Share (off)", "---", "Templates…",
            "Export as Image… (off)", "Export as PDF… (off)", "Present (off)", "---", "Hide Distractions",
            "Keep on Top", "Solid Background", "Clear Canvas (off)"}));
    document->store().setItems({note()});
    // Focus mode changes the wording of its entry and not a check mark, while the solid background
    // keeps its text and gains the check.
    document->viewport()->setFocus(true, false);
    CanvasSettings::shared().setSolidBackground(true);
    EXPECT_EQ(items(),
        QStringList({"New Canvas", "Open…", "Duplicate", "Share", "---", "Templates…", "Export as Image…",
            "Export as PDF…", "Present", "---", "Show Controls", "Keep on Top", "Solid Background ✓",
            "Clear Canvas"}));
    EXPECT_EQ(document->toolbar()->focusItem().tooltip, QStringLiteral("Show Controls (Ctrl+\\)"));
    document->viewport()->setFocus(false, false);
    // Brings the entries up to date once more, since focus mode has just ended, so that the
    // picture matches the state.
    Q_EMIT menu->aboutToShow();
    saveScreenshot(menu, "canvas_more_menu.png");
}

TEST_F(CanvasWindowTest, ThemeItemSwitchesTheCanvasAndUndoSwitchesBack)
{
    CanvasDocument *document = activeCanvas();
    CanvasToolbar &toolbar = *document->toolbar();
    document->store().setItems(sampleBoard());
    EXPECT_EQ(toolbar.themeItem(), (ToolbarItem {"sun.max", "Light Canvas", "Switch this canvas to light"}));
    saveScreenshot(document->window(), "canvas_window_dark.png");
    document->window()->titleBar()->button("theme")->click();
    // The look is an optional value: a canvas that was never switched holds none and is shown
    // dark. Undo must bring back the missing value and not store false, hence the has_value()
    // check below.
    EXPECT_EQ(document->store().meta.light, true);
    EXPECT_EQ(toolbar.themeItem().label, QStringLiteral("Dark Canvas"));
    EXPECT_EQ(document->window()->palette().color(QPalette::Window),
        CanvasWindow::canvasPalette(true).color(QPalette::Window));
    saveScreenshot(document->window(), "canvas_window_light.png");
    // Ends the switch as a step of its own before it is undone. Palette and button label must
    // follow the undo too, with no further call.
    document->undoManager()->endUndoGrouping();
    document->undoManager()->undo();
    EXPECT_FALSE(document->store().meta.light.has_value());
    EXPECT_EQ(toolbar.themeItem().label, QStringLiteral("Light Canvas"));
    EXPECT_EQ(document->window()->palette().color(QPalette::Window),
        CanvasWindow::canvasPalette(false).color(QPalette::Window));
}

TEST_F(CanvasWindowTest, ClearAsksOnTheWindowAndUndoBringsEverythingBack)
{
    CanvasDocument *document = activeCanvas();
    CanvasStore &store = document->store();
    store.setItems({note(), note(200)});
    document->toolbar()->clear();
    ASSERT_EQ(m_fake.fakeAlerts.sheets.size(), 1);
    EXPECT_EQ(m_fake.fakeAlerts.sheets.first().window, document->window());
    EXPECT_EQ(m_fake.fakeAlerts.sheets.first().alert.informativeText,
        QStringLiteral("Everything on it is removed. You can undo this with Ctrl+Z."));
    // The answers are button positions: 1 leaves the canvas as it is, 0 clears it. The first sheet
    // is answered before clear() is called again, so there is one question open at a time.
    m_fake.fakeAlerts.answerSheet(1);
    EXPECT_EQ(store.items().size(), 2);
    document->toolbar()->clear();
    m_fake.fakeAlerts.answerSheet(0);
    EXPECT_TRUE(store.items().isEmpty());
    document->undoManager()->endUndoGrouping();
    document->undoManager()->undo();
    EXPECT_EQ(store.items().size(), 2);
}

TEST_F(CanvasWindowTest, TitleShowsTheNameAndTheEditedState)
{
    CanvasDocument *document = activeCanvas();
    EXPECT_EQ(document->window()->windowTitle(), QStringLiteral("Untitled"));
    // Changes the state by hand with no actual edit, so the test covers how the title follows the
    // change count. The window's title and the strip's must read the same.
    document->updateChangeCount(ChangeKind::Done);
    EXPECT_EQ(document->window()->windowTitle(), QStringLiteral("Untitled — Edited"));
    EXPECT_EQ(document->window()->titleBar()->title(), QStringLiteral("Untitled — Edited"));
}

TEST(CanvasTitleRules, TheTitleTakesTheRoomBetweenTheMenusAndTheControls)
{
    // The arguments are the strip's width, where the menus end, where the controls begin, the
    // title's width and the height. Centred means 1000 / 2 - 50 = 450. At 560 the centre would be
    // 230, which moves to 260 to clear the menus, or to 250 - 100 = 150 to clear the controls.
    // Between 200 and 260 just 60 are left.
    EXPECT_EQ(titlePlace(1000, 200, 700, 100, 44), QRect(450, 0, 100, 44)) << "centred on the strip";
    EXPECT_EQ(titlePlace(560, 260, 400, 100, 44), QRect(260, 0, 100, 44)) << "kept right of the menus";
    EXPECT_EQ(titlePlace(560, 100, 250, 100, 44), QRect(150, 0, 100, 44)) << "kept left of the controls";
    EXPECT_EQ(titlePlace(560, 200, 260, 100, 44), QRect(200, 0, 60, 44)) << "no wider than the room";
    EXPECT_TRUE(titlePlace(360, 200, 190, 100, 44).isEmpty()) << "no room at all";
}

// At every width the title lies between the menus and the controls, whole or its name shortened
// with "…" before the edited mark, never cut at its ends or drawn over a button.
TEST_F(CanvasWindowTest, TheTitleIsElidedInTheRoomBetweenTheButtons)
{
    CanvasDocument *document = activeCanvas();
    CanvasWindow *window = document->window();
    CanvasTitleBar *strip = window->titleBar();
    const QString name = QStringLiteral("Moodboard for the autumn collection");
    const QString title = name + QStringLiteral(" — Edited");
    auto *label = strip->findChild<QLabel *>();
    ASSERT_TRUE(label);
    for (const bool light : {false, true}) {
        document->store().setLight(light);
        m_fake.settle();
        for (const int width : {360, 440, 560, 760, 1000}) {
            window->resize(width, 520);
            QApplication::processEvents();
            // Set after the events of the change of look, which marks the document edited and
            // writes its own title.
            strip->setTitle(name, true);
            // The strip must span the window, since the label's place below is judged against the
            // strip's own width.
            ASSERT_EQ(strip->width(), width);
            QList<QRect> taken {strip->menuBar()->geometry()};
            for (const char *name : {"theme", "focus", "pin", "more"})
                taken.append(strip->button(name)->geometry());
            // A hidden label is allowed here, as there may be no room for this long name. What is
            // checked is that a visible one is in order.
            if (label->isVisible()) {
                const QRect place = label->geometry();
                EXPECT_TRUE(strip->rect().contains(place)) << width;
                for (const QRect &button : taken)
                    EXPECT_FALSE(place.intersects(button)) << width;
                const QString shown = label->text();
                // Either the whole title, or a beginning of the name followed by the ellipsis and
                // the complete mark.
                EXPECT_TRUE(shown == title
                    || (shown.endsWith(QStringLiteral("\u2026 — Edited"))
                        && name.startsWith(shown.section(QChar(0x2026), 0, 0))))
                    << width << shown.toStdString();
                EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), place.width()) << width;
            }
            if (width >= 760) {
                EXPECT_EQ(label->text(), title) << width;
            }
            // With this much room the title is centred on the strip, not between menus and
            // controls. One pixel of difference is allowed for the rounding of the centre.
            if (width >= 1000) {
                EXPECT_NEAR(label->geometry().center().x(), width / 2, 1) << width;
            }
            if (width == 360 || width == 560) {
                saveScreenshot(strip,
                    QStringLiteral("title-strip-%1-%2.png")
                        .arg(width)
                        .arg(light ? QStringLiteral("light") : QStringLiteral("dark")));
            }
        }
    }
    // The label may show a shortened text, but title() still has to give the full one after all
    // the resizing.
    EXPECT_EQ(strip->title(), title);
}

// In a narrow window the menus fold behind one button, sized, drawn and hit as the strip's other
// controls and as readable in either look.
TEST_F(CanvasWindowTest, TheFoldedMenusButtonIsOneOfTheStripsControls)
{
    CanvasDocument *document = activeCanvas();
    CanvasWindow *window = document->window();
    CanvasTitleBar *strip = window->titleBar();
    strip->setTitle(QStringLiteral("Moodboard for the autumn collection"), true);
    auto *overflow = strip->menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_TRUE(overflow);
    for (const bool light : {false, true}) {
        document->store().setLight(light);
        m_fake.settle();
        // The window's smallest width is 360, so asking for 300 leaves it at 360. The folded menus
        // must hold up when something asks for less than is allowed.
        for (const int width : {300, 360, 440, 560, 760, 1000}) {
            window->resize(width, 520);
            QApplication::processEvents();
            const std::string where
                = QStringLiteral("%1 px, %2").arg(width).arg(light ? "light" : "dark").toStdString();
            if (width <= 360) {
                ASSERT_TRUE(overflow->isVisible()) << where;
            }
            if (!overflow->isVisible())
                continue;
            // The button's own geometry is relative to the menu bar. It is mapped to the strip so
            // that it can be compared with the other buttons' rectangles.
            const QRect placed(overflow->mapTo(strip, QPoint(0, 0)), overflow->size());
            EXPECT_TRUE(strip->menuBar()->rect().contains(overflow->geometry())) << where;
            EXPECT_GE(placed.width(), 16) << where;
            EXPECT_EQ(placed.height(), strip->button("theme")->height()) << where;
            for (const char *name : {"theme", "focus", "pin", "more"})
                EXPECT_FALSE(placed.intersects(strip->button(name)->geometry())) << where << name;
            // The topmost widget at the button's centre must be the button itself; otherwise
            // something invisible would lie over it and take the clicks.
            EXPECT_EQ(strip->childAt(placed.center()), overflow) << where;
            const QImage shot
                = window->grab(QRect(overflow->mapTo(window, QPoint(0, 0)), overflow->size())).toImage();
            // The corner pixel lies outside the drawn symbol and serves as the background. The
            // strongest contrast found in the picture against it tells whether the symbol can be
            // read.
            const QColor behind = shot.pixelColor(0, 0);
            EXPECT_GE(TestSupport::sharpestContrast(shot, behind), 4.5) << where;
            if (width == 360)
                saveScreenshot(
                    window, QStringLiteral("folded-menus-360-%1.png").arg(light ? "light" : "dark"));
        }
    }
}

// A hover label already showing stays over a bar that comes up after it (Ctrl+A's), in a window
// narrow enough for the two to meet.
TEST_F(CanvasWindowTest, AShowingHoverLabelStaysOverABarThatComesAfterIt)
{
    for (const bool light : {false, true}) {
        CanvasDocument *document = activeCanvas();
        document->window()->resize(480, 520);
        document->store().setLight(light);
        document->store().setItems(sampleBoard());
        m_fake.settle();
        auto *view = document->window()->findChild<CanvasView *>();
        ASSERT_TRUE(view);
        auto *pill = view->findChild<ZoomPill *>();
        ASSERT_TRUE(pill);
        QAbstractButton *button = pill->zoomOutButton();
        auto *name = button->findChild<HoverName *>();
        ASSERT_TRUE(name);
        const QPointF at = QRectF(button->rect()).center();
        // The event is sent by hand because no real pointer moves here. The label appears after
        // its delay on the fake clock.
        QEnterEvent enter(at, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &enter);
        m_fake.advance(HoverName::delay);
        ASSERT_TRUE(name->shown());

        press(document, Qt::Key_A, Qt::ControlModifier);
        m_fake.settle();
        QApplication::processEvents();
        // All three notes have to be selected, since it is a selection of several items that
        // brings up the bar.
        ASSERT_EQ(document->store().selectedIDs().size(), 3);
        QWidget *bar = view->overlay(OverlaySlot::MultiSelectBar);
        ASSERT_TRUE(bar);
        ASSERT_TRUE(name->shown());
        // Qt keeps child widgets in stacking order, with later ones drawn above earlier ones. The
        // label must therefore come after the bar. Were it not a child of the view at all, its
        // index would be -1 and the check would fail as well.
        const QObjectList order = view->children();
        EXPECT_GT(order.indexOf(name->label()), order.indexOf(bar)) << (light ? "light" : "dark");
        saveScreenshot(
            document->window(), QStringLiteral("hover-label-over-bar-%1.png").arg(light ? "light" : "dark"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        // Closed so that the second look starts with a window of its own and no label left
        // showing.
        document->close();
        QApplication::processEvents();
    }
}

TEST_F(CanvasWindowTest, TheStripTakesTheBoardsBackgroundWhileItemsPassBeneathIt)
{
    CanvasDocument *document = activeCanvas();
    CanvasWindow *window = document->window();
    CanvasStore &store = document->store();
    store.setItems(sampleBoard());
    m_fake.settle();
    EXPECT_FALSE(window->titleBar()->backing()) << "nothing under the strip: it stays clear";

    // At 156 % the first note passes under the menus.
    document->viewport()->setZoom(1.56);
    document->viewport()->setPan(QSizeF(0, -150));
    m_fake.settle();
    ASSERT_TRUE(window->titleBar()->backing());
    EXPECT_EQ(*window->titleBar()->backing(), window->findChild<CanvasView *>()->backgroundColour());
    const QImage dark = window->grab().toImage();
    saveScreenshot(window, QStringLiteral("title_strip_over_item_dark.png"));
    // The strip over the note is the board's background, not the note's yellow.
    const QColor overNote = dark.pixelColor(QPoint(200, 3) * dark.devicePixelRatio());
    EXPECT_LT(overNote.lightness(), 80) << "dark strip over a yellow note";
    store.setLight(true);
    m_fake.settle();
    saveScreenshot(window, QStringLiteral("title_strip_over_item_light.png"));

    // At the same zoom but without the pan the note starts at 140.4 again, below the strip, and
    // the backing must go.
    document->viewport()->setPan(QSizeF(0, 0));
    m_fake.settle();
    EXPECT_FALSE(window->titleBar()->backing());
}

namespace {

// Pixels that differ by more than the level or two that blends round apart on different devices.
int differingPixels(const QImage &a, const QImage &b)
{
    // Pictures of different sizes cannot be compared point by point, so the whole of the first one
    // counts as different.
    if (a.size() != b.size())
        return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // The largest of the three colour differences decides, so a shift in a single channel
            // is enough to count. Alpha is left out.
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))})
                > 2;
        }
    }
    return differing;
}

// The templates gallery open over a board of a few notes, its field's caret left out of the
// frames, and the pointer over its grid.
struct GalleryOverBoard
{
    // The pointers are borrowed: the window and its children belong to the document and must
    // outlive this value.
    CanvasWindow *window = nullptr;
    TemplateGallery *gallery = nullptr;
    QWidget *underPointer = nullptr;
    // In the coordinates of underPointer, so the two belong together. resize() sets both and has
    // to run before the first browseStep().
    QPoint pointer;

    // The window at `size`, painted whole, the pointer over the middle of the grid.
    void resize(QSize size)
    {
        window->resize(size);
        // The recorder is made before the update is asked for, so that it cannot miss the paint it
        // waits for.
        const PaintRecorder whole(gallery);
        gallery->update();
        waitForPaint(whole);
        const TemplateGalleryLayout layout = gallery->currentLayout();
        const QPoint inWindow = gallery->mapTo(window, layout.windowRect(layout.grid).center().toPoint());
        // The child at that point can differ after a resize, and wheel events go to it first, so
        // it is looked up each time.
        underPointer = window->childAt(inWindow);
        pointer = underPointer->mapFrom(window, inWindow);
    }
    // What the window shows, as a screenshot under build/.
    void saveShown(const QString &name) const
    {
        QDir().mkpath(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots"));
        // Taken from the screen, so it holds what partial repaints have left there.
        // QWidget::grab() would paint the window again and hide a stale area.
        window->screen()
            ->grabWindow(window->winId())
            .save(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots/") + name);
    }

    // A notch of the wheel and the frame that shows it.
    bool browseStep(int notch) const
    {
        const PaintRecorder painted(gallery);
        wheel(underPointer, pointer, {}, {0, notch});
        return waitForPaint(painted);
    }
    // The grid as the window shows it and as a whole repaint of the window would show it.
    std::pair<QImage, QImage> gridShownAndWhole() const
    {
        const QRect area = gallery->browsingArea().translated(gallery->mapTo(window, QPoint()));
        const auto pixels = [&area](const QImage &image) {
            // The browsing area is in logical coordinates and the pictures are in device pixels.
            // Both are brought to the same format so that they can be compared pixel by pixel.
            const qreal ratio = image.devicePixelRatio();
            return image.copy(QRect(area.topLeft() * ratio, area.size() * ratio))
                .convertToFormat(QImage::Format_RGB32);
        };
        // The second picture paints the window, board included. Paints of the board must therefore
        // be counted before this is called.
        return {pixels(window->screen()->grabWindow(window->winId()).toImage()),
            pixels(window->grab().toImage())};
    }
};

} // namespace

class CanvasWindowGalleryTest : public CanvasWindowTest
{
protected:
    GalleryOverBoard openOverBoard()
    {
        // Set before the gallery opens, so that no animation is running while frames are counted
        // and compared.
        m_fake.memoryDefaults.setBool(ReduceMotion::key, true);
        CanvasDocument *document = activeCanvas();
        document->store().setItems(sampleBoard());
        document->toolbar()->showTemplates();
        m_fake.settle();
        GalleryOverBoard shown;
        shown.window = document->window();
        shown.gallery
            = qobject_cast<TemplateGallery *>(shown.window->view()->overlay(OverlaySlot::TemplateGallery));
        // The caller has to check the gallery before using the result; without it neither the
        // pointer nor the widget under it is set.
        if (!shown.gallery)
            return shown;
        // Takes the focus from the search field, whose blinking caret would otherwise cause paints
        // and differences of its own.
        shown.gallery->setFocus();
        // The size stays the same. The call is made for the full paint and for the pointer's
        // position.
        shown.resize(shown.window->size());
        return shown;
    }
};

// Browsing repaints the grid alone: the board beneath it is not painted again at each step, and
// the window still shows what a whole repaint would, as opened and in a narrow window.
TEST_F(CanvasWindowGalleryTest, ABrowseStepDoesNotPaintTheBoardBeneath)
{
    GalleryOverBoard shown = openOverBoard();
    ASSERT_TRUE(shown.gallery);
    for (const QSize &size : {shown.window->size(), QSize(560, 460)}) {
        SCOPED_TRACE(size.width());
        shown.resize(size);
        // Made after the resize, which does paint the board, so that the count covers the browse
        // steps alone.
        const PaintRecorder board(shown.window->view()->board());
        // Two notches on, one back and one on again: both directions are covered, and the grid
        // ends two notches further, so the scroll must be above zero.
        for (const int notch : {-120, -120, 120, -120})
            ASSERT_TRUE(shown.browseStep(notch));
        // Read before the pictures are taken, because grabbing the whole window paints the board.
        EXPECT_EQ(board.paints, 0);
        EXPECT_GT(shown.gallery->scroll(), 0);
        const auto [grid, whole] = shown.gridShownAndWhole();
        EXPECT_EQ(differingPixels(grid, whole), 0);
        shown.saveShown(QStringLiteral("gallery_browsed_over_board_%1.png").arg(size.width()));
    }
}

// A change of the board in the very frame of a browse step shows through the panel at once, as
// it would had the step not copied what lay under the grid.
TEST_F(CanvasWindowGalleryTest, ABoardChangeBeneathShowsThroughAtTheStepItComesWith)
{
    const GalleryOverBoard shown = openOverBoard();
    ASSERT_TRUE(shown.gallery);
    CanvasDocument *document = shown.window->document();
    CanvasStore &store = document->store();
    // Follows the pointer from the widget under it to the window, then to the board and last to
    // the canvas. The note, 300 by 200, is placed around that point and so lies beneath the grid.
    const QPointF gridCentre = document->viewport()->view().toCanvas(shown.window->view()->board()->mapFrom(
        shown.window, shown.underPointer->mapTo(shown.window, shown.pointer)));
    CanvasItem underGrid = note(gridCentre.x() - 150);
    underGrid.y = gridCentre.y() - 100;
    underGrid.width = 300;
    underGrid.height = 200;
    struct Case
    {
        QString name;
        std::function<void()> change;
    };
    // The cases build on each other: the mark is drawn on the note that the first one adds, and
    // the light look then changes both. Their order has to stay.
    const QList<Case> cases {
        {QStringLiteral("a note added under the grid"),
            [&] { store.setItems(store.items() + QList<CanvasItem> {underGrid}); }},
        {QStringLiteral("a mark drawn on it"),
            [&] {
                store.addNoteMark(
                    underGrid.id, NoteMark {{0.1, 0.5, 0.9, 0.5}, QStringLiteral("red"), 12, {}});
            }},
        {QStringLiteral("the light look"), [&] { store.setLight(true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A step on its own first, so that the following step back has room to scroll and browsing
        // is already under way when the change comes.
        ASSERT_TRUE(shown.browseStep(-120));
        const PaintRecorder painted(shown.gallery);
        wheel(shown.underPointer, shown.pointer, {}, {0, 120});
        // Made after the wheel event and before waiting for the paint, so that the step and the
        // change fall into the same frame. A grid moved by copying old pixels would show the board
        // as it was.
        c.change();
        // The board's update, on the main queue; browsing does not rest in between.
        m_fake.settle();
        ASSERT_TRUE(waitForPaint(painted));
        const auto [grid, whole] = shown.gridShownAndWhole();
        EXPECT_EQ(differingPixels(grid, whole), 0);
    }
    shown.saveShown(QStringLiteral("gallery_over_board_changed_light.png"));
}
