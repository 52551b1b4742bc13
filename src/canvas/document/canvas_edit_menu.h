#pragma once

#include "ui/text_edit_commands.h"

#include <QList>
#include <QObject>
#include <QPointer>

class CanvasDocument;
class QAction;
class QWidget;

// Cut, Copy, Paste, Delete and Select All of a canvas window's Edit menu. A focused text editor
// of the window takes them first and acts on its text; otherwise they act on the canvas items
// as the document allows, and Cut, which only text has, is off. The entries follow every
// change of the canvas, its view and the focus, so their shortcuts do what the menu shows.
class CanvasEditMenu : public QObject
{
public:
    using Command = TextEditCommands::Command;

    CanvasEditMenu(CanvasDocument &document, QWidget &window);

    // In menu order.
    QList<QAction *> actions() const { return m_actions; }
    QAction *action(Command command) const;
    bool enabled(Command command) const;
    // Does nothing where enabled() is false.
    void perform(Command command);
    void validate();

private:
    QPointer<CanvasDocument> m_document;
    QWidget &m_window;
    QList<QAction *> m_actions;
};
