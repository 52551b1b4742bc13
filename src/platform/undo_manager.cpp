/*
 * Records edits as groups of undo handlers and replays a group from one stack while its opposite
 * is built for the other. registerUndo adds to the innermost open group, or to m_building during a
 * replay; closing the outermost group makes it a step on the undo stack. When grouping by event,
 * the first registration opens a group itself and queues a main queue block to close it. The last
 * group of each stack is the next one to replay.
 */
#include "platform/undo_manager.h"

#include "platform/main_queue.h"
#include "platform/platform.h"

#include <algorithm>

UndoManager::UndoManager(QObject *parent)
    : QObject(parent)
{
}

UndoManager::~UndoManager() = default;

void UndoManager::setLevelsOfUndo(int levels)
{
    // A negative count becomes 0, which means no limit.
    m_levels = std::max(0, levels);
    trim(m_undoStack);
    trim(m_redoStack);
    Q_EMIT changed();
}

void UndoManager::beginUndoGrouping()
{
    m_open.append(Group {});
}

void UndoManager::endUndoGrouping()
{
    if (m_open.isEmpty())
        return;
    Group group = m_open.takeLast();
    if (!m_open.isEmpty()) {
        // A nested group runs as part of the one around it.
        Group &outer = m_open.last();
        outer.actions.append(group.actions);
        // The inner name replaces the outer one, so the last named nested group to close decides
        // until a later call renames the step.
        if (!group.name.isEmpty())
            outer.name = group.name;
        return;
    }
    // A group without actions leaves no step, even when it was named.
    if (group.actions.isEmpty())
        return;
    m_undoStack.append(std::move(group));
    trim(m_undoStack);
    Q_EMIT didCloseUndoGroup();
    Q_EMIT changed();
}

// Closes a lone open group. With deeper nesting it leaves the groups to their own end calls.
void UndoManager::closeGroupAtEndOfPass()
{
    m_passEndScheduled = false;
    if (m_open.size() == 1)
        endUndoGrouping();
}

void UndoManager::registerUndo(QObject *target, std::function<void()> handler)
{
    Action action {target, std::move(handler)};
    if (m_replay != Replay::None) {
        m_building.actions.append(std::move(action));
        return;
    }
    // A new edit departs from the state the redo steps were recorded against, so they can no
    // longer apply.
    m_redoStack.clear();
    if (m_open.isEmpty() && !m_groupsByEvent) {
        // Outside any group, a registration is a step of its own.
        m_undoStack.append(Group {{std::move(action)}, QString()});
        trim(m_undoStack);
        Q_EMIT didCloseUndoGroup();
        Q_EMIT changed();
        return;
    }
    if (m_open.isEmpty()) {
        beginUndoGrouping();
        // The flag outlives the group: if undo closes it early and another opens in the same pass,
        // the block already queued serves that one too.
        if (!m_passEndScheduled) {
            m_passEndScheduled = true;
            // The block may run after the manager is destroyed, so it holds a guarded pointer.
            QPointer<UndoManager> self(this);
            platform().mainQueue->async([self] {
                if (self)
                    self->closeGroupAtEndOfPass();
            });
        }
    }
    m_open.last().actions.append(std::move(action));
    Q_EMIT changed();
}

// With no replay and no open group, the name goes to the newest finished step.
void UndoManager::setActionName(const QString &name)
{
    if (m_replay != Replay::None)
        m_building.name = name;
    else if (!m_open.isEmpty())
        m_open.last().name = name;
    else if (!m_undoStack.isEmpty())
        m_undoStack.last().name = name;
    Q_EMIT changed();
}

bool UndoManager::canUndo() const
{
    return !m_undoStack.isEmpty()
        || std::any_of(m_open.begin(), m_open.end(), [](const Group &g) { return !g.actions.isEmpty(); });
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.isEmpty();
}

QString UndoManager::undoActionName() const
{
    // An open group with actions is newer than any finished step, so its name comes first.
    if (m_open.size() == 1 && !m_open.first().actions.isEmpty())
        return m_open.first().name;
    return m_undoStack.isEmpty() ? QString() : m_undoStack.last().name;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.isEmpty() ? QString() : m_redoStack.last().name;
}

QString UndoManager::menuTitle(const QString &verb, const QString &name)
{
    return name.isEmpty() ? verb : verb + QLatin1Char(' ') + name;
}

QString UndoManager::undoMenuItemTitle() const
{
    return menuTitle(QStringLiteral("Undo"), undoActionName());
}

QString UndoManager::redoMenuItemTitle() const
{
    return menuTitle(QStringLiteral("Redo"), redoActionName());
}

// Takes the last group off one stack, runs its handlers and puts what they register on the other.
// The source stack must not be empty.
void UndoManager::replay(QList<Group> &from, QList<Group> &to, Replay mode)
{
    Group group = from.takeLast();
    m_replay = mode;
    // The opposite step starts with the same name, so redo reads like undo unless a handler sets
    // another.
    m_building = Group {{}, group.name};
    // Runs backwards, as later changes build on earlier ones. Actions A, B, C undo as C, B, A;
    // their opposites are registered in that order, so redo runs them as A, B, C.
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it) {
        if (it->target)
            it->handler();
    }
    m_replay = Replay::None;
    // If no handler registered anything, for instance because all targets are gone, the other
    // stack gains no step.
    if (!m_building.actions.isEmpty()) {
        to.append(std::move(m_building));
        trim(to);
    }
    m_building = Group {};
}

void UndoManager::undo()
{
    // The step of the current pass is complete once the user asks to undo it.
    if (m_groupsByEvent && m_open.size() == 1)
        endUndoGrouping();
    // Refuses while a group is still open and when a handler calls back into undo during a replay.
    if (!m_open.isEmpty() || m_replay != Replay::None || m_undoStack.isEmpty())
        return;
    replay(m_undoStack, m_redoStack, Replay::Undoing);
    Q_EMIT didUndoChange();
    Q_EMIT changed();
}

void UndoManager::redo()
{
    if (!m_open.isEmpty() || m_replay != Replay::None || m_redoStack.isEmpty())
        return;
    replay(m_redoStack, m_undoStack, Replay::Redoing);
    Q_EMIT didRedoChange();
    Q_EMIT changed();
}

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    m_open.clear();
    Q_EMIT changed();
}

void UndoManager::removeAllActions(const QObject *target)
{
    const auto strip = [target](QList<Group> &groups) {
        for (Group &group : groups)
            group.actions.removeIf([target](const Action &a) { return a.target == target; });
        // An emptied group would otherwise remain as a step that does nothing when undone.
        groups.removeIf([](const Group &g) { return g.actions.isEmpty(); });
    };
    strip(m_undoStack);
    strip(m_redoStack);
    // Open groups stay even when emptied, because their end calls are still to come.
    for (Group &group : m_open)
        group.actions.removeIf([target](const Action &a) { return a.target == target; });
    Q_EMIT changed();
}

void UndoManager::trim(QList<Group> &stack) const
{
    // Drops the oldest steps from the front: with 3 levels and 5 steps, the first 2 go.
    if (m_levels > 0 && stack.size() > m_levels)
        stack.remove(0, stack.size() - m_levels);
}
