/*
 * Drives the history panel's controller as a user would and checks what reaches the store, the
 * model, the pick callback and the fake platform. A test fills the store, opens the panel and
 * sends keys to the focused widget. Keys need open(), which also makes the panel the active
 * window; show() alone is enough for tests of selection and placement. fake.advance() moves the
 * clock on which copy marks and delayed closes run out. Two parameterised fixtures cover the first
 * selection and the place on screen, and two plain tests cover point strings and FloatingPanel by
 * themselves.
 */
#include "history-panel/history_panel_controller.h"

#include "history-panel/history_view.h"
#include "history-panel/panel_model.h"
#include "history-panel/panel_test_support.h"
#include "platform/fake/fake_platform.h"
#include "ui/floating_panel.h"
#include "ui/window_utils.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

// Members are built in the order they are declared, so the fake platform is in place before the
// store and the controller exist. They are destroyed in reverse, so the controller goes before the
// store and the list its callback writes to.
class PanelControllerTest : public ::testing::Test
{
protected:
    PanelControllerTest()
    {
        // Called when a row is copied to the pasteboard; a copy of text selected in the search
        // field must not reach it.
        controller.setServices({[this] { ++pasteboardWrites; }, {}});
        // The user was typing in another application's window.
        fake.fakeWindowFocus.windows = {editor};
        fake.fakeWindowFocus.focused = editor;
    }
    // A test may end with the panel open; it is closed here while all members still exist.
    ~PanelControllerTest() override { controller.close(); }

    // Opens the panel and gives it the keyboard, as the window system would.
    void open()
    {
        controller.show();
        QApplication::setActiveWindow(&controller.panel());
        // Lets events queued by showing and activating arrive before the test sends keys.
        QApplication::processEvents();
    }

    // A key press delivered the way the application delivers it, to the focused widget.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &controller.panel();
        // The event carries no text, so press() can trigger commands but types nothing into the
        // search field; tests that type use QTest.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(target, &event);
    }

    QLineEdit *searchField() const { return controller.panel().findChild<HistoryView *>()->searchField(); }
    PanelModel &model() const { return controller.model(); }

    FakePlatform fake;
    TestStore store;
    QStringList picked;
    int pasteboardWrites = 0;
    // 77 is the window a focus request must name when the panel hands the keyboard back.
    const FocusWindow editor {77, 4242, {QStringLiteral("editor")}};
    HistoryPanelController controller {store, [this](const ClipItem &item) {
                                           picked.append(item.fingerprint);
                                           pickedWhileVisible = controller.panel().isVisible();
                                       }};
    // Tells whether the panel was still shown when the callback ran. It is declared after the
    // controller that holds the callback, which works because the callback runs on a pick and not
    // during construction.
    bool pickedWhileVisible = false;
};

} // namespace

TEST_F(PanelControllerTest, OpensWithTheKeyboardOnTheSearchField)
{
    store.setItems({textItem("a"), textItem("b")});
    open();
    EXPECT_TRUE(controller.panel().isVisible());
    EXPECT_TRUE(controller.panel().isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), searchField());
    EXPECT_EQ(model().openCount(), 1);
}

struct SelectionCase
{
    const char *name;
    QList<ClipItem> items;
    int expected;
    // Lets a failing case print its name in place of the bytes of the struct.
    friend void PrintTo(const SelectionCase &c, std::ostream *os) { *os << c.name; }
};

class InitialSelectionTest : public PanelControllerTest, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(InitialSelectionTest, OpensOnTheNewestPinnedRow)
{
    store.setItems(GetParam().items);
    // A left-over selection past the end of every list here, so a pass shows that opening sets it
    // anew.
    model().setSelection(5);
    controller.show();
    EXPECT_EQ(model().selection(), GetParam().expected);
}

// The number given to textItem orders the items in time, larger being newer. The top row is
// selected unless the newest item is pinned: in NewestPinnedInItsGroup p (9) beats a (5) and b
// (4), so row 2 is selected. With p and q both at 9, the upper one at row 1 wins.
INSTANTIATE_TEST_SUITE_P(Rows, InitialSelectionTest,
    ::testing::Values(SelectionCase {"Empty", {}, 0},
        SelectionCase {"OneRow", {pinned(textItem("p", 9), 1)}, 0},
        SelectionCase {
            "NewestPinnedInItsGroup", {textItem("a", 5), textItem("b", 4), pinned(textItem("p", 9), 1)}, 2},
        SelectionCase {"NewestUnpinnedBelowTheTop", {pinned(textItem("p", 1), 1), textItem("a", 9)}, 0},
        SelectionCase {"NewestFirst", {textItem("a", 9), pinned(textItem("p", 1), 1)}, 0},
        SelectionCase {"EqualNewestNearerTheTopWins",
            {textItem("a", 1), pinned(textItem("p", 9), 1), pinned(textItem("q", 9), 2)}, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// saved is the stored origin, or nothing if none was stored. expected is the panel's bottom left
// corner, with y growing upwards.
struct PlacementCase
{
    const char *name;
    QList<ScreenInfo> screens;
    QPointF mouse;
    std::optional<QString> saved;
    QPointF expected;
    friend void PrintTo(const PlacementCase &c, std::ostream *os) { *os << c.name; }
};

class PlacementTest : public PanelControllerTest, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(PlacementTest, PlacesThePanel)
{
    const PlacementCase &c = GetParam();
    fake.fakeScreens.list = c.screens;
    // Screens, pointer and saved origin must all be set before show(), which chooses the place.
    placeMouse(fake, c.mouse);
    if (c.saved)
        fake.memoryDefaults.setString(PanelKeys::panelOrigin, *c.saved);
    controller.show();
    EXPECT_EQ(frameOrigin(&controller.panel()), c.expected);
    // Placing a hidden panel is no move of the user's, and a saved place that did not fit stays.
    EXPECT_EQ(fake.memoryDefaults.stringValue(PanelKeys::panelOrigin), c.saved);
}

// The whole frame comes first, then its visible part: the left screen loses 25 at the bottom and
// 25 at the top, the right one 30 at the top only.
const ScreenInfo leftScreen {QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 850)};
const ScreenInfo rightScreen {QRectF(1440, -180, 1920, 1080), QRectF(1440, -180, 1920, 1050)};

// The panel is 480 by 520. On the right screen it starts at 1440 + (1920 - 480) / 2 = 2160. A
// saved {960, 25} ends at 1440, exactly on the edge, and is used; {1000, 100} would end at 1480
// and gives way to the default. "junk" reads as {0, 0}, below the visible bottom at 25, so it does
// not fit either. Without a screen the area is empty at the origin, which gives -480 / 2 = -240
// and 0 - 520 = -520.
INSTANTIATE_TEST_SUITE_P(Screens, PlacementTest,
    ::testing::Values(
        // Centred, the top 12 % of the visible height below the visible top: 875 - 520 - 102.
        PlacementCase {"DefaultOnTheOnlyScreen", {leftScreen}, {700, 400}, std::nullopt, {480, 253}},
        PlacementCase {"DefaultOnTheScreenUnderThePointer", {leftScreen, rightScreen}, {2000, 0},
            std::nullopt, {2160, 870 - 520 - 126}},
        PlacementCase {"SavedWhereItFits", {leftScreen, rightScreen}, {2000, 0}, "{1500, 100}", {1500, 100}},
        PlacementCase {
            "SavedOnAnotherScreen", {leftScreen, rightScreen}, {700, 400}, "{1500, 100}", {480, 253}},
        PlacementCase {"SavedPartlyOffScreen", {leftScreen}, {700, 400}, "{1000, 100}", {480, 253}},
        PlacementCase {"SavedTouchingTheEdges", {leftScreen}, {700, 400}, "{960, 25}", {960, 25}},
        PlacementCase {"UnreadableSavedIsTheCorner", {leftScreen}, {700, 400}, "junk", {480, 253}},
        PlacementCase {"PointerOffEveryScreenUsesTheMain", {leftScreen, rightScreen}, {-50, -50},
            std::nullopt, {480, 253}},
        PlacementCase {"NoScreen", {}, {0, 0}, std::nullopt, {-240, -520}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelControllerTest, RemembersWhereTheUserMovedIt)
{
    open();
    const QPointF moved(300, 200);
    // A move while the panel is shown counts as the user's and is stored at once.
    setFrameOrigin(&controller.panel(), moved);
    EXPECT_EQ(fake.memoryDefaults.stringValue(PanelKeys::panelOrigin), QStringLiteral("{300, 200}"));
    controller.close();
    // A move while it is hidden is not stored, so the next show() goes back to {300, 200}.
    setFrameOrigin(&controller.panel(), QPointF(10, 10));
    EXPECT_EQ(fake.memoryDefaults.stringValue(PanelKeys::panelOrigin), QStringLiteral("{300, 200}"));
    controller.show();
    EXPECT_EQ(frameOrigin(&controller.panel()), moved);
}

TEST(PointStringTest, ReadsLeniently)
{
    EXPECT_EQ(pointFromString(stringFromPoint(QPointF(12.5, -40))), QPointF(12.5, -40));
    EXPECT_EQ(stringFromPoint(QPointF(480, 253)), QStringLiteral("{480, 253}"));
    // A missing number counts as 0, and text without numbers as the origin; a damaged setting
    // therefore still gives a point, which placement then tests for fit.
    EXPECT_EQ(pointFromString(QStringLiteral("{7}")), QPointF(7, 0));
    EXPECT_EQ(pointFromString(QStringLiteral("nothing")), QPointF(0, 0));
}

TEST_F(PanelControllerTest, ArrowsMoveTheSelectionWithoutWrapping)
{
    open();
    // With no rows the selection stays at 0 instead of running ahead of the list.
    press(Qt::Key_Down);
    EXPECT_EQ(model().selection(), 0);
    store.setItems({textItem("a"), textItem("b"), textItem("c")});
    press(Qt::Key_Up);
    EXPECT_EQ(model().selection(), 0);
    press(Qt::Key_Down);
    EXPECT_TRUE(model().selectionFromKeys());
    // Shift here and Ctrl below leave the meaning of the arrows unchanged.
    press(Qt::Key_Down, Qt::ShiftModifier);
    // Already on the last of three rows, index 2, so this press changes nothing.
    press(Qt::Key_Down);
    EXPECT_EQ(model().selection(), 2);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(model().selection(), 1);
}

TEST_F(PanelControllerTest, ReturnPicksTheSelectedRow)
{
    // This permission decides which way a pick goes: close first and then pick, or pick first and
    // close after a delay.
    fake.fakeAccessibility.trusted = true;
    store.setItems({textItem("a"), textItem("b")});
    open();
    press(Qt::Key_Down);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(picked, QStringList({"b"}));
    // With permission the panel closes first and hands the focus back before the paste.
    EXPECT_FALSE(pickedWhileVisible);
    EXPECT_EQ(fake.fakeWindowFocus.requests, QList<quint64>({77}));
    open();
    // Opening put the selection back to row 0, so the keypad's Enter picks a.
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(picked, QStringList({"b", "a"}));
}

TEST_F(PanelControllerTest, ReturnWithoutARowIsConsumedAndPicksNothing)
{
    open();
    press(Qt::Key_Return);
    store.setItems({textItem("a")});
    // The selection can point past the end of the list, here 3 with a single row; Return must then
    // find no item.
    model().setSelection(3);
    press(Qt::Key_Return);
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_TRUE(controller.panel().isVisible());
    // Consumed: the search field never saw it.
    EXPECT_TRUE(searchField()->text().isEmpty());
}

TEST_F(PanelControllerTest, PickWithoutPermissionShowsTheCopyThenCloses)
{
    store.setItems({textItem("a"), textItem("b")});
    open();
    // Permission is not granted here, so the callback runs with the panel still shown, and the row
    // is marked until the delayed close.
    press(Qt::Key_Return);
    EXPECT_EQ(picked, QStringList({"a"}));
    EXPECT_TRUE(pickedWhileVisible);
    EXPECT_EQ(model().copiedID(), idFor("a"));
    EXPECT_TRUE(controller.isClosing());

    fake.advance(0.5);
    // Ignored while the close is pending; otherwise a second Return would pick twice in one
    // opening.
    controller.pick(textItem("b"));
    EXPECT_EQ(picked, QStringList({"a"}));
    // Re-opened meanwhile: shown, and closed by the pending close all the same.
    controller.show();
    EXPECT_TRUE(controller.panel().isVisible());
    // Now 0.8 s after the pick: the pending close has run, cleared the mark and let picks through
    // again.
    fake.advance(0.3);
    EXPECT_FALSE(controller.panel().isVisible());
    EXPECT_FALSE(model().copiedID());
    EXPECT_FALSE(controller.isClosing());
    controller.pick(textItem("b"));
    EXPECT_EQ(picked, QStringList({"a", "b"}));
}

TEST_F(PanelControllerTest, EscapeClosesThePinEditorFirst)
{
    store.setItems({pinned(textItem("a"), 1)});
    open();
    press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(model().editingID(), idFor("a"));
    press(Qt::Key_Down);
    EXPECT_EQ(model().selection(), 0);
    // The first Escape ends only the editing; the second closes the panel and requests focus for
    // window 77.
    press(Qt::Key_Escape);
    EXPECT_FALSE(model().editingID());
    EXPECT_TRUE(controller.panel().isVisible());
    press(Qt::Key_Escape);
    EXPECT_FALSE(controller.panel().isVisible());
    EXPECT_EQ(fake.fakeWindowFocus.requests, QList<quint64>({77}));
}

TEST_F(PanelControllerTest, CommandLetters)
{
    store.setItems({textItem("a"), pinned(textItem("p"), 1)});
    open();
    // Only a pinned text opens the pin editor.
    press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(model().editingID());
    // Held down, the pin key toggles once.
    press(Qt::Key_P, Qt::ControlModifier);
    // The last argument marks a repeat of a held key; if it were obeyed, a would be unpinned
    // again.
    press(Qt::Key_P, Qt::ControlModifier, true);
    EXPECT_TRUE(store.items().first().pinned);
    EXPECT_EQ(store.justPinned(), QSet<QUuid>({idFor("a")}));
    // The freshly pinned a keeps its row, so Down reaches p.
    press(Qt::Key_Down);
    press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(model().editingID(), idFor("p"));
    // A plain letter is typing.
    model().setEditingID(std::nullopt);
    QTest::keyClick(searchField(), Qt::Key_P);
    EXPECT_EQ(searchField()->text(), QStringLiteral("p"));
    EXPECT_TRUE(store.items().first().pinned);
}

TEST_F(PanelControllerTest, CopyMarksTheRowForAMoment)
{
    store.setItems({textItem("a")});
    open();
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(fake.fakePasteboard.string(), QStringLiteral("a"));
    EXPECT_EQ(pasteboardWrites, 1);
    EXPECT_EQ(model().copiedID(), idFor("a"));
    EXPECT_TRUE(controller.panel().isVisible());
    // The mark is still there after 1.1 s and gone at 1.2 s. Unlike a pick, a copy leaves the
    // panel open.
    fake.advance(1.1);
    EXPECT_EQ(model().copiedID(), idFor("a"));
    fake.advance(0.1);
    EXPECT_FALSE(model().copiedID());
}

TEST_F(PanelControllerTest, CopyWithTextSelectedInTheSearchFieldCopiesTheText)
{
    store.setItems({textItem("apple")});
    open();
    QTest::keyClicks(searchField(), QStringLiteral("app"));
    searchField()->selectAll();
    // The field's own copy runs, through Qt's clipboard and not the controller's pasteboard, so
    // the count stays 0.
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(pasteboardWrites, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("app"));
}

TEST_F(PanelControllerTest, DeleteRemovesUnpinnedRowsOnly)
{
    store.setItems({textItem("a"), textItem("b"), pinned(textItem("p"), 1)});
    open();
    model().setSelection(1);
    press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(names(store.items()), QStringList({"a", "p"}));
    // Index 1 now means p, which moved up into the gap.
    EXPECT_EQ(model().selection(), 1);
    // Held down, it deletes one row only.
    model().setSelection(0);
    press(Qt::Key_Backspace, Qt::ControlModifier, true);
    EXPECT_EQ(names(store.items()), QStringList({"a", "p"}));
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(names(store.items()), QStringList({"p"}));
    EXPECT_EQ(fake.fakeAlerts.beepCount, 0);
    // Only the pinned p is left and selected: it stays, and a beep tells of the refusal.
    press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(names(store.items()), QStringList({"p"}));
    EXPECT_EQ(fake.fakeAlerts.beepCount, 1);
}

TEST_F(PanelControllerTest, DeleteWithAQueryEditsTheQuery)
{
    store.setItems({textItem("alpha")});
    open();
    QTest::keyClicks(searchField(), QStringLiteral("al ph"));
    // With text in the field the same keys delete the word before the cursor: "al ph" loses "ph"
    // and keeps the space.
    press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(names(store.items()), QStringList({"alpha"}));
    EXPECT_EQ(searchField()->text(), QStringLiteral("al "));
}

TEST_F(PanelControllerTest, ComposingTextKeepsEveryKey)
{
    store.setItems({textItem("a")});
    open();
    // Text still being composed: Return and Escape belong to the input method, which uses them to
    // accept or drop it.
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QApplication::sendEvent(searchField(), &composing);
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_TRUE(controller.panel().isVisible());
    QInputMethodEvent committed;
    // The commit ends the composition, so the next Escape closes the panel even though the field
    // holds text.
    committed.setCommitString(QStringLiteral("你"));
    QApplication::sendEvent(searchField(), &committed);
    press(Qt::Key_Escape);
    EXPECT_FALSE(controller.panel().isVisible());
}

TEST_F(PanelControllerTest, KeysPassWhileAnotherWindowHasTheKeyboard)
{
    store.setItems({textItem("a")});
    open();
    QLineEdit other;
    other.show();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    // These keys go to another window of the same application; if the controller took Return, it
    // would pick row a.
    QTest::keyClick(&other, Qt::Key_Escape);
    QTest::keyClick(&other, Qt::Key_Return);
    EXPECT_TRUE(picked.isEmpty());
}

// Hidden and shown again at once, the panel gets the keyboard from the window system before the
// application records it as the active window: the keys reaching it are still its own.
TEST_F(PanelControllerTest, KeysReachingThePanelAreItsOwnBeforeItIsRecordedActive)
{
    store.setItems({textItem("a"), textItem("b")});
    open();
    // The record of the active window loses the panel without the panel hearing of it.
    struct : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Returning true stops the event, so the panel does not hear of a loss that would
            // otherwise close it.
            return event->type() == QEvent::WindowDeactivate;
        }
    } lagging;
    controller.panel().installEventFilter(&lagging);
    QApplication::setActiveWindow(nullptr);
    controller.panel().removeEventFilter(&lagging);
    // The state this test depends on, shown but not recorded as active; without it the keys below
    // would prove nothing.
    ASSERT_TRUE(controller.panel().isVisible());
    ASSERT_FALSE(controller.panel().isActiveWindow());
    // The window delivers each key to its own focus widget, else to itself.
    QWidget &panel = controller.panel();
    QTest::keyClick(panel.focusWidget() ? panel.focusWidget() : &panel, Qt::Key_Down);
    EXPECT_EQ(model().selection(), 1);
    QTest::keyClick(panel.focusWidget() ? panel.focusWidget() : &panel, Qt::Key_Escape);
    EXPECT_FALSE(controller.panel().isVisible());
}

TEST_F(PanelControllerTest, LosingTheKeyboardClosesUnlessThePinEditorIsOpen)
{
    store.setItems({pinned(textItem("p"), 1)});
    open();
    QWidget other;
    other.show();
    model().setEditingID(idFor("p"));
    // The open editor makes the panel ignore this loss; the same loss is repeated below without
    // it.
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(controller.panel().isVisible());

    // Gives the panel the keyboard again, so that there is something to lose.
    open();
    model().setEditingID(std::nullopt);
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(controller.panel().isVisible());
    // The user went to another window; the focus is not pulled back from it.
    EXPECT_TRUE(fake.fakeWindowFocus.requests.isEmpty());
}

// Where the window system tells our windows' keyboard, a loss the toolkit reports closes the
// panel only when the window system says this showing lost it: word of the showing Escape ended
// can arrive after the shortcut showed the panel again.
TEST_F(PanelControllerTest, OnlyALossOfThisShowingClosesIt)
{
    fake.fakeWindowFocus.reportsKeyboard = true;
    store.setItems({textItem("a")});
    QWidget other;
    other.show();
    // With the keyboard not given to this showing, or given and not taken, the reported loss is
    // ignored; given and then taken, it closes the panel.
    const struct
    {
        bool given;
        bool taken;
        bool closes;
    } cases[] = {{false, false, false}, {true, false, false}, {true, true, true}};
    for (const auto &c : cases) {
        // Open, close, open makes two showings, so a loss reported afterwards could belong to the
        // first.
        open();
        controller.close();
        open();
        // Fetched after showing, when the native window exists.
        QWindow *window = controller.panel().windowHandle();
        if (c.given)
            fake.fakeWindowFocus.giveKeyboard(window);
        if (c.taken)
            fake.fakeWindowFocus.takeKeyboard(window);
        QApplication::setActiveWindow(&other);
        EXPECT_EQ(!controller.panel().isVisible(), c.closes) << c.given << c.taken;
        controller.close();
    }
}

TEST_F(PanelControllerTest, ClosingForgetsTheRowsUnpinnedWhileOpen)
{
    store.setItems({textItem("a"), pinned(textItem("b"), 1)});
    open();
    // a becomes pinned and b unpinned, so both records of recent changes have an entry before the
    // panel closes.
    store.togglePin(idFor("a"));
    store.togglePin(idFor("b"));
    store.setClearedWhileAway(true);
    press(Qt::Key_Escape);
    EXPECT_EQ(store.justPinned(), QSet<QUuid>({idFor("a")}));
    EXPECT_TRUE(store.justUnpinned().isEmpty());
    EXPECT_FALSE(store.clearedWhileAway());
    // A row pinned from the panel stays among the others at the next opening too.
    controller.show();
    EXPECT_EQ(names(visibleItems(store, "")), QStringList({"a", "b"}));
}

TEST_F(PanelControllerTest, ToggleOpensAndCloses)
{
    controller.toggle();
    EXPECT_TRUE(controller.panel().isVisible());
    // The state is looked up by native window, so without one the next check has nothing to ask
    // about.
    ASSERT_TRUE(controller.panel().windowHandle());
    EXPECT_TRUE(fake.fakeWindowStates.state(controller.panel().windowHandle()).onAllDesktops)
        << "shown on every desktop";
    controller.toggle();
    EXPECT_FALSE(controller.panel().isVisible());
    // Closing leaves the count alone; it goes up when the panel is shown.
    EXPECT_EQ(model().openCount(), 1);
}

TEST_F(PanelControllerTest, EachOpeningStartsAfresh)
{
    store.setItems({pinned(textItem("a"), 1), textItem("b")});
    open();
    QTest::keyClicks(searchField(), QStringLiteral("zz"));
    model().setEditingID(idFor("a"));
    model().setCopiedID(idFor("b"));
    model().setSelectionFromKeys(true);
    placeMouse(fake, {321, 123});
    // Shown again without a close between: query, editor, mark and key flag are cleared all the
    // same, and the pointer's place is read anew.
    controller.show();
    EXPECT_TRUE(model().query().isEmpty());
    EXPECT_TRUE(searchField()->text().isEmpty());
    EXPECT_FALSE(model().editingID());
    EXPECT_FALSE(model().copiedID());
    EXPECT_FALSE(model().selectionFromKeys());
    EXPECT_EQ(model().mouseAtOpen(), QPointF(321, 123));
    EXPECT_EQ(model().openCount(), 2);
}

TEST(FloatingPanelTest, EscapeRunsTheCancelAction)
{
    FloatingPanel panel;
    int cancelled = 0;
    // With no action set Escape does nothing. The final count of 1 comes from the second Escape
    // alone, as Return does not cancel.
    QTest::keyClick(&panel, Qt::Key_Escape);
    panel.onCancel = [&cancelled] { ++cancelled; };
    QTest::keyClick(&panel, Qt::Key_Escape);
    QTest::keyClick(&panel, Qt::Key_Return);
    EXPECT_EQ(cancelled, 1);
}

// On a Cyrillic layout the key at the position of P types "з"; Ctrl+P still pins.
TEST_F(PanelControllerTest, CommandLettersGoByKeyPosition)
{
    store.setItems({textItem("a")});
    open();
    constexpr quint32 x11KeyCodeOfP = 33;
    // The key value is the Cyrillic letter and not Qt::Key_P, so only the native scan code, 33,
    // tells which key was pressed.
    QKeyEvent event(QEvent::KeyPress, 0x0417 /* Cyrillic capital ZE */, Qt::ControlModifier, x11KeyCodeOfP, 0,
        0, QStringLiteral("з"));
    QApplication::sendEvent(QApplication::focusWidget(), &event);
    EXPECT_TRUE(store.items().first().pinned);
}
