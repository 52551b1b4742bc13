/*
 * Serves text editing and canvas items with one set of actions, choosing between them when an
 * action is checked or fired, not when it is built. Both enabled() and perform() first look for a
 * focused editor in the window and map the command to a document action only when there is none.
 * Signals from the store, the viewport and the application's focus lead to validate(), which
 * recomputes the state of every entry.
 */
#include "canvas/document/canvas_edit_menu.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_document.h"
#include "canvas/model/canvas_store.h"
#include "ui/key_sequence_text.h"

#include <QAction>
#include <QApplication>
#include <QWidget>
#include <optional>

namespace {

using Command = TextEditCommands::Command;

struct Entry
{
    Command command;
    const char *name;
    QKeyCombination keys;
};

// In the order of Command, which indexes the actions.
const Entry entries[] = {
    {Command::Cut, "Cut", Qt::CTRL | Qt::Key_X},
    {Command::Copy, "Copy", Qt::CTRL | Qt::Key_C},
    {Command::Paste, "Paste", Qt::CTRL | Qt::Key_V},
    {Command::Delete, "Delete", QKeyCombination(Qt::Key_Delete)},
    {Command::SelectAll, "Select All", Qt::CTRL | Qt::Key_A},
};

// What the command does to canvas items; Cut has no such form.
std::optional<PasteRules::EditAction> documentAction(Command command)
{
    switch (command) {
    case Command::Cut:
        return std::nullopt;
    case Command::Copy:
        return PasteRules::EditAction::Copy;
    case Command::Paste:
        return PasteRules::EditAction::Paste;
    case Command::Delete:
        return PasteRules::EditAction::Delete;
    case Command::SelectAll:
        return PasteRules::EditAction::SelectAll;
    }
    return std::nullopt;
}

} // namespace

// The window is the QObject parent, so it deletes this menu and, through it, the actions; that is
// why the window can be a plain reference. The document has no such tie and is held by a QPointer.
CanvasEditMenu::CanvasEditMenu(CanvasDocument &document, QWidget &window)
    : QObject(&window)
    , m_document(&document)
    , m_window(window)
{
    for (const Entry &entry : entries) {
        auto *action = new QAction(menuEntryText(QString::fromLatin1(entry.name), entry.keys), this);
        action->setShortcut(entry.keys);
        connect(action, &QAction::triggered, this, [this, command = entry.command] { perform(command); });
        m_actions.append(action);
    }
    connect(&document.store(), &CanvasStore::stateChanged, this, &CanvasEditMenu::validate);
    if (CanvasViewport *viewport = document.viewport())
        connect(viewport, &CanvasViewport::changed, this, &CanvasEditMenu::validate);
    connect(qApp, &QApplication::focusChanged, this, &CanvasEditMenu::validate);
    // No signal has arrived yet, so the first enabled states are set here.
    validate();
}

QAction *CanvasEditMenu::action(Command command) const
{
    // The enum value is used as a list index, which works only while the constructor appends in
    // the order of the entries table and that table follows the enum without gaps. A row out of
    // place would return another command's action.
    return m_actions.at(int(command));
}

// A focused editor's answer is final: if it refuses a command, the canvas selection is not
// consulted. Without an editor, a destroyed document or a command with no canvas form gives false.
bool CanvasEditMenu::enabled(Command command) const
{
    if (const QWidget *editor = TextEditCommands::focusedEditor(m_window))
        return TextEditCommands::enabled(*editor, command);
    const std::optional<PasteRules::EditAction> action = documentAction(command);
    return m_document && action && m_document->validateEditAction(*action);
}

void CanvasEditMenu::perform(Command command)
{
    if (QWidget *editor = TextEditCommands::focusedEditor(m_window)) {
        TextEditCommands::perform(*editor, command);
        return;
    }
    const std::optional<PasteRules::EditAction> action = documentAction(command);
    // The document is asked again instead of relying on the action's enabled state, because this
    // method can also be called directly.
    if (m_document && action && m_document->validateEditAction(*action))
        m_document->performEditAction(*action);
}

void CanvasEditMenu::validate()
{
    for (const Entry &entry : entries)
        action(entry.command)->setEnabled(enabled(entry.command));
}
