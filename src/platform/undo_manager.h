#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// Undo and redo stacks of one document. Actions registered during one pass of the event
// loop form one step unless the caller opens and closes groups itself. Registering while
// undoing records the redo step; registering while redoing records the undo step again.
class UndoManager : public QObject
{
    Q_OBJECT
public:
    explicit UndoManager(QObject *parent = nullptr);
    ~UndoManager() override;

    // Steps kept on each stack; 0 keeps every step.
    int levelsOfUndo() const { return m_levels; }
    void setLevelsOfUndo(int levels);

    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool on) { m_groupsByEvent = on; }
    // Groups open now, the one opened for the event loop pass included.
    int groupingLevel() const { return int(m_open.size()); }
    void beginUndoGrouping();
    void endUndoGrouping();

    // The handler runs on undo (or redo) unless the target is gone by then.
    void registerUndo(QObject *target, std::function<void()> handler);
    // Names the step being recorded: the open group, or the step being built by undo or redo.
    void setActionName(const QString &name);

    bool canUndo() const;
    bool canRedo() const;
    QString undoActionName() const;
    QString redoActionName() const;
    // "Undo Move", or "Undo" when the step has no name.
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    bool isUndoing() const { return m_replay == Replay::Undoing; }
    bool isRedoing() const { return m_replay == Replay::Redoing; }
    void undo();
    void redo();

    void removeAllActions();
    void removeAllActions(const QObject *target);

Q_SIGNALS:
    // A step was recorded on the undo stack by the normal course of editing.
    void didCloseUndoGroup();
    void didUndoChange();
    void didRedoChange();
    // Any of can-undo, can-redo and the action names may have changed.
    void changed();

private:
    struct Action
    {
        QPointer<QObject> target;
        std::function<void()> handler;
    };
    struct Group
    {
        QList<Action> actions;
        QString name;
    };
    enum class Replay { None, Undoing, Redoing };

    void closeGroupAtEndOfPass();
    void trim(QList<Group> &stack) const;
    void replay(QList<Group> &from, QList<Group> &to, Replay mode);
    static QString menuTitle(const QString &verb, const QString &name);

    QList<Group> m_undoStack;
    QList<Group> m_redoStack;
    QList<Group> m_open;
    Group m_building; // the opposite step while undoing or redoing
    Replay m_replay = Replay::None;
    int m_levels = 0;
    bool m_groupsByEvent = true;
    bool m_passEndScheduled = false;
};
