#pragma once

#include "canvas/items/edit_controller.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTextEdit>
#include <QUuid>

class BoardWidget;
struct CanvasItem;

// The real text widgets laid over the board while the store edits an item in place: one editor
// for the edited item, made when editing begins and dropped when it ends. The text itself and its
// commit belong to the edit controller; the editors only show it and report the user's changes.
class ItemEditors : public QObject
{
    Q_OBJECT
public:
    explicit ItemEditors(BoardWidget *board);

    EditController &controller() { return m_controller; }
    // The widget over the edited item; none while nothing is edited.
    QWidget *editor() const { return m_editor; }
    QTextEdit *textEditor() const { return m_text; }
    QLineEdit *titleEditor() const { return m_title; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void editingChanged();
    // A text box's editor, or a text card's when `textBox` is false.
    void openTextBox(const QUuid &id, bool textBox);
    void openFrameTitle(const QUuid &id);
    // A note's title field and body editor on one holder that takes clicks only where they are.
    void openNote(const QUuid &id);
    void restyleNote(const CanvasItem &item, const QRectF &shown, double zoom);
    // Fonts, insets and colours for the current zoom and the editor's geometry.
    void restyle();

    BoardWidget *m_board;
    EditController m_controller;
    QPointer<QWidget> m_editor;
    QPointer<QTextEdit> m_text;
    QPointer<QLineEdit> m_title;
    QUuid m_id;
};
