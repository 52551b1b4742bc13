/*
 * Checks how the undo manager groups, names, replays and drops steps. A small counter registers
 * the opposite of each change, and the fake platform's main queue stands for the event loop:
 * changes made before endPass() fall into one step. Since undoing calls the same setter again, one
 * piece of code yields both undo and redo.
 */
#include "platform/fake/fake_platform.h"
#include "platform/undo_manager.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A value that records its own undo: each change registers the way back.
class Counter : public QObject
{
public:
    explicit Counter(UndoManager &undo)
        : m_undo(undo)
    {
    }

    void set(int value, const QString &name)
    {
        // The old value is captured before the change. When the action runs during an undo, this
        // method registers again, now with the value being left, and that becomes the redo.
        const int old = m_value;
        m_undo.registerUndo(this, [this, old, name] { set(old, name); });
        m_undo.setActionName(name);
        m_value = value;
    }
    int value() const { return m_value; }

private:
    // Held by reference, so the manager must be created before the counter and outlive it.
    UndoManager &m_undo;
    int m_value = 0;
};

// Runs the queued work that closes the group opened by the first change of the pass.
void endPass(FakePlatform &fake)
{
    fake.fakeMainQueue.runPending();
}

} // namespace

TEST(UndoManager, OneStepPerEventLoopPassAndRedoTakesTheSameName)
{
    FakePlatform fake;
    UndoManager undo;
    QSignalSpy closed(&undo, &UndoManager::didCloseUndoGroup);
    Counter counter(undo);

    counter.set(1, QStringLiteral("Move"));
    counter.set(2, QStringLiteral("Move"));
    EXPECT_EQ(undo.groupingLevel(), 1);
    endPass(fake);
    EXPECT_EQ(undo.groupingLevel(), 0);
    counter.set(3, QStringLiteral("Resize"));
    endPass(fake);
    EXPECT_EQ(closed.count(), 2);
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Resize"));
    EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo"));

    undo.undo();
    EXPECT_EQ(counter.value(), 2);
    undo.undo();
    // Both moves form one step and are undone newest first, from 2 to 1 to 0, so the value never
    // rests at 1.
    EXPECT_EQ(counter.value(), 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo Move"));

    undo.redo();
    EXPECT_EQ(counter.value(), 2);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move"));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Resize"));
    undo.redo();
    EXPECT_EQ(counter.value(), 3);
    EXPECT_FALSE(undo.canRedo());
    // Replayed steps are not new edits.
    EXPECT_EQ(closed.count(), 2);
}

TEST(UndoManager, UndoClosesTheOpenPassGroupFirst)
{
    FakePlatform fake;
    UndoManager undo;
    Counter counter(undo);
    counter.set(1, QStringLiteral("A"));
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("A"));
    // No endPass() before this call: the group is still open, and undo() has to close it to have a
    // complete step to take back.
    undo.undo();
    EXPECT_EQ(counter.value(), 0);
    EXPECT_TRUE(undo.canRedo());
    // The pass ending later finds nothing left to close.
    endPass(fake);
    EXPECT_TRUE(undo.canRedo());
}

TEST(UndoManager, NewEditClearsRedoAndLevelsDropTheOldestSteps)
{
    FakePlatform fake;
    UndoManager undo;
    undo.setLevelsOfUndo(2);
    Counter counter(undo);
    // Four steps with room for two: those to 1 and 2 are dropped, so two undos lead from 4 to 3 to
    // 2 and no further.
    for (int i = 1; i <= 4; ++i) {
        counter.set(i, QString::number(i));
        endPass(fake);
    }
    undo.undo();
    undo.undo();
    EXPECT_EQ(counter.value(), 2);
    EXPECT_FALSE(undo.canUndo());

    undo.redo();
    // The redo before it brought the value to 3 and left the step to 4 waiting. This edit discards
    // that step, and undoing it returns to 3.
    counter.set(9, QStringLiteral("9"));
    endPass(fake);
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(counter.value(), 3);
}

TEST(UndoManager, ExplicitGroupsAndNotices)
{
    FakePlatform fake;
    UndoManager undo;
    QSignalSpy closed(&undo, &UndoManager::didCloseUndoGroup);
    QSignalSpy undone(&undo, &UndoManager::didUndoChange);
    QSignalSpy redone(&undo, &UndoManager::didRedoChange);
    Counter counter(undo);

    counter.set(1, QStringLiteral("First"));
    // A caller may cut the pass's group in two, as canvas checkpoints do after a pause.
    undo.endUndoGrouping();
    // The first change now has its own closed group, and the second goes into this one, which the
    // end of the pass closes. One pass thus gives two steps, and one undo returns to 1 instead of
    // 0.
    undo.beginUndoGrouping();
    counter.set(2, QStringLiteral("Second"));
    endPass(fake);
    EXPECT_EQ(closed.count(), 2);

    undo.undo();
    EXPECT_EQ(counter.value(), 1);
    undo.redo();
    EXPECT_EQ(counter.value(), 2);
    EXPECT_EQ(undone.count(), 1);
    EXPECT_EQ(redone.count(), 1);

    // An empty group records nothing.
    undo.beginUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_EQ(closed.count(), 2);
}

TEST(UndoManager, ActionsOfAGoneTargetAreSkipped)
{
    FakePlatform fake;
    UndoManager undo;
    auto counter = std::make_unique<Counter>(undo);
    counter->set(1, QStringLiteral("A"));
    endPass(fake);
    counter.reset();
    undo.undo(); // must not touch the destroyed counter
    EXPECT_FALSE(undo.canUndo());
    // The skipped action registered no way back, so there is nothing to redo either.
    EXPECT_FALSE(undo.canRedo());
}
