/*
 * Opens each menu of the canvas over a real window, types every key of a table into it and checks
 * that the key acted on the menu and not on the board beneath. A menu case resets the canvas,
 * opens its menu, puts the highlight on a known entry and returns a Level that describes what is
 * open. The test then records the items, selection, editing state and saved file, presses the key
 * and compares. Closing the menus and running the clock past the autosave delay comes last,
 * because only then would an unwanted change reach the disk.
 */
#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/item_editors.h"
#include "canvas/board/text_style_bar.h"
#include "canvas/document/canvas_title_bar.h"
#include "canvas_window_fixture.h"
#include "platform/undo_manager.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using TestSupport::readFile;

namespace {

// In milliseconds, and only an upper limit: the waits end as soon as their condition holds, so a
// passing run does not spend it.
constexpr int deadline = 5000;

// One level of an open menu: a menu, or the family list that stands in for the entries of
// "More Fonts", with the menu that opened it.
struct Level
{
    // Null when the menu could not be opened; the test stops on that before it uses the level.
    QMenu *menu = nullptr;
    // Null for a menu that no other menu opened. The expected result of Left and Escape is read
    // from it.
    QMenu *parent = nullptr;
    // Set only for "More Fonts", where the highlight lives in the list's current index and the
    // menu's active action says nothing.
    QAbstractItemView *list = nullptr;

    // An empty string when nothing is highlighted. The text is what the test compares before and
    // after Up and Down, and what it expects to have run after Return.
    QString highlighted() const
    {
        if (list)
            return list->currentIndex().data().toString();
        return menu->activeAction() ? menu->activeAction()->text() : QString();
    }
    // Null for a list and for an entry without a submenu; Right is then expected to leave the same
    // menu open.
    QMenu *highlightedSubmenu() const
    {
        return !list && menu->activeAction() ? menu->activeAction()->menu() : nullptr;
    }
};

// The keys of the table: each a key of its own, but typing, which types "dej".
struct KeyCase
{
    Qt::Key key;
    const char *name;
};

// A marker in place of a real key: press() tests for it and sends letters. Being a constant, it
// can also serve as a case label in the test's switch.
const Qt::Key typing = Qt::Key_unknown;
const KeyCase keys[] = {{Qt::Key_Up, "Up"}, {Qt::Key_Down, "Down"}, {Qt::Key_Left, "Left"},
    {Qt::Key_Right, "Right"}, {Qt::Key_Return, "Return"}, {Qt::Key_Escape, "Escape"}, {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backspace, "BackSpace"}, {Qt::Key_Delete, "Delete"}, {typing, "typing"}};

// Keys reach a popup as the window system sends them: to the popup's window, grabbing the
// keyboard, with the shortcut override first.
void press(Qt::Key key)
{
    // The active popup is the innermost one, so with a submenu open the key goes to the submenu
    // and not to the menu that opened it.
    QWidget *popup = QApplication::activePopupWidget();
    // A failed ASSERT leaves only this function; the test itself carries on and its own checks on
    // the open popup then report the case.
    ASSERT_NE(popup, nullptr);
    QWindow *window = popup->windowHandle();
    if (key != typing)
        return QTest::keyClick(window, key);
    // The letters follow each other with no pause, so that a list takes them as one search for
    // "dej" and not as three searches for one letter each.
    for (const char letter : {'d', 'e', 'j'})
        QTest::keyClick(window, letter);
}

// The items as a line to compare and read: each one's text, place, size and style.
std::string describe(const QList<CanvasItem> &items)
{
    // Missing text, colour or font is written as an empty string, so an item that loses or gains
    // one of them gives a different line.
    QStringList parts;
    for (const CanvasItem &item : items) {
        parts << QStringLiteral("%1 at %2,%3 %4x%5 %6 %7")
                     .arg(item.text.value_or(QString()))
                     .arg(item.x)
                     .arg(item.y)
                     .arg(item.width)
                     .arg(item.height)
                     .arg(item.color.value_or(QString()), item.font.value_or(QString()));
    }
    return parts.join(QStringLiteral("; ")).toStdString();
}

// Matches the whole text exactly and returns the first hit, or null when there is none.
QAction *entry(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Waits until `popup` is the innermost open popup. Being visible is not enough: a menu with its
// submenu still open does not count.
bool shown(QWidget *popup)
{
    return QTest::qWaitFor([popup] { return QApplication::activePopupWidget() == popup; }, deadline);
}

// Declared ahead because the two need each other: MenuCase takes the fixture in its function, and
// the fixture is parameterised by MenuCase.
class CanvasMenuKeysTest;

// Where a case opens its menu, and which entry it highlights: with `submenuEntry` one that holds
// a submenu when the menu has one, else one that is harmless to run.
struct MenuCase
{
    const char *name;
    std::function<Level(CanvasMenuKeysTest &, bool submenuEntry)> open;
};

// Lets GoogleTest print a case by its name instead of as raw bytes. It is found by the type of its
// argument, so it has to stay in the same namespace as MenuCase.
void PrintTo(const MenuCase &menu, std::ostream *out)
{
    *out << menu.name;
}

// Owns one canvas window with a note and a text box, and the helpers with which the cases open
// menus on them. The two items are templates: the constructor only prepares them, and reset() puts
// them into the store before each menu is opened.
class CanvasMenuKeysTest : public CanvasWindowFixture, public ::testing::WithParamInterface<MenuCase>
{
public:
    CanvasMenuKeysTest()
    {
        canvas();
        document = newCanvas();
        document->window()->resize(1000, 700);
        activate(document);
        noteItem = note(80);
        noteItem.y = 80;
        boxItem = note(420);
        boxItem.y = 80;
        boxItem.width = 260;
        boxItem.height = 60;
        // No fill and no colour, but a text: this is the item whose selection is expected to bring
        // up the text style bar that the font and size menus hang from.
        boxItem.fill = QStringLiteral("clear");
        boxItem.color.reset();
        boxItem.text = QStringLiteral("Agenda");
    }
    // A failed ASSERT can leave the test with a menu still open, so it is closed here, before the
    // window fixture underneath is torn down.
    ~CanvasMenuKeysTest() override { closeMenus(); }

    CanvasStore &store() const { return document->store(); }
    BoardWidget *board() const { return document->window()->view()->board(); }
    // The centre of the item, converted from canvas to view coordinates. For the box, at y 80 and
    // 60 high, that is canvas y 110.
    QPoint onBoard(const CanvasItem &item) const
    {
        return document->viewport()
            ->view()
            .toView(QPointF(item.x + item.width / 2, item.y + item.height / 2))
            .toPoint();
    }

    // Closing a submenu can uncover its parent as the next active popup, so this goes on until
    // none is left, then delivers the events the closing has queued.
    static void closeMenus()
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QApplication::processEvents();
    }

    // The canvas as each case finds it: both items, one selected, nothing to undo or save. Only
    // what a case changed is set again: each setting repaints the window.
    void reset(const CanvasItem &selected, bool editing = false)
    {
        // Menus go first: an open popup holds the keyboard, and the focus set further down is
        // meant for the board or the editor.
        closeMenus();
        document->viewport()->setFocus(false, false);
        store().setEditingID(std::nullopt);
        const QList<CanvasItem> items {noteItem, boxItem};
        if (store().items() != items)
            store().setItems(items);
        if (store().selectedIDs() != QSet<QUuid> {selected.id})
            store().select(selected.id);
        if (editing)
            store().setEditingID(selected.id);
        m_fake.settle();
        // Has to follow the setters above, since whatever undo steps or edited mark they leave
        // would otherwise be blamed on the key under test.
        document->undoManager()->removeAllActions();
        document->updateChangeCount(ChangeKind::Cleared);
        if (QApplication::activeWindow() != document->window())
            activate(document);
        if (editing)
            board()->editors().textEditor()->setFocus();
        else
            board()->setFocus();
        // Kept for the Escape check, which expects the focus to return to exactly this widget.
        focused = QApplication::focusWidget();
    }

    // The highlight on an entry; one holding a submenu leaves it closed, as an arrow key does.
    static Level highlight(Level level, const QString &title)
    {
        QAction *action = entry(level.menu, title);
        EXPECT_NE(action, nullptr) << title.toStdString();
        if (action)
            level.menu->setActiveAction(action);
        if (action && action->menu()) {
            action->menu()->hide();
            // The menu must be the innermost popup again before a key is sent, or the key would
            // land in the submenu.
            EXPECT_TRUE(shown(level.menu));
        }
        EXPECT_EQ(level.highlighted(), title);
        return level;
    }
    // The open menu as a user's first arrow key leaves it: highlighting, with the keyboard.
    static Level opened(QMenu *menu, QMenu *parent = nullptr)
    {
        EXPECT_TRUE(shown(menu));
        // This also moves the highlight, so callers that need a certain entry set it afterwards
        // with highlight().
        QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
        EXPECT_TRUE(menu->hasFocus());
        return {menu, parent};
    }
    static Level popup(QMenu *menu, QWidget *under, const QString &title)
    {
        menu->popup(under->mapToGlobal(QPoint(0, under->height())));
        return highlight(opened(menu), title);
    }
    // A submenu opened as a highlight on its entry opens it.
    static Level submenu(const Level &parent, const QString &title, const QString &highlighted)
    {
        QAction *action = entry(parent.menu, title);
        EXPECT_NE(action, nullptr) << title.toStdString();
        // Falls back to the parent level so that the caller still gets a usable menu; the failed
        // expectation above has already marked the test.
        if (!action)
            return parent;
        parent.menu->setActiveAction(action);
        EXPECT_TRUE(shown(action->menu()));
        // An empty title means that the caller places the highlight itself. moreFonts() does so
        // because its submenu holds a list and not entries to look up.
        if (highlighted.isEmpty())
            return {action->menu(), parent.menu};
        return highlight(opened(action->menu(), parent.menu), highlighted);
    }
    // The menu a right click opens in `widget`.
    static QMenu *contextMenu(QWidget *widget, QPoint at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        // sendEvent() returns after the widget has handled the event, so the menu can be read at
        // once. The cast gives null when no popup opened or when it is not a menu, and callers
        // check for that.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr);
        return menu;
    }

    Level itemMenu()
    {
        reset(noteItem);
        QMenu *menu = contextMenu(board(), onBoard(noteItem));
        return menu ? opened(menu) : Level {};
    }
    // The window may hold several bars, so only a visible one counts. Null means that no bar
    // shows, which the test also uses as a fact to compare.
    TextStyleBar *styleBar() const
    {
        for (auto *bar : document->window()->findChildren<TextStyleBar *>()) {
            if (bar->isVisible())
                return bar;
        }
        return nullptr;
    }
    Level fontMenu()
    {
        reset(boxItem);
        TextStyleBar *bar = styleBar();
        EXPECT_NE(bar, nullptr);
        return bar ? popup(bar->fontMenu(), bar->fontButton(), QStringLiteral("Rounded")) : Level {};
    }
    Level moreFonts()
    {
        Level level = submenu(fontMenu(), QStringLiteral("More Fonts"), QString());
        level.list = level.menu->findChild<QAbstractItemView *>();
        EXPECT_NE(level.list, nullptr);
        // Row 3 and not the first, so that Up has somewhere to move to.
        if (level.list)
            level.list->setCurrentIndex(level.list->model()->index(3, 0));
        return level;
    }

    CanvasDocument *document = nullptr;
    // A QPointer turns null if the widget is destroyed, so the later comparison never uses a
    // dangling pointer.
    QPointer<QWidget> focused;
    CanvasItem noteItem;
    CanvasItem boxItem;
};

// Cases that ignore the flag highlight the same entry for every key, and Right must then leave
// their menu open. The others switch to an entry with a submenu when the key is Right.
const MenuCase menuCases[] = {
    {"item menu",
        [](CanvasMenuKeysTest &t, bool sub) {
            return t.highlight(t.itemMenu(), sub ? QStringLiteral("Colour") : QStringLiteral("Copy"));
        }},
    {"item menu > Colour",
        [](CanvasMenuKeysTest &t, bool) {
            return t.submenu(t.itemMenu(), QStringLiteral("Colour"), QStringLiteral("Peach"));
        }},
    {"font menu",
        [](CanvasMenuKeysTest &t, bool sub) {
            Level level = t.fontMenu();
            return sub && level.menu ? t.highlight(level, QStringLiteral("More Fonts")) : level;
        }},
    {"More Fonts", [](CanvasMenuKeysTest &t, bool) { return t.moreFonts(); }},
    {"size menu",
        [](CanvasMenuKeysTest &t, bool) {
            t.reset(t.boxItem);
            TextStyleBar *bar = t.styleBar();
            EXPECT_NE(bar, nullptr);
            return bar ? t.popup(bar->sizeButton()->menu(), bar->sizeButton(), QStringLiteral("24"))
                       : Level {};
        }},
    {"text editor menu",
        [](CanvasMenuKeysTest &t, bool) {
            // Editing has to be on, since the menu belongs to the text editor.
            t.reset(t.boxItem, true);
            QTextEdit *editor = t.board()->editors().textEditor();
            EXPECT_NE(editor, nullptr);
            if (!editor)
                return Level {};
            QMenu *menu = t.contextMenu(editor->viewport(), QPoint(5, 5));
            if (!menu)
                return Level {};
            t.opened(menu);
            for (QAction *action : menu->actions()) {
                // Compared by its beginning because the entry's text may go on, for example with
                // its shortcut. The full text is then passed on, as highlight() matches exactly.
                if (action->text().startsWith(QStringLiteral("Select All")))
                    return t.highlight({menu}, action->text());
            }
            return Level {menu};
        }},
    {"title strip \u2026 menu",
        [](CanvasMenuKeysTest &t, bool sub) {
            t.reset(t.noteItem);
            CanvasTitleBar *strip = t.document->window()->titleBar();
            return t.popup(strip->moreMenu(), strip->button(QStringLiteral("more")),
                sub ? QStringLiteral("Share") : QStringLiteral("Hide Distractions"));
        }},
};

} // namespace

// Every key typed into an open menu over a canvas belongs to that menu: the board beneath
// neither moves, deletes, deselects nor cycles anything, nothing is written, and the menu does
// what a menu does: arrows move its highlight, Right opens a submenu, Left and Escape close one
// level, Return runs the highlighted entry.
TEST_P(CanvasMenuKeysTest, KeysTypedInTheMenuBelongToIt)
{
    for (const KeyCase &keyCase : keys) {
        const std::string where = std::string(GetParam().name) + " x " + keyCase.name;
        // The menu is opened afresh for each key, so no key sees what the one before it did. Only
        // Right asks for an entry that holds a submenu.
        const Level level = GetParam().open(*this, keyCase.key == Qt::Key_Right);
        ASSERT_TRUE(level.menu) << where;
        ASSERT_EQ(QApplication::activePopupWidget(), level.menu) << where;
        // Recorded after the menu has opened, so that effects of opening it are not counted
        // against the key.
        const QList<CanvasItem> items = store().items();
        const QSet<QUuid> selected = store().selectedIDs();
        const std::optional<QUuid> editing = store().editingID();
        const QByteArray written = readFile(store().folder() + QStringLiteral("/board.json"));
        const QString before = level.highlighted();
        const bool barShown = styleBar() != nullptr;
        // Read before the press, because Right moves on into the submenu.
        QMenu *opens = level.highlightedSubmenu();
        QStringList ran;
        // QMenu passes `triggered` up to the menu that opened it, so listening to the parent
        // catches a submenu's entries as well.
        QMenu *root = level.parent ? level.parent : level.menu;
        const auto watch
            = QObject::connect(root, &QMenu::triggered, [&ran](QAction *a) { ran << a->text(); });

        press(keyCase.key);
        QApplication::processEvents();

        QWidget *open = QApplication::activePopupWidget();
        switch (int(keyCase.key)) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            EXPECT_EQ(open, level.menu) << where;
            EXPECT_NE(level.highlighted(), before) << where << ": the highlight moves";
            break;
        case Qt::Key_Left:
            EXPECT_EQ(open, level.parent ? static_cast<QWidget *>(level.parent) : level.menu)
                << where << ": a submenu closes back to its menu, a menu stays";
            break;
        case Qt::Key_Right:
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return QApplication::activePopupWidget() == (opens ? opens : level.menu); }, deadline))
                << where << ": opens the highlighted submenu";
            break;
        case Qt::Key_Return:
            EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, deadline))
                << where << ": every menu closes";
            // The list has no actions to report, so its choice is read from the canvas: the box is
            // the last item reset() stores, and its font must be the family that was highlighted.
            if (level.list) {
                EXPECT_EQ(store().items().last().font.value_or(QString()).toStdString(), before.toStdString())
                    << where << ": the highlighted family is set";
            } else {
                // Joining the names catches a wrong count too: no run gives an empty string, and a
                // double run gives "Copy,Copy".
                EXPECT_EQ(ran.join(QLatin1Char(',')).toStdString(), before.toStdString())
                    << where << ": the highlighted entry runs";
            }
            break;
        case Qt::Key_Escape:
            // For a menu without a parent this compares with null, meaning that no popup is left.
            EXPECT_EQ(open, level.parent) << where << ": one level closes";
            EXPECT_EQ(styleBar() != nullptr, barShown) << where << ": the text box keeps its bar";
            if (!level.parent) {
                EXPECT_EQ(QApplication::focusWidget(), focused) << where << ": the focus goes back";
            }
            break;
        case typing:
            if (level.list) {
                EXPECT_TRUE(level.highlighted().startsWith(QStringLiteral("dej"), Qt::CaseInsensitive))
                    << where << ": typing jumps to " << level.highlighted().toStdString();
            }
            [[fallthrough]];
        case Qt::Key_Tab:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            EXPECT_EQ(open, level.menu) << where << ": the menu stays open";
            break;
        }
        // The handler refers to `ran`, which ends with this round, while the menu itself may live
        // on and be opened again.
        QObject::disconnect(watch);
        // Return may rightly change the canvas, so the checks for an untouched board do not apply;
        // the next reset() puts the items back.
        if (keyCase.key == Qt::Key_Return)
            continue;
        EXPECT_EQ(describe(store().items()), describe(items)) << where;
        EXPECT_EQ(store().selectedIDs(), selected) << where;
        EXPECT_EQ(store().editingID(), editing) << where;
        EXPECT_FALSE(document->undoManager()->canUndo()) << where;
        closeMenus();
        // A change is saved only after this delay, so without the step a stray edit would not have
        // reached the file yet and the comparison below would prove nothing.
        m_fake.advance(Document::autosavingDelay);
        m_fake.settle();
        EXPECT_FALSE(document->isDocumentEdited()) << where;
        EXPECT_EQ(
            readFile(store().folder() + QStringLiteral("/board.json")).toStdString(), written.toStdString())
            << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, CanvasMenuKeysTest, ::testing::ValuesIn(menuCases),
    [](const ::testing::TestParamInfo<MenuCase> &info) {
        // Test names must be unique and may not hold spaces or signs, so only letters and digits
        // stay: "item menu > Colour" becomes "itemmenuColour". Two cases that differ only in
        // punctuation would clash.
        std::string name;
        for (const char c : std::string(info.param.name)) {
            // The cast matters for the bytes of the ellipsis, which can be negative as plain char,
            // and std::isalnum is undefined for those.
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        }
        return name;
    });
