/*
 * Checks how store commands turn into undo steps: which changes share a step, what the step is
 * called, and what undo does to the selection, editing modes and saved board. Two notes are opened
 * with the first one selected, and each test runs commands, closes passes with endPass and moves
 * the fake clock to control grouping. Commands that skip undo must still reach the document, so
 * onChange and the saved files are checked next to the undo manager.
 */
#include "canvas_store_support.h"

#include <QColor>

using namespace CanvasTest;

// Note a starts at x = 0 and is selected, so moveSelection acts on it and its x tells how many
// moves are in force.
class CanvasStoreUndoTest : public StoreTest
{
protected:
    CanvasItem a = note(0, 0);
    CanvasItem b = note(200, 0);

    void SetUp() override
    {
        openWith({a, b});
        store->select(a.id);
    }
    double xOfA() const { return store->items()[store->indexOf(a.id)].x; }
};

TEST_F(CanvasStoreUndoTest, CheckpointsGroupWithinAPassOnlyWhenCloseTogether)
{
    struct Case
    {
        const char *name;
        double gap;
        bool newPass;
        double xAfterOneUndo;
    };
    // Both moves add 1. If they share a step, one undo returns x to 0; if not, it returns to 1.
    // Sharing needs a gap of at most 0.25 s and the same pass.
    const Case cases[] = {
        {"0.1 s apart in one pass", 0.1, false, 0},
        {"0.25 s apart in one pass", 0.25, false, 0},
        {"0.3 s apart in one pass", 0.3, false, 1},
        {"0.1 s apart in two passes", 0.1, true, 1},
    };
    for (const Case &c : cases) {
        // Reopening puts a back at 0 and selects it again, since the previous case may have left
        // it at 1.
        SetUp();
        fake.advance(1);
        store->moveSelection(1, 0);
        // Only the clock moves here, so that the pass ends only in the case that asks for it.
        fake.fakeClock.advanceBy(c.gap);
        if (c.newPass)
            endPass();
        store->moveSelection(1, 0);
        endPass();
        undo.undo();
        EXPECT_EQ(xOfA(), c.xAfterOneUndo) << c.name;
        undo.removeAllActions();
    }
}

TEST_F(CanvasStoreUndoTest, UndoAndRedoOfDeleteItemsKeepTheNameAndTrimTheSelection)
{
    const CanvasItem link = arrow(a, b);
    store->setItems({a, b, link});
    store->setSelectedIDs({a.id, b.id});
    store->deleteSelection();
    endPass();
    // The arrow was not selected, but it goes together with the items it connects. Undo must bring
    // all three back in their old order.
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Delete Items"));

    // The selection may hold ids of items that are not there. Undo keeps a, which has just
    // returned, and drops the unknown one.
    store->setSelectedIDs({a.id, QUuid::createUuid()});
    undo.undo();
    EXPECT_EQ(store->items(), QList<CanvasItem>({a, b, link}));
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid> {a.id});
    EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo Delete Items"));

    undo.redo();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Delete Items"));
}

TEST_F(CanvasStoreUndoTest, UndoEndsEditingOfVanishedItemsAndAlwaysEndsNoteDrawing)
{
    QSet<QUuid> reported;
    store->onItemsGone = [&reported](const QSet<QUuid> &ids) { reported += ids; };
    store->duplicateSelection();
    endPass();
    // Duplicating selects the copy, which is how its id is found.
    const QUuid copy = *store->selectedID();
    store->setEditingID(copy);
    store->setCroppingID(copy);
    store->setDrawingNoteID(b.id);
    store->erasing = true;

    undo.undo();
    // Editing and cropping end because undo removed the copy they refer to. Drawing ends for
    // another reason: undo stops it even when its note remains.
    EXPECT_FALSE(store->editingID());
    EXPECT_FALSE(store->croppingID());
    EXPECT_FALSE(store->drawingNoteID()); // b still exists
    EXPECT_FALSE(store->erasing);
    EXPECT_EQ(reported, QSet<QUuid> {copy});
}

TEST_F(CanvasStoreUndoTest, TextColourChangesFormQuietRuns)
{
    struct Change
    {
        double after;
        bool otherItem;
        bool moveFirst;
    };
    // Five changes 0.5 s apart, a 2 s pause, one more; then a Move splitting two changes;
    // then another item's colour.
    const Change changes[] = {{0, false, false}, {0.5, false, false}, {0.5, false, false},
        {0.5, false, false}, {0.5, false, false}, {2, false, false}, {0.5, false, true}, {0.5, true, false}};
    for (const Change &change : changes) {
        fake.advance(change.after);
        if (change.moveFirst) {
            store->moveSelection(1, 0);
            endPass();
        }
        store->setTextColor(QColor(255, 16, 0), change.otherItem ? b.id : a.id);
        endPass();
    }
    EXPECT_EQ(store->items()[store->indexOf(a.id)].textColor, QStringLiteral("#FF1000"));
    // Components are truncated: a grey of 0.5 is 127.5, stored as 7F.
    store->setTextColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f), b.id);
    EXPECT_EQ(store->items()[store->indexOf(b.id)].textColor, QStringLiteral("#7F7F7F"));
    endPass();
    QStringList names;
    while (undo.canUndo()) {
        // Undo walks from newest to oldest; prepending puts the names in the order they were made.
        names.prepend(undo.undoActionName());
        undo.undo();
    }
    const QStringList expected {QStringLiteral("Text Colour"), QStringLiteral("Text Colour"),
        QStringLiteral("Move"), QStringLiteral("Text Colour"), QStringLiteral("Text Colour")};
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(store->items()[0].textColor);
}

TEST_F(CanvasStoreUndoTest, LightAndDarkHaveTheirOwnStepAndWriteTheBoard)
{
    int themeCalls = 0;
    int edits = 0;
    store->onThemeChange = [&themeCalls] { ++themeCalls; };
    store->onChange = [&edits] { ++edits; };
    const int changes = store->changeCount();

    store->setLight(true);
    endPass();
    EXPECT_EQ(savedBoard().value(QStringLiteral("light")), true);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Light Canvas"));
    EXPECT_EQ(themeCalls, 1);
    EXPECT_EQ(edits, 1);
    // The theme belongs to the board and not to the items, so the item change count stays put.
    EXPECT_EQ(store->changeCount(), changes);

    undo.undo();
    // The board had no setting at first, and undo restores that absence instead of writing false.
    EXPECT_FALSE(savedBoard().contains(QStringLiteral("light")));
    EXPECT_FALSE(store->meta.light.has_value());
    // The redo name comes from the theme that undo just switched to, not from the step that was
    // undone.
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Dark Canvas"));

    undo.redo();
    EXPECT_EQ(store->meta.light, true);
    undo.removeAllActions();
    store->setLight(true);
    EXPECT_FALSE(undo.canUndo());
    // Set, undo and redo make three calls; setting the value it already has adds neither a call
    // nor a step.
    EXPECT_EQ(themeCalls, 3);
}

TEST_F(CanvasStoreUndoTest, WithoutAnUndoManagerCommandsStillEditAndSave)
{
    store->setUndoManager(nullptr);
    store->moveSelection(5, 0);
    store->setLight(true);
    fake.advance(1);
    // Saving is delayed, so time has to pass and pending work has to finish before the file is
    // read.
    fake.settle();
    EXPECT_EQ(savedCanvas()[0].toObject().value(QStringLiteral("x")), 5);
    EXPECT_EQ(store->meta.light, true);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(CanvasStoreUndoTest, ChangesWithoutAnUndoStepStillMarkTheDocumentEdited)
{
    int edits = 0;
    store->onChange = [&edits] { ++edits; };
    store->bringToFront(a.id, false);
    EXPECT_EQ(store->items().last().id, a.id);
    EXPECT_EQ(edits, 1);
    EXPECT_FALSE(undo.canUndo());

    // An undoable reorder is counted by the undo manager instead.
    store->bringToFront(b.id, true);
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(undo.canUndo());
}

TEST_F(CanvasStoreUndoTest, CommittingEditsGoesThroughSetTextAndSetTitle)
{
    store->setEditingID(a.id);
    store->draftText.insert(a.id, QStringLiteral("typed"));
    store->draftTitle.insert(a.id, QStringLiteral("Title"));
    // Saving commits the open drafts first, so what was typed reaches the file without leaving the
    // editor.
    ASSERT_TRUE(store->saveItems());
    EXPECT_EQ(savedCanvas()[0].toObject().value(QStringLiteral("text")), QStringLiteral("typed"));
    // Text is set before the title, so the title names the step. Both happen in one pass, and one
    // undo takes back both.
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Rename Note"));
    endPass();
    undo.undo();
    EXPECT_EQ(store->items()[0].text, QStringLiteral("note"));
    EXPECT_FALSE(store->items()[0].title);

    // A fresh text box takes its draft without a step of its own.
    undo.removeAllActions();
    store->freshText.insert(a.id);
    // The typed draft from above is still there, as undoing a text change on an existing item does
    // not discard it.
    store->commitEditing();
    EXPECT_EQ(store->items()[0].text, QStringLiteral("typed"));
    EXPECT_FALSE(undo.canUndo());
}
