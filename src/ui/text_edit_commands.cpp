/*
 * Reduces a line or text editor to a few facts, decides from them whether a command is available,
 * and runs it through the editor's own operations. perform() asks enabled() again, so a caller
 * acting on an outdated answer changes nothing. A widget of another kind yields no state, which
 * rules it out as a focused editor and disables the commands on it.
 */
#include "ui/text_edit_commands.h"

#include <QLineEdit>
#include <QTextEdit>
#include <optional>

namespace TextEditCommands {

namespace {

struct EditorState
{
    bool readOnly = false;
    bool hasSelection = false;
    // A password field never gives its text away.
    bool revealsText = true;
    bool empty = true;
};

std::optional<EditorState> stateOf(const QWidget &editor)
{
    // Any echo mode but Normal counts as hiding the text, even one that shows it while it is being
    // edited.
    if (const auto *line = qobject_cast<const QLineEdit *>(&editor))
        return EditorState {line->isReadOnly(), line->hasSelectedText(),
            line->echoMode() == QLineEdit::Normal, line->text().isEmpty()};
    if (const auto *text = qobject_cast<const QTextEdit *>(&editor))
        return EditorState {
            text->isReadOnly(), text->textCursor().hasSelection(), true, text->document()->isEmpty()};
    return std::nullopt;
}

} // namespace

QWidget *focusedEditor(const QWidget &window)
{
    // focusWidget() remembers the child last given focus even when it is not on screen, hence the
    // visibility check.
    QWidget *focus = window.focusWidget();
    return focus && focus->isVisible() && stateOf(*focus) ? focus : nullptr;
}

bool enabled(const QWidget &editor, Command command)
{
    const std::optional<EditorState> state = stateOf(editor);
    if (!state)
        return false;
    switch (command) {
    case Command::Cut:
        return state->hasSelection && state->revealsText && !state->readOnly;
    case Command::Copy:
        return state->hasSelection && state->revealsText;
    case Command::Paste:
        return !state->readOnly;
    case Command::Delete:
        // Removing text gives nothing away, so a password field allows this while it refuses Cut.
        return state->hasSelection && !state->readOnly;
    case Command::SelectAll:
        return !state->empty;
    }
    return false;
}

void perform(QWidget &editor, Command command)
{
    if (!enabled(editor, command))
        return;
    if (auto *line = qobject_cast<QLineEdit *>(&editor)) {
        switch (command) {
        case Command::Cut:
            return line->cut();
        case Command::Copy:
            return line->copy();
        case Command::Paste:
            return line->paste();
        case Command::Delete:
            // enabled() has required a selection, so this removes the selection and not the
            // character after the cursor.
            return line->del();
        case Command::SelectAll:
            return line->selectAll();
        }
    }
    if (auto *text = qobject_cast<QTextEdit *>(&editor)) {
        switch (command) {
        case Command::Cut:
            return text->cut();
        case Command::Copy:
            return text->copy();
        case Command::Paste:
            return text->paste();
        case Command::Delete:
            // textCursor() returns a copy, but an edit made through it still reaches the editor's
            // document.
            return text->textCursor().removeSelectedText();
        case Command::SelectAll:
            return text->selectAll();
        }
    }
}

} // namespace TextEditCommands
