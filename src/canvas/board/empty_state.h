#pragma once

#include <QPointer>
#include <QWidget>

class CanvasStore;
class CanvasViewport;
class QAbstractButton;
class QLabel;

// "Take a screenshot and press Alt+Shift+V, or press Ctrl+V here."
QString emptyStateMessage(const QString &canvasShortcut);

// The message of a canvas without items, centred on the board above the empty-board catcher.
// It shows itself while the store has no items and reads the canvas shortcut each time it does.
class EmptyState : public QWidget
{
    Q_OBJECT
public:
    EmptyState(CanvasStore *store, CanvasViewport *viewport, QWidget *board);

    QString message() const;
    QAbstractButton *exploreButton() const { return m_explore; }
    // Shows or hides the message as the store's items say, and centres it.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void openTemplates();
    void applySecondaryStyle();

    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
    QLabel *m_symbol = nullptr;
    QLabel *m_message = nullptr;
    QAbstractButton *m_explore = nullptr;
};
