/*
 * Checks the overlays of the board: where they sit, what their buttons do to the viewport and the
 * store, and how they come and go. Tests on the fixture change `viewport`, `store` or `settings`,
 * call `settle()`, then read the widget found through its `OverlaySlot`. Plain rules about texts,
 * links and choices are tested as functions, without a board. Two kinds of time are at work:
 * delays run on the fake main queue and pass only when a test advances it, while fades run in real
 * time or under a stepped animation driver. Several tests also save pictures of the board.
 */
#include "board_test_support.h"

#include "canvas/board/add_link_card.h"
#include "canvas/board/canvas_tools_pill.h"
#include "canvas/board/empty_state.h"
#include "canvas/board/image_zoom_pill.h"
#include "canvas/board/multi_select_bar.h"
#include "canvas/board/overlay_capsule.h"
#include "canvas/board/overlay_hosts.h"
#include "canvas/board/pill_text.h"
#include "canvas/board/present_counter.h"
#include "canvas/board/zoom_pill.h"
#include "history/shortcut.h"
#include "platform/key_positions.h"
#include "platform/reduce_motion.h"
#include "platform/undo_manager.h"
#include "ui/bar_button.h"
#include "ui/busy_spinner.h"
#include "ui/glass_surface.h"
#include "ui/hover_name.h"

#include <QAbstractButton>
#include <QDir>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace BoardTest;

namespace {

class OverlayHosts : public BoardFixture
{
protected:
    // The viewport takes the view's size, so that positions worked out from it agree with the
    // widgets measured here. The store gets an undo manager because the Undo and Redo buttons are
    // tested on real steps.
    OverlayHosts()
    {
        viewport.setSize(QSizeF(view->size()));
        store.setUndoManager(&undo);
    }

    EmptyState *emptyState() const { return board()->findChild<EmptyState *>(); }
    // Gives the surface's rectangle in the view's coordinates, however deeply the surface is
    // nested in its overlay. An empty slot gives a null rectangle, so a missing overlay shows up
    // as a failed measurement rather than a crash; an overlay without a `GlassSurface` is not
    // provided for.
    QRect surfaceIn(OverlaySlot slot) const
    {
        QWidget *overlay = view->overlay(slot);
        if (!overlay)
            return {};
        auto *surface = overlay->findChild<GlassSurface *>();
        return QRect(surface->mapTo(view, QPoint(0, 0)), surface->size());
    }
    // How opaque the pill's widget is just under its surface: its shadow, if it has one.
    int shadowUnder(OverlaySlot slot) const
    {
        // The slot must be filled, as nothing here checks for null. The surface's geometry is
        // relative to its parent and is used directly as a position in the grabbed overlay, which
        // holds only while that parent starts at the overlay's origin.
        QWidget *overlay = view->overlay(slot);
        const auto *surface = overlay->findChild<GlassSurface *>();
        const QImage image = overlay->grab().toImage();
        // `bottom()` is the last row inside the surface, so adding 4 lands on the fourth row below
        // it. An alpha of 0 there means that nothing was painted under the pill.
        const QPoint below(surface->geometry().center().x(), surface->geometry().bottom() + 4);
        // The grabbed image is in device pixels while the point is in logical ones. At a ratio of
        // 2, a point at (50, 34) has to be read at (100, 68).
        return qAlpha(image.pixel(below * image.devicePixelRatio()));
    }
    UndoManager undo;
    // Clicks in the middle of the widget, which is where QTest aims when it is given no position.
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // Saves the whole view under the screenshots folder of the build directory. The picture is not
    // compared with anything: the test fails only if the fades don't end in time or the file can't
    // be written.
    void saveShot(const QString &name)
    {
        settle();
        board()->finishAnimation();
        // Overlays come and go with real fades.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // A running fade shows as a graphics effect on one of the view's direct children.
                // Effects deeper down are not waited for, which matters for the picture pill: its
                // capsule keeps an opacity effect even while it is fully shown.
                const auto children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
                return std::none_of(
                    children.begin(), children.end(), [](QWidget *w) { return w->graphicsEffect(); });
            },
            3000));
        settle();
        const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
        // `QImage::save` doesn't create folders, so the path has to exist first.
        QDir().mkpath(folder);
        EXPECT_TRUE(view->grab().toImage().save(folder + QLatin1Char('/') + name));
    }
};

} // namespace

// 0.125 is the telling case: 12.5 must become 13, where rounding halves to even would give 12.
// 0.995 is 99.5 percent and must read 100%, which rules out cutting off the fraction.
TEST(OverlayRules, ZoomPercentRoundsHalvesUp)
{
    const QList<std::pair<double, QString>> cases {{0.333, QStringLiteral("33%")},
        {0.995, QStringLiteral("100%")}, {1.25, QStringLiteral("125%")}, {0.2, QStringLiteral("20%")},
        {0.125, QStringLiteral("13%")}};
    for (const auto &[zoom, text] : cases)
        EXPECT_EQ(zoomPercentText(zoom), text) << zoom;
}

// The capture shortcut is passed in because the user can change it, while the paste keys are a
// fixed part of the sentence.
TEST(OverlayRules, HintsNameTheKeysPressedOnLinux)
{
    EXPECT_EQ(
        focusHintText(), QStringLiteral("Point to the top-right corner or press Ctrl+\\ to show controls"));
    EXPECT_EQ(emptyStateMessage(QStringLiteral("Alt+Shift+V")),
        QStringLiteral("Take a screenshot and press Alt+Shift+V, or press Ctrl+V here."));
}

TEST_F(OverlayHosts, SurfacesSitAtTheirInsets)
{
    // Both rectangles count their last pixel as inside, so `right()` minus `right()` is exactly
    // the number of free pixels between the two edges. The same goes for `bottom()`.
    const QRect board = view->rect();
    const QRect zoom = surfaceIn(OverlaySlot::ZoomPill);
    EXPECT_EQ(board.right() - zoom.right(), 14);
    EXPECT_EQ(board.bottom() - zoom.bottom(), 14);
    EXPECT_EQ(zoom.height(), 30);
    EXPECT_GT(shadowUnder(OverlaySlot::ZoomPill), 0);

    viewport.showNotice(QStringLiteral("Only pictures can go on the canvas"));
    settle();
    const QRect notice = surfaceIn(OverlaySlot::Notice);
    EXPECT_EQ(notice.top(), 60);
    EXPECT_EQ(notice.height(), 32);
    // One pixel of slack, since the centre of an integer rectangle is rounded when its width is
    // even.
    EXPECT_NEAR(notice.center().x(), board.center().x(), 1);
    EXPECT_EQ(shadowUnder(OverlaySlot::Notice), 0);

    viewport.setExporting(true);
    settle();
    EXPECT_EQ(surfaceIn(OverlaySlot::Exporting).top(), 60);
    EXPECT_EQ(shadowUnder(OverlaySlot::Exporting), 0);
    // Raised during an export, the notice waits for the export pill to leave.
    viewport.showNotice(QStringLiteral("Only pictures can go on the canvas"));
    settle();
    EXPECT_FALSE(view->overlay(OverlaySlot::Notice));
    // `childAt` returns the topmost widget at that point. Finding a descendant of the export pill
    // there proves that nothing covers it, which its geometry alone couldn't show.
    QWidget *onTop = view->childAt(surfaceIn(OverlaySlot::Exporting).center());
    ASSERT_TRUE(onTop);
    EXPECT_TRUE(view->overlay(OverlaySlot::Exporting)->isAncestorOf(onTop));
    auto *spinner = view->overlay(OverlaySlot::Exporting)->findChild<BusySpinner *>();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->turning());
    viewport.setExporting(false);
    settle();
    EXPECT_FALSE(view->overlay(OverlaySlot::Exporting));
    // No fake time passes between raising the notice and the end of the export, so the notice can
    // only have been held back, not timed out.
    EXPECT_TRUE(view->overlay(OverlaySlot::Notice));

    const QRect tools = surfaceIn(OverlaySlot::ToolsPill);
    EXPECT_EQ(tools.left(), 14);
    EXPECT_EQ(board.bottom() - tools.bottom(), 14);

    // Focus mode brings the hint and the peek brings the show-controls button, each after a delay
    // on the fake queue. The steps are short enough that the hint is still up when the button
    // arrives, so both can be measured together.
    viewport.setFocus(true, false);
    fake.fakeMainQueue.advance(0.5);
    viewport.peek(2, false, 2);
    fake.fakeMainQueue.advance(1);
    settle();
    const QRect hint = surfaceIn(OverlaySlot::FocusHint);
    EXPECT_EQ(board.bottom() - hint.bottom(), 18);
    EXPECT_NEAR(hint.center().x(), board.center().x(), 1);
    EXPECT_EQ(shadowUnder(OverlaySlot::FocusHint), 0);
    const QRect showControls = surfaceIn(OverlaySlot::ShowControls);
    EXPECT_EQ(showControls.top(), 10);
    EXPECT_EQ(board.right() - showControls.right(), 10);
    EXPECT_EQ(showControls.size(), QSize(32, 32));
}

TEST_F(OverlayHosts, BackgroundFollowsTheCanvasNotTheDesktop)
{
    // Reads a pixel 3 points in from the left edge at half height, away from the pills in the
    // corners and the notices in the middle, so that only the background is sampled.
    const auto edge = [&] {
        settle();
        return view->grab().toImage().pixelColor(3, view->height() / 2);
    };
    // `rgb()` gives a colour with full alpha, and the checks below compare it with `rgba()`. They
    // therefore prove both the shade and that the background is opaque: 0.11 becomes 28 and 0.96
    // becomes 245 in each channel.
    const auto grey = [](float level) { return QColor::fromRgbF(level, level, level).rgb(); };
    settings.setSolidBackground(true);
    EXPECT_EQ(edge().rgba(), grey(0.11f)) << "a canvas without the light flag is dark";
    store.setLight(true);
    EXPECT_EQ(edge().rgba(), grey(0.96f));

    // The compositing flag is switched without touching the settings again, so the background has
    // to follow the screen's state each time it is painted.
    settings.setSolidBackground(false);
    fake.fakeScreens.compositing = true;
    EXPECT_LT(edge().alpha(), 255) << "translucent while a compositor blends it";
    fake.fakeScreens.compositing = false;
    EXPECT_EQ(edge().alpha(), 255) << "opaque where translucency would show black";
}

TEST_F(OverlayHosts, ZoomPillStepsClampsAndSaves)
{
    auto *pill = view->overlay(OverlaySlot::ZoomPill)->findChild<ZoomPill *>();
    ASSERT_TRUE(pill);
    // From the starting zoom of 1 a single step leads to 1.25. The label and the saved board must
    // both show the new value.
    click(pill->zoomInButton());
    EXPECT_DOUBLE_EQ(viewport.zoom(), 1.25);
    EXPECT_EQ(pill->percentButton()->text(), QStringLiteral("125%"));
    EXPECT_TRUE(boardJson().contains(QStringLiteral("1.25")));

    viewport.setZoom(0.2);
    // With the file gone, finding 0.2 in it afterwards proves that the click wrote it. Without
    // this the value could have been left over from an earlier save.
    QFile::remove(dir.path() + QStringLiteral("/board.json"));
    click(pill->zoomOutButton());
    EXPECT_DOUBLE_EQ(viewport.zoom(), 0.2);
    EXPECT_TRUE(boardJson().contains(QStringLiteral("0.2"))) << "written again when clamped";

    // Both zoom and pan are moved away from their defaults first, so that the percent button is
    // seen to reset the two together, in the viewport as well as in the stored metadata.
    viewport.setZoom(2.5);
    viewport.setPan(QSizeF(40, -30));
    click(pill->percentButton());
    EXPECT_DOUBLE_EQ(viewport.zoom(), 1);
    EXPECT_EQ(viewport.pan(), QSizeF(0, 0));
    EXPECT_EQ(store.meta.zoom, 1.0);
    EXPECT_EQ(store.meta.panX, 0.0);
}

TEST_F(OverlayHosts, EmptyStateFollowsTheItemsAndTheShortcut)
{
    ASSERT_TRUE(emptyState());
    EXPECT_TRUE(emptyState()->isVisible());
    EXPECT_TRUE(emptyState()->message().contains(QStringLiteral("Alt+Shift+V")));

    const CanvasItem first = CanvasTest::note(0, 0);
    store.setItems({first});
    settle();
    EXPECT_FALSE(emptyState()->isVisible());

    // The shortcut is changed while the empty state is hidden, so the message has to be brought up
    // to date by the time it shows again. The stored label uses the symbols ⌃⌥K, but the message
    // must name the keys as Ctrl+Alt+K.
    ASSERT_TRUE(Shortcut::save(
        Shortcut {40, CarbonModifier::controlKey | CarbonModifier::optionKey, QStringLiteral("⌃⌥K")},
        Shortcut::Slot::Canvas));
    store.setItems({});
    settle();
    EXPECT_TRUE(emptyState()->isVisible());
    EXPECT_EQ(emptyState()->message(), emptyStateMessage(QStringLiteral("Ctrl+Alt+K")));

    // The button opens the templates at the first one, index 0, in the overview rather than
    // inspecting a single template.
    click(emptyState()->exploreButton());
    EXPECT_TRUE(viewport.showingTemplates());
    EXPECT_EQ(viewport.templateFocus(), 0);
    EXPECT_FALSE(viewport.templateInspecting());
}

TEST_F(OverlayHosts, PresentingClicksAdvanceAndShowControlsEnds)
{
    // Three frames leave room to advance: with one frame the click on the catcher would have
    // nowhere to go.
    store.setItems({CanvasTest::frame(0, 0, 400, 300), CanvasTest::frame(600, 0, 400, 300),
        CanvasTest::frame(1200, 0, 400, 300)});
    settle();
    viewport.startPresenting();
    settle();
    QWidget *catcher = view->overlay(OverlaySlot::PresentingCatcher);
    ASSERT_TRUE(catcher);
    // The check is relative to the starting index, so it doesn't depend on which frame the
    // presentation begins with.
    const int start = viewport.presentIndex();
    click(catcher);
    EXPECT_EQ(viewport.presentIndex(), start + 1);

    // The show-controls button is in its slot only during a peek, so one has to be brought about
    // before the button can be clicked. While presenting, that click ends the presentation.
    viewport.peek(2, false, 2);
    fake.fakeMainQueue.advance(1);
    settle();
    ASSERT_TRUE(viewport.peeking());
    auto *button = view->overlay(OverlaySlot::ShowControls)->findChild<QAbstractButton *>();
    ASSERT_TRUE(button);
    click(button);
    EXPECT_FALSE(viewport.presenting());
}

// Walks the overlays through their main states for the sake of the pictures. The order matters,
// since each picture shows what the steps before it left behind; the note and the 1.25 zoom, for
// example, stay for all the later ones.
TEST_F(OverlayHosts, Screenshots)
{
    saveShot(QStringLiteral("overlay-empty-dark.png"));
    store.setLight(true);
    saveShot(QStringLiteral("overlay-empty-light.png"));
    store.setLight(false);
    store.setItems({CanvasTest::note(120, 160, 220, 160)});
    viewport.showNotice(QStringLiteral("Only pictures can go on the canvas"));
    viewport.setZoom(1.25);
    saveShot(QStringLiteral("overlay-notice-zoom.png"));
    viewport.setExporting(true);
    saveShot(QStringLiteral("overlay-exporting.png"));
    viewport.setExporting(false);
    viewport.setFocus(true, false);
    fake.fakeMainQueue.advance(1);
    settle();
    ASSERT_TRUE(view->overlay(OverlaySlot::FocusHint));
    // The pills leave with a real fade.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->findChild<ZoomPill *>(); }, 2000));
    viewport.peek(2, false, 2);
    fake.fakeMainQueue.advance(1);
    saveShot(QStringLiteral("overlay-focus-hint.png"));
}

TEST_F(OverlayHosts, ToolsPillAddsAfterEndingModes)
{
    auto *pill = view->findChild<CanvasToolsPill *>();
    ASSERT_TRUE(pill);
    // The buttons are addressed by position from here on: 0 adds a note, 1 a frame, 2 places text,
    // 3 adds a link, 4 is the pen, and 5 and 6 are undo and redo. A change of order in the pill
    // needs the same change here.
    const QList<QAbstractButton *> buttons = pill->buttons();
    ASSERT_EQ(buttons.size(), 7);
    EXPECT_EQ(buttons[0]->accessibleName(), QStringLiteral("Sticky note (Ctrl+Alt+N)"));
    EXPECT_EQ(buttons[4]->accessibleName(), QStringLiteral("Draw (Ctrl+Alt+D)"));
    EXPECT_EQ(buttons[5]->accessibleName(), QStringLiteral("Undo (Ctrl+Z)"));
    EXPECT_EQ(buttons[6]->accessibleName(), QStringLiteral("Redo (Ctrl+Shift+Z)"));
    QAbstractButton *pen = buttons[4];
    QAbstractButton *undoButton = buttons[5];
    QAbstractButton *redoButton = buttons[6];

    // The separator stands between the pen and undo: its line has 2 points either side beyond
    // the row's spacing of 2.
    BarDivider *separator = nullptr;
    // Keeps the first match. `dynamic_cast` goes by the C++ type, so the search works whether or
    // not `BarDivider` has a meta-object of its own, which `findChildren` relies on to tell
    // classes apart.
    for (QWidget *child : pill->findChildren<QWidget *>())
        separator = separator ? separator : dynamic_cast<BarDivider *>(child);
    ASSERT_TRUE(separator);
    // `right()` is the last column inside the button, so the next widget's first free column is
    // one further. Both gaps are the row's spacing; the divider's own 2 points on each side are
    // part of its width, 2 + 1 + 2 = 5.
    EXPECT_EQ(separator->geometry().left() - (pen->geometry().right() + 1), 2);
    EXPECT_EQ(undoButton->geometry().left() - (separator->geometry().right() + 1), 2);
    EXPECT_EQ(separator->width(), 2 + 1 + 2);

    // Undo and redo with nothing to step through change nothing.
    click(undoButton);
    click(redoButton);
    EXPECT_TRUE(store.items().isEmpty());

    // The pen is taken up first so that adding the note is seen to put it down. The new note must
    // also end up as the whole selection.
    viewport.setDrawTool(CanvasViewport::DrawTool::Pen);
    click(buttons[0]);
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.selectedIDs(), QSet<QUuid> {store.items().first().id});
    EXPECT_FALSE(viewport.drawTool());
    click(undoButton);
    EXPECT_TRUE(store.items().isEmpty()) << "undo right after a note removes it";
    click(redoButton);
    EXPECT_EQ(store.items().size(), 1);

    // The pen ends every mode and takes up the pen; a second click puts down whichever tool.
    viewport.setPlacingText(true);
    click(pen);
    EXPECT_EQ(viewport.drawTool(), CanvasViewport::DrawTool::Pen);
    EXPECT_TRUE(store.selectedIDs().isEmpty());
    EXPECT_FALSE(viewport.placingText());
    EXPECT_TRUE(pen->isChecked());
    // The pen button stands for drawing as a whole: with the highlighter active, a click ends
    // drawing instead of switching to the pen.
    viewport.setDrawTool(CanvasViewport::DrawTool::Highlighter);
    click(pen);
    EXPECT_FALSE(viewport.drawTool());
    EXPECT_FALSE(pen->isChecked());

    // The dorel is always a new empty frame: the selection is ended first.
    const QUuid note = store.items().first().id;
    store.setSelectedIDs({note});
    click(buttons[1]);
    ASSERT_EQ(store.items().size(), 2);
    // The new frame may lie before or after the note in the list, so it is picked out as the item
    // that isn't the note.
    const CanvasItem frame = store.items().first().id == note ? store.items().last() : store.items().first();
    EXPECT_EQ(frame.kind, QStringLiteral("frame"));
    EXPECT_EQ(store.selectedIDs(), QSet<QUuid> {frame.id});

    viewport.setDrawTool(CanvasViewport::DrawTool::Pen);
    click(buttons[2]);
    EXPECT_TRUE(viewport.placingText());
    EXPECT_FALSE(viewport.drawTool());
    EXPECT_TRUE(buttons[2]->isChecked());
    // The text button is a toggle: the first click ended the pen and began placing text, the
    // second one only ends it.
    click(buttons[2]);
    EXPECT_FALSE(viewport.placingText());
    EXPECT_FALSE(buttons[2]->isChecked());

    // Opening the link card must end text placement too, so that mode is switched on again just
    // before.
    click(buttons[2]);
    click(buttons[3]);
    EXPECT_FALSE(viewport.placingText());
    EXPECT_TRUE(viewport.addingLink());
}

TEST_F(OverlayHosts, ThePensHoverLabelStaysAboveTheDrawBarItBrings)
{
    QAbstractButton *pen = view->findChild<CanvasToolsPill *>()->buttons()[4];
    const QPointF at = QRectF(pen->rect()).center();
    // The enter event is sent by hand, so the test doesn't depend on where the real pointer is.
    // The label then appears after a delay on the fake queue.
    QEnterEvent enter(at, at, pen->mapToGlobal(at));
    QApplication::sendEvent(pen, &enter);
    fake.fakeMainQueue.advance(0.5);
    auto *name = pen->findChild<HoverName *>();
    ASSERT_TRUE(name && name->shown());
    click(pen);
    settle();
    QWidget *bar = view->overlay(OverlaySlot::DrawBar);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(name->shown());
    QWidget *label = name->label();
    // Without an overlap the stacking order would make no visible difference and the check below
    // would prove nothing. The two geometries can be compared because both widgets are children of
    // the view.
    ASSERT_TRUE(bar->geometry().intersects(label->geometry())) << "the case worth testing";
    // Qt keeps a widget's children in stacking order, the last one on top, so a higher index means
    // that the label is drawn over the bar.
    const QObjectList order = view->children();
    EXPECT_GT(order.indexOf(label), order.indexOf(bar)) << "the label lies under the draw bar";
    saveShot(QStringLiteral("overlay-pen-label.png"));
}

TEST_F(OverlayHosts, StickyNoteEndsPictureZoomAndNoteDrawingAndKeepsTheZoom)
{
    const CanvasItem picture = CanvasTest::picture(600, 400);
    const CanvasItem drawnOn = CanvasTest::note(0, 0);
    store.setItems({picture, drawnOn});
    // Zooming to the picture and drawing on a note are both under way before the click, so adding
    // a note has to end two modes at once.
    viewport.zoomToImage(picture.id);
    store.setDrawingNoteID(drawnOn.id);
    settle();
    // Taken after the zoom has settled. Leaving the picture must not restore the earlier view,
    // since the new note belongs in the part of the canvas now in sight.
    const ViewState zoomed = viewport.view();
    click(view->findChild<CanvasToolsPill *>()->buttons().first());
    EXPECT_FALSE(viewport.zoomedImage());
    EXPECT_FALSE(store.drawingNoteID());
    EXPECT_EQ(viewport.view(), zoomed) << "the zoom stays where it is";
    ASSERT_EQ(store.items().size(), 3);
    const CanvasItem added = store.items().last();
    EXPECT_EQ(store.selectedIDs(), QSet<QUuid> {added.id});
    // The store steps it clear of what already lies in the middle.
    EXPECT_TRUE(viewport.visibleRect().contains(added.rect().center()));
}

TEST(OverlayRules, LinkCardPrefillAndSubmit)
{
    const QList<std::pair<std::optional<QString>, QString>> prefills {
        {QStringLiteral("  https://example.org/a \n"), QStringLiteral("https://example.org/a")},
        {QStringLiteral("HTTP://EXAMPLE.ORG"), QString()},
        {QStringLiteral("just words"), QString()},
        {std::nullopt, QString()},
    };
    for (const auto &[pasteboard, expected] : prefills)
        EXPECT_EQ(linkPrefill(pasteboard), expected)
            << pasteboard.value_or(QStringLiteral("(none)")).toStdString();

    // A bare host gets https, while a scheme and host in capitals are lowered and the path is
    // kept. Another scheme, an address without a host and blank text all give no link.
    const QList<std::pair<QString, std::optional<QString>>> submits {
        {QStringLiteral(" example.org\n"), QStringLiteral("https://example.org")},
        {QStringLiteral("HTTP://EXAMPLE.ORG/x"), QStringLiteral("http://example.org/x")},
        {QStringLiteral("ftp://example.org"), std::nullopt},
        {QStringLiteral("https://"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
    };
    for (const auto &[text, expected] : submits) {
        const std::optional<QUrl> url = linkToAdd(text);
        // The URL is compared as text, so the exact spelling counts, and a missing URL stays
        // distinct from an empty one.
        EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, expected) << text.toStdString();
    }
}

TEST_F(OverlayHosts, LinkCardAddsCancelsAndClosesFromItsBackdrop)
{
    // Set before the card opens, because the field is filled from the pasteboard on opening. The
    // space and the line end around the address must not reach the field.
    fake.fakePasteboard.setString(QStringLiteral(" https://example.org/page\n"));
    viewport.setAddingLink(true);
    settle();
    auto *backdrop = qobject_cast<LinkCardBackdrop *>(view->overlay(OverlaySlot::LinkEntry));
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->geometry(), view->rect());
    EXPECT_EQ(backdrop->card()->field()->text(), QStringLiteral("https://example.org/page"));
    EXPECT_EQ(view->window()->focusWidget(), backdrop->card()->field());
    // The card fades in with real time, so the wait has to pump the event loop; advancing the fake
    // queue would not end it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !backdrop->graphicsEffect(); }, 2000));
    saveShot(QStringLiteral("overlay-link-card.png"));

    QTest::keyClick(backdrop->card()->field(), Qt::Key_Return);
    EXPECT_FALSE(viewport.addingLink());
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().first().kind, QStringLiteral("link"));
    settle();

    viewport.setAddingLink(true);
    settle();
    // Looked up again after every opening, as closing the card empties the slot and the earlier
    // pointer may no longer be valid.
    backdrop = qobject_cast<LinkCardBackdrop *>(view->overlay(OverlaySlot::LinkEntry));
    ASSERT_TRUE(backdrop);
    // (5, 5) is in the backdrop's top left corner, well away from the card. The backdrop covers
    // the whole view, so any click beside the card lands on it and closes the card.
    QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(viewport.addingLink());

    viewport.setAddingLink(true);
    settle();
    backdrop = qobject_cast<LinkCardBackdrop *>(view->overlay(OverlaySlot::LinkEntry));
    ASSERT_TRUE(backdrop);
    // Return closes the card even though the text gives no link. The item count must stay at 1,
    // the link added in the first round.
    backdrop->card()->field()->setText(QStringLiteral("ftp://example.org"));
    QTest::keyClick(backdrop->card()->field(), Qt::Key_Return);
    EXPECT_FALSE(viewport.addingLink()) << "an address of another scheme closes the card";
    EXPECT_EQ(store.items().size(), 1);
    settle();

    viewport.setAddingLink(true);
    settle();
    backdrop = qobject_cast<LinkCardBackdrop *>(view->overlay(OverlaySlot::LinkEntry));
    // The button is found by its visible text. The checks after the loop fail if it wasn't there,
    // as the card would still be open.
    for (QAbstractButton *button : backdrop->findChildren<QAbstractButton *>())
        if (button->text() == QStringLiteral("Cancel"))
            click(button);
    EXPECT_FALSE(viewport.addingLink());
    EXPECT_EQ(store.items().size(), 1);
}

TEST_F(OverlayHosts, TheLinkCardOpensBeforeASlowOwnerAnswersAndKeepsWhatWasTyped)
{
    const QString address = QStringLiteral("https://example.org/slow");
    // Two rounds: in the first nothing is typed and the late answer fills the field, in the second
    // "example.com" is typed before the answer and must not be overwritten.
    for (const QString &typed : {QString(), QStringLiteral("example.com")}) {
        fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, address.toUtf8()}});
        // Holding the reads before opening keeps the pasteboard's answer back, so the card has to
        // appear with an empty field instead of waiting for it.
        fake.fakePasteboard.holdReads(true);
        viewport.setAddingLink(true);
        settle();
        auto *backdrop = qobject_cast<LinkCardBackdrop *>(view->overlay(OverlaySlot::LinkEntry));
        ASSERT_TRUE(backdrop);
        QLineEdit *field = backdrop->card()->field();
        EXPECT_EQ(field->text(), QString());
        if (!typed.isEmpty())
            QTest::keyClicks(field, typed);
        fake.fakePasteboard.releaseReads();
        settle();
        EXPECT_EQ(field->text(), typed.isEmpty() ? address : typed);
        // Closes the card so that the next round opens a new one with its own read of the
        // pasteboard.
        backdrop->card()->cancel();
        settle();
    }
}

TEST(OverlayRules, MultiSelectChoicesAndCounterText)
{
    const CanvasItem a = CanvasTest::note(0, 0);
    const CanvasItem b = CanvasTest::note(200, 0);
    const CanvasItem c = CanvasTest::note(400, 0);
    const CanvasItem arrow = CanvasTest::arrow(a, b);
    struct Case
    {
        const char *name;
        QList<CanvasItem> items;
        QSet<QUuid> selected;
        bool oneGroup;
        MultiSelectChoices expected;
    };
    // The first value expected is the pair to connect, from and to, and the second is whether to
    // offer ungrouping. The set has no order, so the direction comes from the item list: {b, a}
    // gives b to a. An arrow in the selection isn't counted, so two notes and an arrow still
    // connect.
    const QList<Case> cases {
        {"two notes connect in drawing order", {b, a}, {a.id, b.id}, false, {std::pair(b.id, a.id), false}},
        {"an arrow is not connectable", {a, b, arrow}, {a.id, b.id, arrow.id}, false,
            {std::pair(a.id, b.id), false}},
        {"three notes do not connect", {a, b, c}, {a.id, b.id, c.id}, false, {std::nullopt, false}},
        {"one group ungroups", {a, b, c}, {a.id, b.id, c.id}, true, {std::nullopt, true}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(multiSelectChoices(k.items, k.selected, k.oneGroup), k.expected) << k.name;

    // The index counts from 0 and the text from 1, so index 2 of 4 reads "3 of 4".
    EXPECT_EQ(presentCounterText(2, 4), QStringLiteral("3 of 4"));
    EXPECT_EQ(presentCounterText(0, 5), QStringLiteral("1 of 5"));
}

TEST_F(OverlayHosts, MultiSelectBarSitsAboveTheCornerPillsWhenNarrow)
{
    const CanvasItem a = CanvasTest::note(300, 200);
    const CanvasItem b = CanvasTest::note(100, 200);
    // `b` comes first in the list although `a` is named first in the selection, which decides the
    // direction of the arrow checked at the end.
    store.setItems({b, a});
    store.setSelectedIDs({a.id, b.id});
    settle();
    // Lifted while it would come near the tools pill: below 730 pt for a bar of five buttons.
    for (const auto &[width, offset] : QList<std::pair<int, int>> {{600, 62}, {700, 62}, {800, 16}}) {
        view->resize(width, 500);
        settle();
        const QRect bar = surfaceIn(OverlaySlot::MultiSelectBar);
        EXPECT_EQ(view->height() - 1 - bar.bottom(), offset) << width;
        EXPECT_EQ(bar.height(), 40);
        EXPECT_NEAR(bar.center().x(), view->width() / 2, 1);
    }
    saveShot(QStringLiteral("overlay-multi-select.png"));

    auto *bar = view->findChild<MultiSelectBar *>();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->buttons().first()->accessibleName(), QStringLiteral("Connect with an arrow"));
    click(bar->buttons().first());
    const auto arrow = std::find_if(store.items().begin(), store.items().end(),
        [](const CanvasItem &item) { return item.kind == QStringLiteral("arrow"); });
    ASSERT_NE(arrow, store.items().end());
    EXPECT_EQ(arrow->from, b.id);
    EXPECT_EQ(arrow->to, a.id);
}

TEST_F(OverlayHosts, MultiSelectBarTurnsGroupIntoUngroupAndBack)
{
    const CanvasItem a = CanvasTest::note(0, 0);
    const CanvasItem b = CanvasTest::note(300, 0);
    const CanvasItem c = CanvasTest::note(600, 0);
    store.setItems({a, b, c});
    store.setSelectedIDs({a.id, b.id});
    settle();
    // Finds the bar anew on each call, so the names are those of the buttons shown after the
    // latest change of selection.
    const auto names = [this] {
        QStringList shown;
        for (QAbstractButton *button : view->findChild<MultiSelectBar *>()->buttons())
            shown.append(button->accessibleName());
        return shown;
    };
    EXPECT_TRUE(names().contains(QStringLiteral("Group (Ctrl+G)")));
    store.groupSelection();
    settle();
    EXPECT_TRUE(names().contains(QStringLiteral("Ungroup (Ctrl+Shift+G)")))
        << names().join(u',').toStdString();
    // Adding `c`, which is outside the group, means that the selection is no longer exactly one
    // group, so the bar offers to group again.
    store.setSelectedIDs({a.id, b.id, c.id});
    settle();
    EXPECT_TRUE(names().contains(QStringLiteral("Group (Ctrl+G)"))) << names().join(u',').toStdString();
}

TEST_F(OverlayHosts, CounterClicksDoNotAdvance)
{
    store.setItems({CanvasTest::frame(0, 0, 400, 300), CanvasTest::frame(600, 0, 400, 300),
        CanvasTest::frame(1200, 0, 400, 300), CanvasTest::frame(1800, 0, 400, 300)});
    viewport.startPresenting();
    settle();
    auto *counter = view->findChild<PresentCounter *>();
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->text(), QStringLiteral("1 of 4"));
    click(counter->button(QStringLiteral("Next")));
    click(counter->button(QStringLiteral("Next")));
    EXPECT_EQ(counter->text(), QStringLiteral("3 of 4"));
    // The counter lies over the area where a click advances the presentation, so it has to take
    // the click itself and not let it through. The index stays at 2, shown as "3 of 4".
    click(counter);
    EXPECT_EQ(viewport.presentIndex(), 2) << "a click on the counter itself does not advance";
    click(counter->button(QStringLiteral("Previous")));
    EXPECT_EQ(viewport.presentIndex(), 1);
    saveShot(QStringLiteral("overlay-present-counter.png"));
    click(counter->button(QStringLiteral("End (Esc)")));
    EXPECT_FALSE(viewport.presenting());
}

TEST_F(OverlayHosts, PicturePillStaysWhileFadedAndClearsTheCornerPills)
{
    const CanvasItem picture = CanvasTest::picture(100, 100);
    store.setItems({picture});
    viewport.zoomToImage(picture.id);
    settle();
    // The same widths and offsets as for the multi-select bar: both are centred along the bottom
    // edge and have to keep clear of the same corner pills.
    for (const auto &[width, offset] : QList<std::pair<int, int>> {{600, 62}, {700, 62}, {800, 16}}) {
        view->resize(width, 500);
        settle();
        const QRect pill = surfaceIn(OverlaySlot::ImageZoomPill);
        EXPECT_EQ(view->height() - 1 - pill.bottom(), offset) << width;
        EXPECT_EQ(pill.height(), 32);
        EXPECT_NEAR(pill.center().x(), view->width() / 2, 1);
    }
    viewport.setFocus(true, true);
    viewport.showImagePill();
    fake.fakeMainQueue.advance(3);
    settle();
    EXPECT_FALSE(viewport.imagePillVisible());
    // The pill is hidden by its opacity and not removed, so its host stays in place and can notice
    // the pointer returning.
    EXPECT_TRUE(view->findChild<ImageZoomPill *>()) << "still present while faded";
}

TEST_F(OverlayHosts, NoticeLeavesWithTheFadeTheViewportAnnounces)
{
    // Lets the test move fades forward by chosen amounts of milliseconds, so that it can look at
    // one halfway.
    SteppedAnimationDriver driver;
    // The fade moves nothing, so Reduce Motion keeps it.
    for (const bool reduceMotion : {false, true}) {
        fake.memoryDefaults.setBool(ReduceMotion::key, reduceMotion);
        viewport.showNotice(QStringLiteral("Only pictures can go on the canvas"));
        settle();
        // A `QPointer` turns null when the widget is deleted, which is how the test can tell a
        // notice that is still fading from one that is gone.
        const QPointer<QWidget> notice = view->overlay(OverlaySlot::Notice);
        ASSERT_TRUE(notice);
        EXPECT_FALSE(notice->graphicsEffect()) << "it comes at once";
        fake.fakeMainQueue.advance(2.5);
        settle();
        // The slot is empty as soon as the fade begins, although the widget lives on until the
        // fade ends. Code asking for the overlay therefore never gets one that is on its way out.
        EXPECT_FALSE(view->overlay(OverlaySlot::Notice));
        ASSERT_TRUE(notice) << "fading out, Reduce Motion " << reduceMotion;
        // A step of 0 starts the fade's clock, and 175 ms is then half of the 350. The bounds are
        // wide so that the easing curve may change without breaking the test. The last step brings
        // the total to 375 ms, past the end.
        driver.step(0);
        driver.step(175);
        auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(notice->graphicsEffect());
        ASSERT_TRUE(opacity);
        EXPECT_GT(opacity->opacity(), 0.05);
        EXPECT_LT(opacity->opacity(), 0.95);
        driver.step(200);
        EXPECT_FALSE(notice) << "gone after 0.35 s";
    }
}

TEST_F(OverlayHosts, PicturePillFadesAsAnnouncedAndComesBackAtOnce)
{
    SteppedAnimationDriver driver;
    const CanvasItem picture = CanvasTest::picture(100, 100);
    store.setItems({picture});
    viewport.setFocus(true, true);
    viewport.zoomToImage(picture.id);
    settle();
    auto *pill = view->findChild<ImageZoomPill *>();
    ASSERT_TRUE(pill);
    QWidget *capsule = pill;
    // The opacity effect sits on the capsule around the pill, so the search climbs the parents
    // until it reaches it.
    while (capsule && !qobject_cast<OverlayCapsule *>(capsule))
        capsule = capsule->parentWidget();
    ASSERT_TRUE(capsule);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(capsule->graphicsEffect());
    ASSERT_TRUE(effect);
    const auto opacity = [effect] { return effect->opacity(); };
    // The effect stays in place at full opacity while the pill is shown, unlike a notice, which
    // has none until it leaves.
    EXPECT_DOUBLE_EQ(opacity(), 1);

    fake.fakeMainQueue.advance(2.2);
    ASSERT_FALSE(viewport.imagePillVisible());
    // 200 ms falls within the fade and 450 ms in all is past its end. The driver is not stepped
    // again afterwards, so every later change of opacity has to happen without an animation.
    driver.step(0);
    driver.step(200);
    EXPECT_GT(opacity(), 0.05);
    EXPECT_LT(opacity(), 0.95);
    driver.step(250);
    EXPECT_DOUBLE_EQ(opacity(), 0);

    // Pointing at the strip along the bottom edge.
    QWidget *host = view->overlay(OverlaySlot::ImageZoomPill);
    // The host is wider than the pill, which is centred in it. A point 5 from the left and 5 from
    // the bottom is on the host but beside the pill, so the whole strip is seen to react.
    const QPointF inStrip(5, host->height() - 5);
    QEnterEvent enter(inStrip, inStrip, host->mapToGlobal(inStrip));
    QApplication::sendEvent(host, &enter);
    EXPECT_TRUE(viewport.imagePillVisible());
    EXPECT_DOUBLE_EQ(opacity(), 1) << "pointing at it brings it back at once";

    fake.memoryDefaults.setBool(ReduceMotion::key, true);
    // The same delay as before, but the opacity is 0 without any step of the driver. This differs
    // from the notice, which keeps its fade under Reduce Motion.
    fake.fakeMainQueue.advance(2.2);
    EXPECT_DOUBLE_EQ(opacity(), 0) << "hidden at once under Reduce Motion";
}

// The picture pill sits on the bottom edge: its hover labels open above it, whole in the window,
// as those of the other pills along that edge do.
TEST_F(OverlayHosts, PicturePillLabelsOpenAboveIt)
{
    const CanvasItem first = CanvasTest::picture(100, 100);
    store.setItems({first, CanvasTest::picture(400, 100), CanvasTest::picture(700, 100)});
    store.setSelectedIDs({});
    for (const bool light : {false, true}) {
        store.setLight(light);
        for (const int width : {360, 600, 800, 1280}) {
            // Window and view are resized together, so that a label placed within the window is
            // also measured against a view of the same size.
            window.resize(width, 500);
            view->resize(width, 500);
            // The middle one of three pictures, so there is a neighbour on either side.
            viewport.zoomToImage(store.items()[1].id);
            settle();
            auto *pill = view->findChild<ImageZoomPill *>();
            ASSERT_TRUE(pill);
            const QRect surface = surfaceIn(OverlaySlot::ImageZoomPill);
            // Counts the buttons that have a hover label. Without the check for 2 after the loop,
            // a pill with no labels at all would pass unnoticed.
            int labels = 0;
            for (QAbstractButton *button : pill->findChildren<QAbstractButton *>()) {
                auto *name = button->findChild<HoverName *>();
                if (!name)
                    continue;
                ++labels;
                const QPointF at = QRectF(button->rect()).center();
                QEnterEvent enter(at, at, button->mapToGlobal(at));
                QApplication::sendEvent(button, &enter);
                fake.fakeMainQueue.advance(0.5);
                ASSERT_TRUE(name->shown()) << width;
                const QWidget *label = name->label();
                const QRect placed(label->mapTo(view, QPoint(0, 0)), label->size());
                const std::string where
                    = QStringLiteral("%1 at %2 px").arg(name->name()).arg(width).toStdString();
                EXPECT_TRUE(view->rect().contains(placed)) << where;
                EXPECT_LT(placed.bottom(), surface.top()) << where;
                // One picture per theme is enough: the first label at 800 wide.
                if (width == 800 && labels == 1)
                    saveShot(
                        QStringLiteral("overlay-picture-pill-label-%1.png").arg(light ? "light" : "dark"));
                // Ends the hover before the next button is entered, so that each label is shown by
                // its own enter event.
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(button, &leave);
            }
            EXPECT_EQ(labels, 2) << width;
            // Every width starts from an unzoomed board and zooms anew, so the pill is placed for
            // that width from the start and not just moved.
            viewport.dropImageZoom();
            settle();
        }
    }
}

// The focus hint is read whole at every width, wrapped as the notices are, at its place above
// the bottom edge.
TEST_F(OverlayHosts, TheFocusHintWrapsToTheBoardsWidth)
{
    for (const bool light : {false, true}) {
        store.setLight(light);
        viewport.setFocus(true, true);
        fake.fakeMainQueue.advance(0.5);
        ASSERT_TRUE(viewport.showingFocusHint());
        // The fake queue isn't advanced inside this loop, so the hint doesn't time out and the
        // same one is laid out at each width in turn.
        for (const int width : {300, 360, 400, 480, 630, 760, 1280}) {
            window.resize(width, 500);
            view->resize(width, 500);
            settle();
            const std::string where
                = QStringLiteral("%1 px %2").arg(width).arg(light ? "light" : "dark").toStdString();
            ASSERT_TRUE(view->overlay(OverlaySlot::FocusHint)) << where;
            auto *text = view->overlay(OverlaySlot::FocusHint)->findChild<PillText *>();
            ASSERT_TRUE(text) << where;
            const QRect surface = surfaceIn(OverlaySlot::FocusHint);
            // At least 14 points stay free on both sides: at 300 wide the hint may take up at most
            // 272.
            EXPECT_TRUE(view->rect().adjusted(14, 0, -14, 0).contains(surface)) << where;
            EXPECT_NEAR(surface.center().x(), width / 2.0, 1) << where;
            EXPECT_EQ(view->rect().bottom() - surface.bottom(), 18) << where;
            const QStringList lines = text->lines();
            // Joining the lines with single spaces must give back the full text, so no word is
            // cut, dropped or shortened and lines break only at spaces.
            EXPECT_EQ(lines.join(QLatin1Char(' ')), focusHintText()) << where;
            const QFontMetricsF metrics(text->font());
            // Measured with the label's own font. A line wider than the surface less its padding
            // on both sides would run out of the pill even though the text is complete.
            for (const QString &line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), surface.width() - 2 * PillText::padding) << where;
            if (width >= 630) {
                EXPECT_EQ(lines.size(), 1) << where;
                EXPECT_EQ(surface.height(), 32) << where;
            }
            if (width == 360 || width == 1280)
                saveShot(
                    QStringLiteral("overlay-focus-hint-%1-%2.png").arg(width).arg(light ? "light" : "dark"));
        }
        // Leaving focus mode lets the next round enter it again, which is what brings the hint
        // back for the other theme.
        viewport.setFocus(false, true);
    }
}

// A notice over the board is read whole at every width the window allows: on one line where it
// fits, else on as many as it needs, never cut at the window's edges.
TEST_F(OverlayHosts, NoticesWrapToTheBoardsWidth)
{
    struct Notice
    {
        const char *name;
        QString text;
    };
    // Three lengths: one of 34 characters, one of 68 and one far longer that needs several lines
    // on a narrow board. The name serves in failure messages and file names.
    const QList<Notice> notices {
        {"short", QStringLiteral("Only pictures can go on the canvas")},
        {"unreadable",
            QStringLiteral("3 items couldn't be read. Use File › Duplicate to keep your changes.")},
        {"save",
            QStringLiteral(
                "2 parts of the original file were left out of the save: they changed or went away "
                "since the canvas was opened. 1 part of the canvas was left out of the save: a file "
                "holds at most 10000 parts.")},
    };
    for (const bool light : {false, true}) {
        store.setLight(light);
        for (const Notice &notice : notices) {
            // Raised once for all six widths. No fake time passes in the loop, so the notice stays
            // up and has to wrap again at each resize.
            viewport.showNotice(notice.text);
            for (const int width : {360, 400, 480, 630, 760, 1280}) {
                window.resize(width, 500);
                view->resize(width, 500);
                settle();
                const std::string where
                    = QStringLiteral("%1 at %2 px").arg(notice.name).arg(width).toStdString();
                ASSERT_TRUE(view->overlay(OverlaySlot::Notice)) << where;
                auto *text = view->overlay(OverlaySlot::Notice)->findChild<PillText *>();
                ASSERT_TRUE(text) << where;
                const QRect surface = surfaceIn(OverlaySlot::Notice);
                EXPECT_TRUE(view->rect().adjusted(14, 0, -14, 0).contains(surface)) << where;
                EXPECT_NEAR(surface.center().x(), width / 2.0, 1) << where;
                EXPECT_EQ(surface.top(), 60) << where;
                const QStringList lines = text->lines();
                // The text itself has no double spaces or line breaks, so the joined lines equal
                // it only if every word is shown.
                EXPECT_EQ(lines.join(QLatin1Char(' ')), notice.text) << where;
                const QFontMetricsF metrics(text->font());
                for (const QString &line : lines)
                    EXPECT_LE(metrics.horizontalAdvance(line), surface.width() - 2 * PillText::padding)
                        << where;
                if (lines.size() == 1) {
                    EXPECT_EQ(surface.height(), 32) << where;
                } else {
                    // A lower bound only: the lines at the font's spacing plus 8 points above and
                    // below. Two lines spaced at 17 would need at least 2 * 17 + 16 = 50.
                    EXPECT_GE(surface.height(), lines.size() * metrics.lineSpacing() + 2 * 8) << where;
                }
                // Only the two shorter notices are under 80 characters. From 760 wide they must
                // not wrap; the long one is free to.
                if (width >= 760 && notice.text.size() < 80) {
                    EXPECT_EQ(lines.size(), 1) << where;
                }
                if (width == 360 || width == 630 || width == 1280) {
                    saveShot(QStringLiteral("overlay-notice-%1-%2-%3.png")
                                 .arg(QLatin1String(notice.name))
                                 .arg(width)
                                 .arg(light ? "light" : "dark"));
                }
            }
        }
    }
}
