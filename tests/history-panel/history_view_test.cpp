/*
 * Drives the history panel over a fake platform and a test store, then checks what a user would
 * meet: widgets, selection, accessibility elements, stored items and the pixels of grabbed images.
 * The fixture's controller builds the panel on the store, so a test changes the store or the panel
 * model and reads the effect back through the view; rows that are picked land in a list of
 * fingerprints. Pointer position and settings are put in place before the panel opens, because the
 * opening uses them. Picture decoding waits in the fake dispatcher until a test settles it, so one
 * test can look at a row both before and after its picture arrives.
 */
#include "history-panel/history_view.h"
#include "ui/key_hint.h"

#include "history-panel/clip_row.h"
#include "history-panel/history_list.h"
#include "history-panel/history_panel_controller.h"
#include "history-panel/panel_model.h"
#include "history-panel/panel_test_support.h"
#include "history-panel/pin_badge.h"
#include "history-panel/pin_editor.h"
#include "history/clipboard_monitor.h"
#include "history/picture_fixtures.h"
#include "platform/fake/fake_disk_space.h"
#include "platform/fake/fake_platform.h"
#include "platform/pasteboard.h"
#include "test_support.h"
#include "ui/action_tile.h"
#include "ui/busy_spinner.h"
#include "ui/floating_panel.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QtMath>
#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

ClipItem from(ClipItem item, const QString &app)
{
    item.sourceApp = app;
    return item;
}

class HistoryViewTest : public ::testing::Test
{
protected:
    // A destructor's body runs before the members are destroyed, so the panel closes while the
    // store and the fake platform still exist.
    ~HistoryViewTest() override { controller.close(); }

    // Activates the window explicitly instead of relying on the window system, then handles the
    // pending events so that the first layout is done before a test measures anything.
    void open()
    {
        controller.show();
        QApplication::setActiveWindow(&controller.panel());
        QApplication::processEvents();
    }

    // Dereferences without a check, so it relies on the controller having built its view already.
    HistoryView &view() const { return *controller.panel().findChild<HistoryView *>(); }
    PanelModel &model() const { return controller.model(); }

    QStringList visibleTexts(QWidget *parent) const
    {
        QStringList texts;
        // isVisibleTo asks whether the label would show if the parent did, so the result does not
        // depend on the parent itself being on screen.
        for (QLabel *label : parent->findChildren<QLabel *>())
            if (label->isVisibleTo(parent) && !label->text().isEmpty())
                texts.append(label->text());
        return texts;
    }

    // Members are built from top to bottom and destroyed in reverse. The fake platform therefore
    // comes first and goes last, and the list of picks exists before the controller whose callback
    // writes to it.
    FakePlatform fake;
    TestStore store;
    QStringList picked;
    HistoryPanelController controller {
        store, [this](const ClipItem &item) { picked.append(item.fingerprint); }};
};

} // namespace

TEST_F(HistoryViewTest, EmptyStatesFollowTheQueryAsTyped)
{
    open();
    ASSERT_TRUE(view().emptyState()->isVisible());
    EXPECT_TRUE(visibleTexts(view().emptyState()).contains("Nothing copied yet"));
    EXPECT_TRUE(visibleTexts(view().emptyState()).contains("Copy something and it shows up here."));

    // The spaces must reach the model untrimmed, which is why the empty state changes from the
    // welcome text to "No matches".
    QTest::keyClicks(view().searchField(), "  ");
    EXPECT_EQ(model().query(), "  ");
    const QStringList texts = visibleTexts(view().emptyState());
    EXPECT_TRUE(texts.contains("No matches"));
    EXPECT_FALSE(texts.contains("Copy something and it shows up here."));
}

TEST_F(HistoryViewTest, SectionHeadersOnlyWithAPinnedGroup)
{
    store.setItems({textItem("a", 3), textItem("b", 2)});
    open();
    EXPECT_TRUE(view().sectionHeaders().isEmpty());
    // The pin sits between the two others in the store, yet only two headers appear, because the
    // view gathers pins into one group. The change takes effect while the panel is open.
    store.setItems({textItem("a", 3), pinned(textItem("p", 1), 1), textItem("b", 2)});
    EXPECT_EQ(view().sectionHeaders(), (QStringList {"RECENT", "PINNED"}));
    store.setItems({pinned(textItem("p", 1), 1)});
    EXPECT_EQ(view().sectionHeaders(), QStringList {"PINNED"});
}

TEST_F(HistoryViewTest, TypingResetsTheSelectionAndFilters)
{
    store.setItems({textItem("apple"), textItem("berry"), textItem("banana")});
    open();
    model().setSelection(2);
    QTest::keyClicks(view().searchField(), "b");
    EXPECT_EQ(model().selection(), 0);
    // "apple" contains no b, so two rows remain. The old selection, 2, would now lie past the end,
    // which is one reason why typing sets it back to 0.
    ASSERT_EQ(view().rowCount(), 2);
    QTest::mouseClick(view().row(1), Qt::LeftButton);
    EXPECT_EQ(picked, QStringList {"banana"});
}

TEST_F(HistoryViewTest, HoverSelectsOnlyAfterThePointerMoved)
{
    store.setItems({textItem("a"), textItem("b"), textItem("c")});
    placeMouse(fake, {300, 300});
    open();
    const int initial = model().selection();
    // The pointer is still where it was when the panel opened, so a row that merely appeared
    // beneath it must not take the selection.
    view().hoverRow(2);
    EXPECT_EQ(model().selection(), initial);

    placeMouse(fake, {301, 300});
    // Set by hand so that the hover has something to clear: a selection made by the pointer must
    // not go on counting as a key move.
    model().setSelectionFromKeys(true);
    view().hoverRow(2);
    EXPECT_EQ(model().selection(), 2);
    EXPECT_FALSE(model().selectionFromKeys());
    EXPECT_TRUE(view().row(2)->isSelected());
    EXPECT_FALSE(view().row(0)->isSelected());
}

TEST_F(HistoryViewTest, KeyMovesScrollTheSelectionIntoViewAndHoverDoesNot)
{
    QList<ClipItem> items;
    // Falling dates keep item0 at the top and the row numbers equal to the item numbers.
    for (int i = 0; i < 30; ++i)
        items.append(textItem(QStringLiteral("item%1").arg(i), 100 - i));
    store.setItems(items);
    open();
    QScrollBar *bar = view().list()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);

    // The flag has to be set before the selection, because it makes the coming change count as a
    // key move and so scroll the list.
    model().setSelectionFromKeys(true);
    model().setSelection(25);
    ASSERT_NE(view().row(25), nullptr);
    EXPECT_TRUE(view().row(25)->isVisible());
    // Row geometry is measured from the top of the whole list, so the visible part is the
    // viewport's size moved down by the scroll value.
    const QRect shown(QPoint(0, bar->value()), view().list()->viewport()->size());
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(shown.contains(view().list()->rowGeometry(25))) << bar->value();

    // Back at the top, row 20 is out of view. Hovering it selects it but must leave the scroll
    // value at 0, or the list would move under the pointer.
    bar->setValue(0);
    placeMouse(fake, {1, 1});
    view().hoverRow(20);
    EXPECT_EQ(model().selection(), 20);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(HistoryViewTest, OpeningOnALaterRowCentresIt)
{
    QList<ClipItem> items;
    for (int i = 0; i < 30; ++i)
        items.append(textItem(QStringLiteral("item%1").arg(i), 100 - i));
    // The newest pin, first of a long pinned group, is where the panel opens.
    for (int i = 20; i < 30; ++i)
        items[i] = pinned(items[i], i);
    // The other dates run from 100 down to 71, so 500 makes item20 the newest of the ten pins.
    items[20].date = Timestamp {500};
    store.setItems(items);
    open();
    ASSERT_GT(model().selection(), 0);
    QScrollBar *bar = view().list()->verticalScrollBar();
    const QRect row = view().list()->rowGeometry(model().selection());
    const int middle = bar->value() + view().list()->viewport()->height() / 2;
    // Halving the heights rounds to whole pixels, hence the tolerance of 2.
    EXPECT_NEAR(row.center().y(), middle, 2);
}

TEST_F(HistoryViewTest, RowsAreAccessibleButtonsWithNamedActions)
{
    store.setItems({from(textItem("a"), "Notes"), textItem("b")});
    open();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view().list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    // Without pins there are no headers, so the children are exactly the two rows.
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface *row = list->child(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::Button);
    EXPECT_EQ(row->text(QAccessible::Name), "a, from Notes");
    // The tiles are not exposed as children; what they do is offered through the row's named
    // actions below.
    EXPECT_EQ(row->childCount(), 0);
    EXPECT_TRUE(row->state().selected);
    EXPECT_FALSE(list->child(1)->state().selected);
    QAccessibleActionInterface *actions = row->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(),
        (QStringList {QAccessibleActionInterface::pressAction(), "Pin", "Copy", "Add to Canvas", "Delete"}));
    actions->doAction("Pin");
    EXPECT_TRUE(store.items()[store.indexOf(idFor("a"))].pinned);
    // The same interface is used after the pin has changed the list, so it has to go on standing
    // for "a" and not for a position.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picked, QStringList {"a"});
}

// Rows far from the screen have no widget; assistive tools reach them all the same, each as
// one element that keeps its identity while the list changes around it.
TEST_F(HistoryViewTest, EveryEntryIsInTheAccessibilityTree)
{
    QList<ClipItem> items;
    for (int i = 0; i < 120; ++i)
        items.append(textItem(QStringLiteral("item%1").arg(i), 1000 - i));
    // An old, pinned entry comes after the 120 others, far below the screen.
    items.append(from(pinned(textItem("far", 1), 1), "Notes"));
    store.setItems(items);
    open();
    const int last = view().rowCount() - 1;
    ASSERT_EQ(view().list()->itemAt(last).id, idFor("far"));
    // This is what the test rests on: the last row has no widget, so its accessible element cannot
    // come from one.
    ASSERT_EQ(view().row(last), nullptr);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view().list());
    // The two extra children are the section headers.
    ASSERT_EQ(list->childCount(), view().rowCount() + 2);
    QStringList names;
    for (int k = 0; k < list->childCount(); ++k) {
        QAccessibleInterface *child = list->child(k);
        ASSERT_NE(child, nullptr) << k;
        EXPECT_EQ(child->parent(), list) << k;
        EXPECT_EQ(list->indexOfChild(child), k) << k;
        if (child->role() == QAccessible::StaticText)
            names.append(QStringLiteral("[%1 at %2]").arg(child->text(QAccessible::Name)).arg(k));
    }
    // RECENT is child 0 and the 120 recent rows are children 1 to 120. With 121 rows, last is 120,
    // so PINNED is child 121 and the far row is child 122, or last + 2.
    EXPECT_EQ(names, (QStringList {"[RECENT at 0]", QStringLiteral("[PINNED at %1]").arg(last + 1)}));

    QAccessibleInterface *far = list->child(last + 2);
    EXPECT_EQ(far->role(), QAccessible::Button);
    EXPECT_EQ(far->text(QAccessible::Name), "far, from Notes, pinned");
    EXPECT_TRUE(far->state().offscreen);
    EXPECT_FALSE(far->state().selected);
    // Child 0 is the header, so the first row, which is selected, is child 1.
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_FALSE(list->child(1)->state().offscreen);
    EXPECT_EQ(far->actionInterface()->actionNames().value(1), "Unpin");

    // The point at a row's middle finds that row's element.
    const QRect firstRect = list->child(1)->rect();
    EXPECT_EQ(list->childAt(firstRect.center().x(), firstRect.center().y()), list->child(1));

    far->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picked, QStringList {"far"});
    far->actionInterface()->doAction("Unpin");
    EXPECT_FALSE(store.items()[store.indexOf(idFor("far"))].pinned);
    // Unpinned, the entry moves up among the recent ones and is still the same element.
    EXPECT_TRUE(far->isValid());
    EXPECT_EQ(far->text(QAccessible::Name), "far, from Notes");
    EXPECT_EQ(list->child(list->indexOfChild(far)), far);

    // With the only pin gone there are no headers, so child 0 is now the row for item0.
    QAccessibleInterface *first = list->child(0);
    // The id is taken while the element is still valid, so the registry can be asked about it
    // after the removal.
    const QAccessible::Id firstId = QAccessible::uniqueId(first);
    items.removeFirst();
    // The local list still holds "far" as pinned, so this drops item0 and also brings both headers
    // back. That is why the next count adds the number of headers instead of assuming none.
    store.setItems(items);
    EXPECT_FALSE(first->isValid());
    EXPECT_EQ(list->childCount(), view().rowCount() + view().sectionHeaders().size());
    EXPECT_EQ(QAccessible::accessibleInterface(firstId), nullptr);
}

TEST_F(HistoryViewTest, PinTileOfTheSelectedRowTogglesThePin)
{
    store.setItems({textItem("a"), textItem("b")});
    open();
    ClipRow *row = view().row(0);
    ActionTile *pin = row->tiles().last();
    ASSERT_TRUE(pin->isVisible());
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(store.items()[store.indexOf(idFor("a"))].pinned);
    // Carries out pending deleteLater calls now, so the lookup that follows does not meet tiles
    // that are about to go. The row is also looked up again instead of using the earlier pointer.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view().row(0)->tiles().last()->symbol(), "pin.fill");
}

TEST_F(HistoryViewTest, ANewCopyWhileOpenMarksOnlyTheRowNowAtTheSelection)
{
    store.setItems({textItem("a"), textItem("b")});
    open();
    ASSERT_EQ(model().selection(), 0);
    // The selection is a position, not an item: it stays at 0, so the mark has to pass from "a" to
    // the new entry.
    store.setItems({textItem("new"), textItem("a"), textItem("b")});
    QStringList selected;
    for (int i = 0; i < view().rowCount(); ++i) {
        // A row outside the drawn range has no widget, so the pointer is tested first.
        if (view().row(i) && view().row(i)->isSelected())
            selected.append(view().row(i)->item().fingerprint);
    }
    EXPECT_EQ(selected, QStringList {"new"});
}

TEST_F(HistoryViewTest, MovingTheSelectionDropsTheCopiedMark)
{
    store.setItems({textItem("a"), textItem("b")});
    open();
    model().setCopiedID(idFor("a"));
    // 5 lies past the two rows, so this is no real move and the mark stays. The move to 1 is real
    // and drops it.
    model().setSelection(5);
    EXPECT_EQ(model().copiedID(), idFor("a"));
    model().setSelection(1);
    EXPECT_EQ(model().copiedID(), std::nullopt);
}

TEST_F(HistoryViewTest, ContextMenuNeverSaveFromRemovesUnpinnedItemsOfThatApp)
{
    // One app is ignored from the start, to show that the new one is added to the list and does
    // not replace it.
    fake.memoryDefaults.setStringList(MonitorKeys::ignoredApps, {"Mail"});
    store.setItems(
        {from(textItem("a"), "Notes"), from(pinned(textItem("p"), 1), "Notes"), from(textItem("b"), "Mail")});
    open();
    // The caller owns the returned menu, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(view().contextMenu(store.items()[0]));
    const QList<QAction *> actions = menu->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Never Save from Notes");
    // A divider is an action of its own in a QMenu, so it takes index 1.
    EXPECT_TRUE(actions[1]->isSeparator());
    actions[0]->trigger();
    // Only "a" goes: "p" is from Notes too but is pinned, and "b" comes from Mail, which was
    // ignored before and is not touched by this action.
    EXPECT_EQ(names(store.items()), (QStringList {"p", "b"}));
    EXPECT_EQ(ClipboardMonitor::ignoredApps(), (QStringList {"Mail", "Notes"}));

    std::unique_ptr<QMenu> pinnedMenu(view().contextMenu(store.items()[0]));
    // The last action is Delete, and unlike the ignore action it does remove a pinned item.
    pinnedMenu->actions().last()->trigger();
    EXPECT_EQ(names(store.items()), QStringList {"b"});
}

// The pin editor takes the panel's look: a light card in a light panel, a dark one in a dark
// panel, its text readable on it either way.
TEST_F(HistoryViewTest, PinEditorTakesThePanelsLook)
{
    store.setItems({pinned(textItem("p", 0, "old text"), 1)});
    open();
    for (const bool dark : {false, true}) {
        QPalette palette = view().palette();
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(240, 240, 242));
        view().setPalette(palette);
        // Ending the edit first makes the next line open an editor under the new palette; setting
        // the same id twice would be no change.
        model().setEditingID(std::nullopt);
        model().setEditingID(idFor("p"));
        PinEditor *editor = view().pinEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->isDark(), dark);
        editor->resize(300, 400);
        const QImage card = editor->grab().toImage();
        // Samples the card near its top edge, halfway across.
        const QColor middle = card.pixelColor(card.width() / 2, 8);
        const QColor ink = editor->palette().color(QPalette::WindowText);
        // Lightness runs from 0 to 255, so 128 divides dark from light. The next check wants text
        // and card more than 150 apart on that scale.
        EXPECT_EQ(middle.lightness() < 128, dark) << "card " << middle.name().toStdString();
        EXPECT_GT(std::abs(middle.lightness() - ink.lightness()), 150) << "text on the card";
    }
}

TEST_F(HistoryViewTest, PinEditorCutsTheNameAndSavesOnlyText)
{
    store.setItems({pinned(textItem("p", 0, "old text"), 1)});
    open();
    model().setEditingID(idFor("p"));
    PinEditor *editor = view().pinEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "old text");

    editor->nameField()->setText("abcdefghijklmnopqrstuvwxy");
    // The name is cut while it is being entered, not on saving, so the counter reads 20/20 and
    // never 25/20.
    EXPECT_EQ(editor->label(), "abcdefghijklmnopqrst");
    EXPECT_EQ(editor->counter()->text(), "20/20");
    editor->nameField()->setText("  ");
    // The spaces are counted and can be cleared, but the trimmed name is empty, so there is
    // nothing to preview.
    EXPECT_EQ(editor->counter()->text(), "2/20");
    EXPECT_FALSE(editor->clearButton()->isHidden());
    EXPECT_TRUE(editor->preview()->isHidden());

    editor->textEditor()->setPlainText(" \n\t");
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Calling save directly goes round the disabled button. It must refuse the blank text as well,
    // and the editor stays open on the same item.
    editor->save();
    EXPECT_EQ(model().editingID(), idFor("p"));

    editor->nameField()->setText("Work");
    editor->swatches()[7]->click();
    EXPECT_EQ(editor->color(), "teal");
    // Choosing one swatch leaves the first unchecked; the name stored later comes from the chosen
    // swatch.
    EXPECT_TRUE(editor->swatches()[7]->isChecked());
    EXPECT_FALSE(editor->swatches()[0]->isChecked());
    editor->textEditor()->setPlainText("new text");
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    // A successful save ends the edit in the model, and the view then drops the editor, so the
    // editor pointer must not be used from here on.
    EXPECT_EQ(model().editingID(), std::nullopt);
    EXPECT_EQ(view().pinEditor(), nullptr);
    EXPECT_EQ(store.items()[0].text, "new text");
    EXPECT_EQ(store.items()[0].label, "Work");
    EXPECT_EQ(store.items()[0].labelColor, "teal");
}

TEST_F(HistoryViewTest, ClickOnTheDimmedAreaCancelsTheEdit)
{
    store.setItems({pinned(textItem("p", 0, "kept"), 1)});
    open();
    model().setEditingID(idFor("p"));
    ASSERT_NE(view().pinEditorOverlay(), nullptr);
    view().pinEditor()->textEditor()->setPlainText("changed");
    // A point near the corner lies outside the card, on the dimmed area. The changed text is given
    // up and the store keeps the old one.
    QTest::mouseClick(view().pinEditorOverlay(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(model().editingID(), std::nullopt);
    EXPECT_EQ(store.items()[0].text, "kept");
}

TEST_F(HistoryViewTest, BottomBarHintsFollowTrustAndPause)
{
    fake.memoryDefaults.setBool(MonitorKeys::recordingPaused, true);
    open();
    QStringList texts = visibleTexts(view().bottomBar());
    EXPECT_TRUE(texts.contains("copy"));
    EXPECT_TRUE(texts.contains("Paused"));
    EXPECT_TRUE(texts.contains("pin"));
    EXPECT_TRUE(texts.contains("close"));
    // The panel is closed before the settings change, so that the second opening builds its hints
    // from the new values.
    controller.close();

    fake.fakeAccessibility.trusted = true;
    fake.memoryDefaults.setBool(MonitorKeys::recordingPaused, false);
    open();
    texts = visibleTexts(view().bottomBar());
    // Accessibility trust turns the hint from "copy" into "paste", since the panel may then paste
    // into the other app itself.
    EXPECT_TRUE(texts.contains("paste"));
    EXPECT_FALSE(texts.contains("Paused"));
}

TEST_F(HistoryViewTest, ReadAccessBannerShowsItsText)
{
    HistoryView::Services services;
    // Replaces only the read access answer, and does so before the panel opens, so that the banner
    // gets it on the first showing.
    services.readAccess = [] { return ClipboardMonitor::ReadAccess::Denied; };
    view().setServices(services);
    open();
    ASSERT_TRUE(view().readAccessBanner()->isVisible());
    EXPECT_TRUE(visibleTexts(view().readAccessBanner())
                    .contains("Your desktop is blocking new copies. Allow Tavelko to read the clipboard."));
    services.readAccess = &ClipboardMonitor::readAccess;
    view().setServices(services);
    // Opening again makes the banner ask the restored service, which reports no blocked access on
    // the fake platform.
    controller.close();
    open();
    EXPECT_FALSE(view().readAccessBanner()->isVisible());
}

TEST_F(HistoryViewTest, ScreenshotOfAMixedHistory)
{
    const QString imageName = QStringLiteral("6F1C2A57-8B9D-4E3F-A1B2-C3D4E5F60718.png");
    // The file is written under the exact name the clip refers to, before the panel asks for a
    // thumbnail.
    QDir().mkpath(store.imagesFolder());
    ASSERT_TRUE(TestSupport::writeFile(store.imagesFolder() + QLatin1Char('/') + imageName,
        PictureFixtures::png(640, 400, QColor(40, 110, 180))));

    // Dates are offsets from the fake clock, so the relative times in the image are the same on
    // each run: 90000 seconds is 25 hours, which reads as "yesterday".
    const double now = fake.fakeClock.now().seconds;
    ClipItem address = pinned(from(textItem("address", now - 90000, "12 Harbour Road\nPortsby"), "Notes"), 1);
    address.label = "Address";
    address.labelColor = "teal";
    ClipItem email = pinned(textItem("email", now - 3 * 86400, "me@example.org"), 2);
    email.label = "Work email";
    // The mix touches many row rules at once: a command, a link, a picture, a text with a blank
    // line, a file clip with one path gone, a clip without a source, and two labelled pins, one of
    // them without a colour.
    store.setItems({
        from(textItem("cmd", now - 20, "  git commit -m \"Tidy\""), "Terminal"),
        from(textItem("link", now - 65, "https://example.org/guide"), "Browser"),
        from(imageItem("picture", now - 400, imageName), "Viewer"),
        from(textItem("note", now - 3600, "Meeting moved to Thursday\n\nRoom 4"), "Mail"),
        from(
            fileItem("files", QDir::tempPath() + "\n" + QDir::tempPath() + "/gone.txt", now - 7200), "Files"),
        textItem("plain", now - 4000, "Plain text without a source"),
        from(textItem("json", now - 5000, "{\"a\": 1}"), "Editor"),
        from(textItem("quote", now - 9000, "The quick brown fox"), "Reader"),
        from(textItem("code", now - 12000, "let total = 42"), "Editor"),
        from(textItem("todo", now - 20000, "Buy milk"), "Notes"),
        address,
        email,
    });
    open();
    model().setCopiedID(idFor("cmd"));
    // Runs the waiting decode work, so the picture itself is in the grabbed image and not just its
    // empty box.
    fake.settle();
    QApplication::processEvents();
    const QImage shot = controller.panel().grab().toImage();
    // A grab is in device pixels, so the panel's 480 by 520 is scaled by the pixel ratio before
    // comparing.
    EXPECT_EQ(shot.size(), QSize(480, 520) * shot.devicePixelRatio());
    // The bottom bar names the keys a Linux user presses.
    QStringList hints;
    for (const KeyHint *hint : controller.panel().findChildren<KeyHint *>())
        hints << hint->key() + u' ' + hint->label();
    EXPECT_EQ(hints, (QStringList {"Return copy", "Ctrl+P pin", "Alt+V close"}));
    const QString path = QStringLiteral(TAVELKO_BUILD_DIR "/history_panel.png");
    ASSERT_TRUE(shot.save(path));
    EXPECT_EQ(view().sectionHeaders(), (QStringList {"RECENT", "PINNED"}));

    // Every row on screen is drawn where the stack puts it, with the item and title the rules give.
    const QList<ClipItem> rows = visibleItems(store, QString());
    HistoryList &list = *view().list();
    const QRect screen(QPoint(0, list.verticalScrollBar()->value()), list.viewport()->size());
    int drawn = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // Rows outside the visible part may have no widget, so they are skipped before one is
        // asked for.
        if (!screen.intersects(list.rowGeometry(i)))
            continue;
        ClipRow *row = view().row(i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_TRUE(row->isVisible()) << i;
        EXPECT_EQ(row->item(), rows[i]);
        // The widget's position is relative to the viewport, while rowGeometry counts from the top
        // of the list; subtracting the scroll offset brings them together.
        EXPECT_EQ(row->geometry(), list.rowGeometry(i).translated(0, -screen.top())) << i;
        EXPECT_EQ(row->isSelected(), i == model().selection()) << i;
        if (rows[i].kind == ClipKind::Image) {
            // The picture is in, in its colour, filling the box under the row's inset.
            const QPoint inPicture = row->mapTo(
                &controller.panel(), QPoint(row->width() / 2, ClipRow::inset + ClipRow::pictureHeight / 2));
            EXPECT_EQ(shot.pixelColor(inPicture * shot.devicePixelRatio()), QColor(40, 110, 180));
        } else {
            EXPECT_EQ(row->titleLabel()->accessibleName(), rowTitle(rows[i])) << i;
        }
        ++drawn;
    }
    // Without this the loop could skip each row and still pass.
    EXPECT_GE(drawn, 3);
}

TEST_F(HistoryViewTest, ALongHistoryMakesRowsOnlyNearTheScreenAndKeepsThemAcrossOpenings)
{
    QList<ClipItem> items;
    for (int i = 0; i < 5000; ++i)
        items.append(textItem(QStringLiteral("item%1").arg(i), 10000 - i));
    store.setItems(items);
    open();
    HistoryList &list = *view().list();
    EXPECT_EQ(list.rowCount(), 5000);
    // Widgets come from a bounded pool, so 5000 entries must not lead to 5000 widgets.
    EXPECT_LE(list.rowWidgetCount(), HistoryList::pooledRows);
    ASSERT_NE(view().row(0), nullptr);
    EXPECT_EQ(view().row(4000), nullptr);

    // Hiding destroys nothing: the next opening shows the very same rows.
    const QPointer<ClipRow> first = view().row(0);
    controller.close();
    QApplication::processEvents();
    open();
    // A QPointer becomes null when its widget is destroyed, so a rebuilt row fails here even if it
    // landed at the same address.
    EXPECT_EQ(view().row(0), first.data());

    // The arrow keys reach the end of the list; the pool stays bounded.
    model().setSelectionFromKeys(true);
    model().setSelection(4999);
    ASSERT_NE(view().row(4999), nullptr);
    EXPECT_TRUE(view().row(4999)->isVisible());
    EXPECT_EQ(view().row(4999)->item().fingerprint, "item4999");
    EXPECT_LE(list.rowWidgetCount(), HistoryList::pooledRows);
    QApplication::processEvents();
    // Counts the real child widgets after the events are handled, so the bound does not rest on
    // the list's own number alone.
    EXPECT_LE(view().list()->viewport()->findChildren<ClipRow *>().size(), HistoryList::pooledRows);
}

TEST_F(HistoryViewTest, APictureRowHoldsItsPlaceUntilItsPictureIsDecoded)
{
    const QString imageName = QStringLiteral("6F1C2A57-8B9D-4E3F-A1B2-C3D4E5F60718.png");
    QDir().mkpath(store.imagesFolder());
    ASSERT_TRUE(TestSupport::writeFile(store.imagesFolder() + QLatin1Char('/') + imageName,
        PictureFixtures::png(1280, 800, QColor(200, 40, 40))));
    // No file is written for the "broken" clip. It stands last, so that losing its picture box
    // cannot shift the text row whose place is compared.
    store.setItems({imageItem("picture", 3, imageName), textItem("below", 2),
        imageItem("broken", 1, QStringLiteral("00000000-0000-0000-0000-00000000FFFF.png"))});
    open();
    // Opening decoded nothing on the main thread.
    EXPECT_EQ(fake.fakeDispatcher.queue(QStringLiteral("com.quorint.tavelko.thumbnails")).pendingCount(), 2);
    const QRect belowBefore = view().list()->rowGeometry(1);
    ASSERT_NE(view().row(0), nullptr);
    EXPECT_TRUE(view().row(0)->hasPictureBox());

    fake.settle();
    QApplication::processEvents();
    // The box had its full height before decoding, so the row below must not have moved.
    EXPECT_EQ(view().list()->rowGeometry(1), belowBefore);
    const QImage row = view().row(0)->grab().toImage();
    // The grab is in device pixels, so the middle of the box is scaled by its pixel ratio.
    const QPoint middle(
        row.width() / 2, int((ClipRow::inset + ClipRow::pictureHeight / 2) * row.devicePixelRatio()));
    EXPECT_EQ(row.pixelColor(middle), QColor(200, 40, 40));
    // The decoded picture has the size of the box it fills, not of the screenshot.
    const QImage thumbnail = store.thumbnail(store.items().first(), view().list()->pictureBox());
    // The width in device pixels may be a fraction, hence the rounding up.
    EXPECT_LE(thumbnail.width(), qCeil(view().list()->pictureBox().width() * thumbnail.devicePixelRatio()));
    // A picture that cannot be read leaves only the meta line.
    EXPECT_FALSE(view().row(2)->hasPictureBox());
}

// A picture whose thumbnail is not in yet shows that it is coming; one the disk turned away is
// shown from the bytes the store holds, never left as a bare meta line.
TEST_F(HistoryViewTest, APictureStillComingShowsSoAndOneTheDiskTurnedAwayIsShownFromMemory)
{
    FakeDiskSpace disk;
    // Set before the picture is added, so its file is never written and the item exists in the
    // store alone; the two checks after the add confirm both halves.
    disk.full = true;
    store.addPNG(PictureFixtures::png(1280, 800, QColor(200, 40, 40)), std::nullopt);
    ASSERT_EQ(store.items().size(), 1);
    ASSERT_FALSE(QFile::exists(store.imagesFolder() + QLatin1Char('/') + *store.items().first().imageName));
    open();
    ClipRow *row = view().row(0);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->hasPictureBox());
    EXPECT_TRUE(row->pictureComing());
    ASSERT_NE(row->comingSpinner(), nullptr);
    EXPECT_TRUE(row->comingSpinner()->isVisible());
    EXPECT_TRUE(row->comingSpinner()->turning());
    // The spinner turns in the middle of the box, drawn in the row's own ink.
    const QPoint middle(row->width() / 2, ClipRow::inset + ClipRow::pictureHeight / 2);
    // The spinner's geometry is relative to its own parent, so it is moved into the row's
    // coordinates before being compared with the middle of the box.
    EXPECT_TRUE(row->comingSpinner()
                    ->geometry()
                    .translated(row->comingSpinner()->parentWidget()->mapTo(row, QPoint()))
                    .contains(middle));
    for (const bool dark : {false, true}) {
        controller.panel().setPalette(
            dark ? QPalette(QColor(60, 60, 64), QColor(30, 30, 32)) : QPalette(QColor(236, 236, 236)));
        QApplication::processEvents();
        const QImage shot = controller.panel().grab().toImage();
        ASSERT_TRUE(shot.save(QStringLiteral(TAVELKO_BUILD_DIR "/history_row_coming_%1.png")
                                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        // The box is filled faintly, so it reads as a place held, in either look.
        const auto at = [&](int x) {
            return shot.pixelColor(
                row->mapTo(&controller.panel(), QPoint(x, ClipRow::inset + 20)) * shot.devicePixelRatio());
        };
        // Both points are at the same height, one 20 pixels inside the box and one in the margin
        // to its left, so a difference in colour can only mean that the box is filled.
        EXPECT_NE(at(ClipRow::inset + 20), at(ClipRow::inset / 2)) << dark;
    }
    // Puts the default look back, so that the later checks do not run under the dark palette.
    controller.panel().setPalette(QPalette());

    fake.settle();
    QApplication::processEvents();
    // The same row widget is still in use: it goes from waiting to showing the picture without
    // being replaced.
    EXPECT_FALSE(row->pictureComing());
    EXPECT_FALSE(row->comingSpinner()->isVisible());
    const QImage shown = row->grab().toImage();
    EXPECT_EQ(shown.pixelColor(middle * shown.devicePixelRatio()), QColor(200, 40, 40));

    // Copied from the row, it is on the clipboard as PNG and TIFF.
    controller.copy(store.items().first());
    const std::optional<QByteArray> png = fake.fakePasteboard.data(PasteboardType::png);
    ASSERT_TRUE(png);
    // The clipboard gets the full 1280 by 800 picture, not the smaller thumbnail, although no file
    // exists to read it from.
    EXPECT_EQ(QImage::fromData(*png).size(), QSize(1280, 800));
    EXPECT_TRUE(fake.fakePasteboard.types().contains(PasteboardType::tiff));
}
