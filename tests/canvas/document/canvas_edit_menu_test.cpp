/*
 * Runs the edit commands on a canvas window and checks what they change in the focused field, on
 * the two clipboards and on the canvas. The fixture puts the window in a known state with
 * prepare(), a test issues a command through the menu object or as a key press, and effect() waits
 * for the fake platform and takes a snapshot to compare. shownStates() reads which entries are
 * enabled. The tests cover who receives a command, when entries go on and off, and how the menu is
 * listed.
 */
#include "canvas/document/canvas_edit_menu.h"
#include "canvas/document/canvas_title_bar.h"
#include "canvas/model/canvas_clipping.h"
#include "canvas_window_fixture.h"
#include "history/key_chord_text.h"

#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

namespace {

using Command = CanvasEditMenu::Command;

enum class Focus { Board, LineEdit, TextEdit };
enum class Route { Menu, Keys };

// Feeds the failure messages. The return after the switch is reached only by a value outside the
// enumerators.
const char *nameOf(Focus focus)
{
    switch (focus) {
    case Focus::Board:
        return "board";
    case Focus::LineEdit:
        return "line editor";
    case Focus::TextEdit:
        return "text editor";
    }
    return "";
}

// Delete is wrapped explicitly because it has no modifier to combine with, and a bare key doesn't
// come out of the | operator as the others do.
QKeyCombination keysOf(Command command)
{
    switch (command) {
    case Command::Cut:
        return Qt::CTRL | Qt::Key_X;
    case Command::Copy:
        return Qt::CTRL | Qt::Key_C;
    case Command::Paste:
        return Qt::CTRL | Qt::Key_V;
    case Command::Delete:
        return QKeyCombination(Qt::Key_Delete);
    case Command::SelectAll:
        return Qt::CTRL | Qt::Key_A;
    }
    return {};
}

// What one command did: to the field, to the clipboards and to the canvas.
struct Effect
{
    // The field's text with its selection in brackets.
    QString field;
    // The system clipboard's text, which the field's own commands use.
    QString clipboard;
    // True when the fake pasteboard holds data of the canvas item type. prepare() puts plain text
    // there, so it starts out false.
    bool itemsCopied = false;
    int items = 0;
    int selected = 0;

    // Comparing whole effects makes a test fail on side effects too, such as a field command that
    // also changes the canvas selection.
    bool operator==(const Effect &) const = default;
};

// Lets GoogleTest print readable effects when a comparison fails. It has to sit in the namespace
// of Effect to be found.
std::ostream &operator<<(std::ostream &out, const Effect &e)
{
    return out << "{field \"" << e.field.toStdString() << "\", clipboard \"" << e.clipboard.toStdString()
               << "\", copied " << e.itemsCopied << ", items " << e.items << ", selected " << e.selected
               << "}";
}

// The closing bracket goes in first, since the opening one would shift the end by one: with 6 to
// 11 selected, "hello world" becomes "hello world]" and then "hello [world]". A null field passes
// both casts as null and gives an empty string, which is what the board cases expect.
QString bracketed(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field)) {
        QString text = line->text();
        if (line->hasSelectedText())
            text.insert(line->selectionEnd(), u']').insert(line->selectionStart(), u'[');
        return text;
    }
    if (const auto *edit = qobject_cast<const QTextEdit *>(field)) {
        QString text = edit->toPlainText();
        const QTextCursor cursor = edit->textCursor();
        if (cursor.hasSelection())
            text.insert(cursor.selectionEnd(), u']').insert(cursor.selectionStart(), u'[');
        return text;
    }
    return {};
}

} // namespace

class CanvasEditMenuTest : public CanvasWindowFixture
{
protected:
    // A shown, active canvas with two notes, the first selected, and "clip words" on both
    // clipboards; with focus on a field holding "hello [world]", or on the board.
    CanvasDocument *prepare(Focus focus)
    {
        canvas();
        CanvasDocument *document = newCanvas();
        activate(document);
        const CanvasItem first = note();
        document->store().setItems({first, note(200)});
        document->store().setSelectedIDs({first.id});
        QGuiApplication::clipboard()->setText(QStringLiteral("clip words"));
        // The canvas side reads this pasteboard and the fields read the system clipboard, so both
        // need the same words before a paste can be compared.
        m_fake.fakePasteboard.copyFromOtherApplication({{PasteboardType::string, "clip words"}});
        // Cleared so that a board case following a field case doesn't read the field of the
        // earlier window.
        m_field = nullptr;
        if (focus == Focus::LineEdit) {
            auto *line = new QLineEdit(QStringLiteral("hello world"), document->window());
            // Takes a start and a length, so 6 and 5 cover "world"; the text cursor below takes
            // two positions instead, 6 and 11.
            line->setSelection(6, 5);
            m_field = line;
        } else if (focus == Focus::TextEdit) {
            auto *edit = new QTextEdit(document->window());
            edit->setPlainText(QStringLiteral("hello world"));
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(6);
            cursor.setPosition(11, QTextCursor::KeepAnchor);
            // textCursor() hands out a copy, so the selection takes effect only once the cursor is
            // set back.
            edit->setTextCursor(cursor);
            m_field = edit;
        }
        if (m_field) {
            m_field->setGeometry(100, 100, 200, 30);
            m_field->show();
            m_field->setFocus();
        }
        // Lets the pending show and focus events arrive before a test asks which widget has the
        // focus.
        QApplication::processEvents();
        return document;
    }
    // Settles first, so that work a command has queued is finished before the counts are read.
    Effect effect(CanvasDocument *document)
    {
        m_fake.settle();
        const CanvasStore &store = document->store();
        return {bracketed(m_field), QGuiApplication::clipboard()->text(),
            m_fake.fakePasteboard.data(canvasItemsPasteboardType).has_value(), int(store.items().size()),
            int(store.selectedIDs().size())};
    }
    // Emits the signal a real opening would send, which refreshes the entries without putting a
    // popup on screen. The result follows the order of the window's edit actions, and callers
    // index it by Command value, so the two orders must agree.
    static QList<bool> shownStates(CanvasDocument *document)
    {
        Q_EMIT document->window()->titleBar()->editMenu()->aboutToShow();
        QList<bool> states;
        for (QAction *action : document->window()->editMenu()->actions())
            states.append(action->isEnabled());
        return states;
    }
    // Sends the keys where a user's typing would go: to the focused widget, or to the window when
    // nothing has the focus.
    static void press(CanvasDocument *document, QKeyCombination keys)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : document->window();
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
    }

    // Null while the board has the focus. The document's window is the parent and owns the field.
    QWidget *m_field = nullptr;
};

TEST_F(CanvasEditMenuTest, AFocusedTextEditorTakesTheCommandsBeforeTheCanvas)
{
    struct Case
    {
        Focus focus;
        Command command;
        Effect expected;
    };
    // Before any command: "hello [world]", "clip words" on the clipboard, two items, one selected.
    const QList<Case> cases {
        {Focus::Board, Command::Cut, {"", "clip words", false, 2, 1}},
        {Focus::Board, Command::Copy, {"", "clip words", true, 2, 1}},
        {Focus::Board, Command::Paste, {"", "clip words", false, 3, 1}},
        {Focus::Board, Command::Delete, {"", "clip words", false, 1, 0}},
        {Focus::Board, Command::SelectAll, {"", "clip words", false, 2, 2}},
        {Focus::LineEdit, Command::Cut, {"hello ", "world", false, 2, 1}},
        {Focus::LineEdit, Command::Copy, {"hello [world]", "world", false, 2, 1}},
        {Focus::LineEdit, Command::Paste, {"hello clip words", "clip words", false, 2, 1}},
        {Focus::LineEdit, Command::Delete, {"hello ", "clip words", false, 2, 1}},
        {Focus::LineEdit, Command::SelectAll, {"[hello world]", "clip words", false, 2, 1}},
        {Focus::TextEdit, Command::Cut, {"hello ", "world", false, 2, 1}},
        {Focus::TextEdit, Command::Copy, {"hello [world]", "world", false, 2, 1}},
        {Focus::TextEdit, Command::Paste, {"hello clip words", "clip words", false, 2, 1}},
        {Focus::TextEdit, Command::Delete, {"hello ", "clip words", false, 2, 1}},
        {Focus::TextEdit, Command::SelectAll, {"[hello world]", "clip words", false, 2, 1}},
    };
    // Both routes must give the same effects, so the table runs twice, with a new canvas for each
    // of the 30 runs.
    for (const Route route : {Route::Menu, Route::Keys}) {
        for (const Case &c : cases) {
            const std::string name = std::string(nameOf(c.focus)) + " / command "
                + std::to_string(int(c.command)) + (route == Route::Menu ? " / menu" : " / keys");
            CanvasDocument *document = prepare(c.focus);
            CanvasEditMenu &menu = *document->window()->editMenu();
            // Only Cut is off, and only on the board.
            const bool offered = c.focus != Focus::Board || c.command != Command::Cut;
            // Checked before the command runs, because the command can change the answer: after
            // Cut in a field there is no selection left to cut.
            EXPECT_EQ(shownStates(document).at(int(c.command)), offered) << name;
            if (route == Route::Menu)
                menu.perform(c.command);
            else
                press(document, keysOf(c.command));
            EXPECT_EQ(effect(document), c.expected) << name;
            document->close();
        }
    }
}

TEST_F(CanvasEditMenuTest, EntriesFollowTheFieldTheCanvasAndItsBlocks)
{
    CanvasDocument *document = prepare(Focus::LineEdit);
    auto *line = static_cast<QLineEdit *>(m_field);
    using States = QList<bool>;
    // Cut, Copy, Paste, Delete, Select All.
    EXPECT_EQ(shownStates(document), States({true, true, true, true, true}));
    // Without a selection, Cut, Copy and Delete have nothing to act on, while Paste needs none and
    // Select All needs only some text.
    line->deselect();
    EXPECT_EQ(shownStates(document), States({false, false, true, false, true}));
    line->clear();
    EXPECT_EQ(shownStates(document), States({false, false, true, false, false}));
    line->setText(QStringLiteral("secret"));
    line->selectAll();
    // Hidden text must not reach the clipboard, so Cut and Copy go off although it is selected.
    // Delete reveals nothing and stays on.
    line->setEchoMode(QLineEdit::Password);
    EXPECT_EQ(shownStates(document), States({false, false, true, true, true}));
    line->setReadOnly(true);
    EXPECT_EQ(shownStates(document), States({false, false, false, false, true}));
    // A read-only field leaves Ctrl+V to the window, where Paste is off: nothing lands anywhere.
    press(document, Qt::CTRL | Qt::Key_V);
    EXPECT_EQ(effect(document), (Effect {"[secret]", "clip words", false, 2, 1}));

    // The field goes: the entries follow the canvas without the menu being opened.
    delete m_field;
    // effect() reads this pointer again below and must not find the deleted field.
    m_field = nullptr;
    QApplication::processEvents();
    CanvasEditMenu &menu = *document->window()->editMenu();
    // Reads the actions without emitting aboutToShow, as shownStates() would; that refresh could
    // mask an update missed when the store changed.
    const auto states = [&menu] {
        States enabled;
        for (QAction *action : menu.actions())
            enabled.append(action->isEnabled());
        return enabled;
    };
    // The first note is still selected from prepare(), which turns on Copy and Delete. Cut stays
    // off on the board.
    EXPECT_EQ(states(), States({false, true, true, true, true}));
    document->store().setSelectedIDs({});
    EXPECT_EQ(states(), States({false, false, true, false, true}));
    document->store().setItems({});
    EXPECT_EQ(states(), States({false, false, true, false, false}));
    const CanvasItem picture = note();
    document->store().setItems({picture});
    // Cropping turns off the whole menu, even Paste, which stayed on for an empty canvas.
    document->store().setCroppingID(picture.id);
    EXPECT_EQ(states(), States({false, false, false, false, false}));
    // perform() is called directly, past the disabled entries, and must still do nothing: one
    // item, none selected.
    menu.perform(Command::Paste);
    menu.perform(Command::SelectAll);
    EXPECT_EQ(effect(document), (Effect {"", "clip words", false, 1, 0}));
    document->store().setCroppingID(std::nullopt);
    EXPECT_EQ(states(), States({false, false, true, false, true}));
}

// Guards against the key being handled twice, once by the shortcut and once by the board: two
// items must become three, not four.
TEST_F(CanvasEditMenuTest, CtrlVOnTheBoardPastesOnce)
{
    CanvasDocument *document = prepare(Focus::Board);
    QAction *paste = document->window()->editMenu()->action(Command::Paste);
    ASSERT_TRUE(paste->isEnabled());
    EXPECT_EQ(paste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    press(document, Qt::CTRL | Qt::Key_V);
    EXPECT_EQ(effect(document).items, 3);
}

TEST_F(CanvasEditMenuTest, ListsItsEntriesWithTheirKeys)
{
    CanvasDocument *document = prepare(Focus::Board);
    QMenu *menu = document->window()->titleBar()->editMenu();
    Q_EMIT menu->aboutToShow();
    QStringList shown;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            shown << QStringLiteral("---");
            continue;
        }
        shown << action->text();
        // The shown keys are the ones that work.
        EXPECT_EQ(action->text().section(u'\t', 1), keyChordText(action->shortcut()[0]))
            << action->text().toStdString();
    }
    EXPECT_EQ(shown,
        QStringList({"Undo\tCtrl+Z", "Redo\tCtrl+Shift+Z", "---", "Cut\tCtrl+X", "Copy\tCtrl+C",
            "Paste\tCtrl+V", "Delete\tDelete", "Select All\tCtrl+A"}));
    // The shortcuts work while focus mode hides the strip.
    for (QAction *action : document->window()->editMenu()->actions())
        EXPECT_TRUE(document->window()->actions().contains(action)) << action->text().toStdString();

    // Opened for real here so the grab shows the menu as laid out. No expectation reads the saved
    // picture.
    menu->popup(document->window()->mapToGlobal(QPoint(10, 40)));
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots"));
    menu->grab().save(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots/canvas_edit_menu.png"));
    menu->hide();
}
