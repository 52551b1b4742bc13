/*
 * Drives the shared AppState through the canvas shortcut, "Add to Canvas" and the wait for a
 * screenshot, then reads back the canvas store and the windows. A test puts entries into the
 * history store, calls an AppState action and looks at the one canvas that comes of it. Screenshot
 * ages count from the fake clock, so the 120-second limit can be met exactly. AppState and
 * CanvasSettings are shared by the whole process, so the fixture resets them between tests.
 */
#include "app/app_state.h"
#include "canvas/document/canvas_controller.h"
#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_document_controller.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/document/canvas_window.h"
#include "canvas/model/canvas_store.h"
#include "history-panel/history_panel_controller.h"
#include "history/history_fixtures.h"
#include "history/history_store.h"
#include "history/picture_fixtures.h"
#include "history/screenshot_watcher.h"
#include "platform/fake/fake_platform.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The canvas shortcut, "Add to Canvas" and the screenshot catch on canvases of the fake platform.
class AppStateCanvasTest : public ::testing::Test
{
protected:
    AppStateCanvasTest()
    {
        // Members are built before this body runs, so the scratch folder and the fake platform
        // already stand when the shared settings are dropped.
        CanvasSettings::resetShared();
        fake.fakeWorkspace.active = true;
    }
    ~AppStateCanvasTest() override
    {
        // Documents close first, then the shared state goes, then queued events run. All of it
        // happens while the members still exist: they are destroyed after this body, in the order
        // documents, fake, home.
        for (Document *document : documents.documents())
            document->close();
        AppState::resetShared();
        QApplication::processEvents();
        CanvasSettings::resetShared();
    }

    AppState &state() { return AppState::shared(); }
    QList<CanvasDocument *> canvases() { return state().canvas().canvasDocuments(); }
    // The item on the only canvas, made from the history entry.
    static std::optional<QUuid> sourceOfOnlyItem(CanvasDocument *document)
    {
        // The result is empty both when the canvas does not hold exactly one item and when that
        // item has no source, so a comparison with an entry's id fails in either case.
        const QList<CanvasItem> items = document->store().items();
        return items.size() == 1 ? items.first().sourceID : std::nullopt;
    }
    void addScreenshot(double age)
    {
        // The source name is what marks the picture as a screenshot. The age is in seconds before
        // the fake clock's now: 119 dates the entry 119 s back.
        state().store().addPNG(
            PictureFixtures::png(8, 8), ScreenshotWatcher::sourceName, fake.clock->now().adding(-age));
    }

    ScratchHistoryHome home;
    FakePlatform fake;
    CanvasDocumentController documents;
};

} // namespace

TEST_F(AppStateCanvasTest, ShortcutAddsAFreshScreenshotThenHidesTheCanvasInFront)
{
    // One second inside the limit; an age of 120 already counts as too old.
    addScreenshot(119);
    const ClipItem screenshot = state().store().items().first();
    state().canvasShortcutAction();
    ASSERT_EQ(canvases().size(), 1);
    CanvasDocument *document = canvases().first();
    fake.settle();
    EXPECT_EQ(sourceOfOnlyItem(document), screenshot.id);
    EXPECT_FALSE(state().isCatchingScreenshot());

    // In front and holding the screenshot: the shortcut puts the canvas away.
    QApplication::setActiveWindow(document->window());
    state().canvasShortcutAction();
    EXPECT_FALSE(document->hasVisibleWindow());
    EXPECT_EQ(fake.fakeWorkspace.policy, ActivationPolicy::Accessory);
    // Hiding takes away the window, not the document: the item is still in the store.
    EXPECT_EQ(document->store().items().size(), 1);

    // Hidden: it comes back and waits for the next screenshot.
    state().canvasShortcutAction();
    // The newest screenshot is already on this canvas, so it is not added twice, and a hidden
    // canvas is not in front, which leaves showing and catching.
    EXPECT_TRUE(document->hasVisibleWindow());
    EXPECT_TRUE(state().isCatchingScreenshot());
}

TEST_F(AppStateCanvasTest, ShortcutClosesTheHistoryPanelFirstAndWorksBeforeItWasEverOpened)
{
    // The panel was never opened: the shortcut shows the canvas all the same.
    state().canvasShortcutAction();
    ASSERT_EQ(canvases().size(), 1);
    CanvasDocument *document = canvases().first();
    EXPECT_TRUE(document->hasVisibleWindow());

    // Hidden first, so that the shortcut below causes a new Show event for the watcher to see.
    state().canvas().hideCanvasWindows();
    state().panel().show();
    QWidget &panel = state().panel().panel();
    ASSERT_TRUE(panel.isVisible());
    // What the panel was when the canvas window came up.
    struct ShowWatch : QObject
    {
        QWidget *panel = nullptr;
        std::optional<bool> panelShown;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The first Show event alone is recorded; later ones cannot overwrite what the panel
            // was at that moment.
            if (event->type() == QEvent::Show && !panelShown)
                panelShown = panel->isVisible();
            // False lets the event go on to the window.
            return false;
        }
    } watch;
    watch.panel = &panel;
    document->window()->installEventFilter(&watch);
    state().canvasShortcutAction();
    EXPECT_TRUE(document->hasVisibleWindow());
    EXPECT_FALSE(panel.isVisible());
    // An empty value means no Show event arrived, so this must hold before the value is read
    // below.
    ASSERT_TRUE(watch.panelShown);
    EXPECT_FALSE(*watch.panelShown) << "the panel closes before the canvas shows";
}

TEST_F(AppStateCanvasTest, ShortcutShowsAndCatchesTheNextScreenshot)
{
    addScreenshot(120);
    state().canvasShortcutAction();
    ASSERT_EQ(canvases().size(), 1);
    CanvasDocument *document = canvases().first();
    // At exactly 120 s the screenshot is too old to add, so the canvas comes up empty.
    EXPECT_TRUE(document->store().items().isEmpty());
    ASSERT_TRUE(state().isCatchingScreenshot());

    fake.advance(3);
    // The entry goes into the store before the notice is posted, because the notice names no
    // picture.
    addScreenshot(0);
    const ClipItem caught = state().store().items().first();
    fake.notificationCenter.post(Notifications::screenshotCopied);
    fake.settle();
    EXPECT_EQ(sourceOfOnlyItem(document), caught.id);
    EXPECT_FALSE(state().isCatchingScreenshot());
}

TEST_F(AppStateCanvasTest, AddToCanvasPutsTheEntryOnTheCanvasShown)
{
    state().store().addText(QStringLiteral("two words"), std::nullopt);
    const ClipItem text = state().store().items().first();
    state().addToCanvas(text);
    ASSERT_EQ(canvases().size(), 1);
    EXPECT_EQ(sourceOfOnlyItem(canvases().first()), text.id);
    EXPECT_EQ(canvases().first()->store().items().first().text, QStringLiteral("two words"));
    // Unlike the shortcut, it adds again.
    state().addToCanvas(text);
    EXPECT_EQ(canvases().size(), 1);
    // Both items come from the same entry, so they are counted here; sourceOfOnlyItem() would give
    // nothing for two.
    EXPECT_EQ(canvases().first()->store().items().size(), 2);
}
