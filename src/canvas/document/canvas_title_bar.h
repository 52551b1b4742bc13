#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

class CanvasToolbar;
class QAbstractButton;
class QFontMetrics;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;
class UndoManager;

// Where the title goes in a strip `stripWidth` wide whose free room runs from `left` to `right`
// (the menus' and the controls' edges): centred on the strip when it fits there, else as near
// the centre as the room allows, never wider than the room. Empty when there is no room.
QRect titlePlace(int stripWidth, int left, int right, int textWidth, int height);
// The title shortened to `width`: the name gives up its end to "…" and the edited mark after it
// stays whole. Empty when not even the name's first letter fits beside the mark.
QString elidedTitle(const QString &name, const QString &mark, const QFontMetrics &metrics, int width);
// Whether the menus fold into their overflow button: beside them the title would get less
// room than it needs, up to `wanted`.
bool foldsMenus(int roomBesideMenus, int titleWidth, int wanted);

// The title strip of a canvas window, laid over the board's top edge: the menus, the title,
// the toolbar controls and the window buttons. Dragging it moves the window; a double click
// maximises it.
class CanvasTitleBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int stripHeight = 44;

    // The Edit menu holds Undo and Redo, then editActions.
    CanvasTitleBar(CanvasToolbar &toolbar, UndoManager *undoManager, const QList<QAction *> &fileActions,
        const QList<QAction *> &editActions, const QList<QAction *> &helpActions, QWidget *parent);
    ~CanvasTitleBar() override;

    static constexpr int titleRoomWanted = 160; // what the menus fold for at most
    // The document's name, with " — Edited" after it while it has unsaved changes.
    void setTitle(const QString &name, bool edited);
    QString title() const;
    bool menusFolded() const { return m_menusFolded; }
    // The fill behind the strip while items pass beneath it, with a hairline under it; none: clear.
    void setBacking(const std::optional<QColor> &fill);
    std::optional<QColor> backing() const { return m_backing; }
    QMenuBar *menuBar() const { return m_menuBar; }
    QMenu *editMenu() const { return m_editMenu; }
    QMenu *moreMenu() const { return m_moreMenu; }
    // The toolbar controls by name ("theme", "focus", "pin", "more"), for tests.
    QAbstractButton *button(const QString &name) const;
    // Every action of the menus, so the window can keep their shortcuts while the strip is hidden.
    QList<QAction *> menuActions() const;

Q_SIGNALS:
    void minimizeRequested();
    void maximizeRequested();
    void closeRequested();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateItems();
    void updateUndoTitles();
    // The title in the room between the menus and the controls, elided to fit it.
    void placeTitle();
    // The menu bar showing only its overflow button.
    int foldedMenusWidth() const;

    QPointer<CanvasToolbar> m_toolbar;
    QPointer<UndoManager> m_undoManager;
    QMenuBar *m_menuBar = nullptr;
    // The menu bar's own button for the menus that do not fit.
    QToolButton *m_overflow = nullptr;
    QLabel *m_title = nullptr;
    QString m_name;
    bool m_edited = false;
    bool m_menusFolded = false;
    QMenu *m_editMenu = nullptr;
    QMenu *m_moreMenu = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QList<QAction *> m_menuActions;
    QHash<QString, QAbstractButton *> m_buttons;
    std::optional<QColor> m_backing;
    // Where the left button went down on the strip, until the drag becomes a window move.
    std::optional<QPointF> m_pressAt;
};
