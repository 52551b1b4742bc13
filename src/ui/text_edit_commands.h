#pragma once

class QWidget;

// The Edit menu's commands on a line or text editor, offered as the editor's own context menu
// offers them. The focused editor of a window takes these before the window's content does.
namespace TextEditCommands {

enum class Command { Cut, Copy, Paste, Delete, SelectAll };

// The window's focused line or text editor, when one is shown.
QWidget *focusedEditor(const QWidget &window);
// Whether the editor offers the command now; the clipboard's contents are not examined.
bool enabled(const QWidget &editor, Command command);
// Does nothing where enabled() is false.
void perform(QWidget &editor, Command command);

} // namespace TextEditCommands
