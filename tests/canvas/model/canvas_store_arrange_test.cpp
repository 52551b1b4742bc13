/*
 * Exercises the store commands that order, select, group, move, resize, delete, duplicate and
 * restack items. The fixture tests load items with setItems, set a selection or drafts where the
 * command needs them, run it, then read back the items, the selection and the recorded undo step.
 * List position is stacking order, with the front at the end, so many checks compare ids in
 * sequence. Undo steps pile up within a test, which is why the history is emptied before a later
 * check that a command recorded nothing.
 */
#include "canvas_store_support.h"

using namespace CanvasTest;

class CanvasStoreArrangeTest : public StoreTest
{
protected:
    // GoogleTest builds a new fixture object for each test, so open() runs before every test body
    // and no items carry over.
    void SetUp() override { open(); }

    // The step the last command recorded, or none.
    QString lastStep()
    {
        // The pass has to end before the undo state is read, so this is more than a getter:
        // calling it also closes what the preceding commands did.
        endPass();
        return undo.canUndo() ? undo.undoActionName() : QStringLiteral("none");
    }
    // The id must be in the store, because the index is used unchecked. Don't keep the reference
    // across a command that changes the items.
    const CanvasItem &item(const QUuid &id) const { return store->items()[store->indexOf(id)]; }
};

TEST(ReadingOrder, RowsAreFortyPointsHighAndTheSortFollowsInsertion)
{
    const auto at = [](double x, double y) { return note(x, y); };
    // Items up to 40 apart vertically share a row, so x decides here: 0 comes before 10 although y
    // is larger. At 40.5 apart, below, y decides.
    EXPECT_TRUE(readingOrder(at(0, 40), at(10, 0)));
    EXPECT_FALSE(readingOrder(at(10, 0), at(0, 40)));
    EXPECT_TRUE(readingOrder(at(10, 0), at(0, 40.5)));
    EXPECT_FALSE(readingOrder(at(0, 40.5), at(10, 0)));

    // Rows 30 apart chain: the result depends on the input order, as insertion gives it.
    const CanvasItem a = at(100, 0), b = at(50, 30), c = at(0, 60);
    // Trace of the first call: b is 30 from a, the same row, and further left, so it goes before
    // a; c is 60 from a, so it stays after it. In the second call each new item is compared with
    // its neighbour, found to be in the same row and further right, and stays put. The relation is
    // not transitive, so a general sort can't replace insertion here.
    EXPECT_EQ(idsOf(sortedInReadingOrder({a, b, c})), idsOf({b, a, c}));
    EXPECT_EQ(idsOf(sortedInReadingOrder({c, b, a})), idsOf({c, b, a}));

    // Long lists: rows far apart sort fully, equal items keep their order.
    QList<CanvasItem> many;
    // 37 and 300 share no factor, so i * 37 % 300 hits each of the 300 rows once, in scrambled
    // order. Rows are 100 apart, well past the 40 that would merge them.
    for (int i = 0; i < 300; ++i)
        many.append(at(i % 7, ((i * 37) % 300) * 100.0));
    many.append(at(3, 100 * 1000)); // two equal items at the end
    many.append(at(3, 100 * 1000));
    const QList<CanvasItem> sorted = sortedInReadingOrder(many);
    ASSERT_EQ(sorted.size(), many.size());
    for (qsizetype i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted[i - 1].y, sorted[i].y);
    // The last two differ only by id, so the first of them must still come first.
    EXPECT_EQ(sorted[sorted.size() - 2].id, many[many.size() - 2].id);
}

TEST_F(CanvasStoreArrangeTest, TabWalksReadingOrderSkippingTheAnchorsGroup)
{
    const CanvasItem first = note(0, 0), second = note(300, 10), third = note(0, 200);
    CanvasItem memberA = note(0, 400), memberB = note(300, 400);
    memberA.group = memberB.group = QUuid::createUuid();
    const CanvasItem link = arrow(first, second);
    // The list order is scrambled so that stacking order can't pass for reading order, which is
    // first, second, third, memberA, memberB.
    store->setItems({third, memberB, link, second, memberA, first});

    struct Case
    {
        QSet<QUuid> selection;
        bool backward;
        QSet<QUuid> expected;
    };
    const QSet<QUuid> group {memberA.id, memberB.id};
    // With nothing selected the walk starts at either end. Reaching a member selects its whole
    // group, and leaving one skips the rest of that group: forward from memberA passes memberB and
    // wraps to first. Arrows are no stops, so a selected arrow acts like an empty selection.
    const Case cases[] = {
        {{}, false, {first.id}},
        {{}, true, group},
        {{first.id}, false, {second.id}},
        {{second.id}, true, {first.id}},
        {{third.id}, false, group},
        {{memberA.id}, false, {first.id}}, // wraps, skipping memberB
        {{memberB.id}, true, {third.id}},
        {{link.id}, false, {first.id}},
    };
    for (const Case &c : cases) {
        store->setSelectedIDs(c.selection);
        store->cycleSelection(c.backward);
        EXPECT_EQ(store->selectedIDs(), c.expected);
    }
    EXPECT_EQ(lastStep(), QStringLiteral("none"));
}

TEST_F(CanvasStoreArrangeTest, TabWithNothingToReachOrOneWholeGroup)
{
    const CanvasItem a = note(0, 0), b = note(0, 100);
    // Only the arrow is loaded, not the notes it joins, so there is no stop to reach.
    store->setItems({arrow(a, b)});
    store->cycleSelection(false);
    EXPECT_TRUE(store->selectedIDs().isEmpty());

    CanvasItem ga = a, gb = b;
    ga.group = gb.group = QUuid::createUuid();
    store->setItems({ga, gb});
    store->select(ga.id);
    // No item lies outside the anchor's group, so the walk comes back to it and selects all of it.
    store->cycleSelection(false);
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid>({ga.id, gb.id}));
}

TEST_F(CanvasStoreArrangeTest, ClosureTakesGroupsAndFrameContentsButNeverArrows)
{
    const CanvasItem outer = frame(0, 0, 500, 500);
    // Containment includes the border: onEdge ends at 400 + 100 = 500 and 420 + 80 = 500 and is
    // inside, while overhang ends at 500.1 and is not.
    const CanvasItem onEdge = note(400, 420, 100, 80); // touches the right and bottom edges
    const CanvasItem overhang = note(400.1, 0, 100, 80); // reaches 0.1 beyond
    const CanvasItem inner = frame(10, 10, 200, 200);
    const CanvasItem inInner = note(20, 20, 50, 50);
    CanvasItem member = note(100, 300, 50, 50);
    CanvasItem farMember = note(5000, 5000, 50, 50);
    member.group = farMember.group = QUuid::createUuid();
    CanvasItem farFrame = frame(4900, 4900, 400, 400);
    farFrame.group = member.group;
    const CanvasItem inFarFrame = note(5100, 5100, 20, 20);
    const CanvasItem inside = arrow(onEdge, inInner);
    store->setItems(
        {outer, onEdge, overhang, inner, inInner, member, farMember, farFrame, inFarFrame, inside});

    // The closure has to repeat until nothing new turns up: outer contains member, whose group
    // brings farMember and farFrame, and farFrame brings inFarFrame. The arrow is dropped even
    // though it was passed in.
    const QSet<QUuid> expected {
        outer.id, onEdge.id, inner.id, inInner.id, member.id, farMember.id, farFrame.id, inFarFrame.id};
    EXPECT_EQ(store->selectionClosure({outer.id, inside.id}), expected);
    // It works downwards only: a note does not bring the frame around it. Unknown ids are dropped.
    EXPECT_EQ(store->selectionClosure({inInner.id, QUuid::createUuid()}), QSet<QUuid> {inInner.id});
}

TEST_F(CanvasStoreArrangeTest, GroupAndUngroup)
{
    const CanvasItem a = note(0, 0), b = note(200, 0), c = note(400, 0);
    const CanvasItem link = arrow(a, b);
    store->setItems({a, b, c, link});

    // An arrow does not count as a member, which leaves one item, too few for a group.
    store->setSelectedIDs({a.id, link.id});
    store->groupSelection();
    EXPECT_EQ(lastStep(), QStringLiteral("none"));
    EXPECT_FALSE(store->selectionIsOneGroup());

    store->setSelectedIDs({a.id, b.id, c.id, link.id});
    store->groupSelection();
    EXPECT_EQ(lastStep(), QStringLiteral("Group"));
    EXPECT_FALSE(store->selectionIsOneGroup()); // the selected arrow stays outside
    // Part of a group is enough, since c is not selected, and an id the store doesn't have is
    // ignored.
    store->setSelectedIDs({a.id, b.id, QUuid::createUuid()});
    EXPECT_TRUE(store->selectionIsOneGroup());
    EXPECT_FALSE(item(link.id).group);
    const auto group = item(a.id).group;
    ASSERT_TRUE(group);

    // Only the selected member leaves; b and c keep their shared id.
    store->setSelectedIDs({a.id});
    store->ungroupSelection();
    EXPECT_EQ(lastStep(), QStringLiteral("Ungroup"));
    EXPECT_FALSE(item(a.id).group);
    EXPECT_EQ(item(b.id).group, group);
    EXPECT_EQ(item(c.id).group, group);
    EXPECT_FALSE(store->selectionIsOneGroup());

    undo.removeAllActions();
    store->ungroupSelection();
    EXPECT_EQ(lastStep(), QStringLiteral("none"));
}

TEST_F(CanvasStoreArrangeTest, MoveCarriesTheClosureAndStaysLoadable)
{
    const CanvasItem box = frame(0, 0, 300, 300);
    const CanvasItem content = note(10, 10);
    const CanvasItem outside = note(1000, 0);
    store->setItems({box, content, outside, arrow(content, outside)});
    // Only the frame is selected; its content has to follow through the closure, from (10, 10) to
    // (15, 5), while the note outside stays.
    store->select(box.id);
    store->moveSelection(5, -5);
    EXPECT_EQ(lastStep(), QStringLiteral("Move"));
    EXPECT_EQ(item(content.id).rect(), QRectF(15, 5, 100, 80));
    EXPECT_EQ(item(outside.id).x, 1000);

    // Five million is far beyond the positions isValid() accepts, so the move has to limit the
    // result or the items could not be loaded again.
    store->moveSelection(5e6, 0);
    EXPECT_TRUE(item(box.id).isValid());
    EXPECT_TRUE(item(content.id).isValid());
}

TEST_F(CanvasStoreArrangeTest, EndDragNamesMoveOrResizeAndClampsSizes)
{
    struct Case
    {
        QRectF draft;
        const char *step;
        QRectF result;
    };
    // The step name depends on whether the size changed by more than a small tolerance: 100 to
    // 100.5 is still a move, 80 to 80.51 a resize. A draft with negative size is standardised
    // first, so (200, 100, -100, -80) becomes (100, 20, 100, 80), the old size. Sizes are held
    // between 1 and 100000.
    const Case cases[] = {
        {QRectF(10, 10, 100.5, 80), "Move", QRectF(10, 10, 100.5, 80)},
        {QRectF(10, 10, 100, 80.51), "Resize", QRectF(10, 10, 100, 80.51)},
        {QRectF(200, 100, -100, -80), "Move", QRectF(100, 20, 100, 80)},
        {QRectF(0, 0, 100, 0.2), "Resize", QRectF(0, 0, 100, 1)},
        {QRectF(0, 0, 3e5, 80), "Resize", QRectF(0, 0, 1e5, 80)},
    };
    for (const Case &c : cases) {
        const CanvasItem a = note(0, 0, 100, 80);
        store->setItems({a});
        // The second draft belongs to no item and must neither create one nor affect the step.
        store->setDrafts({{a.id, c.draft}, {QUuid::createUuid(), QRectF(0, 0, 1, 1)}});
        store->endDrag();
        EXPECT_TRUE(store->drafts().isEmpty());
        EXPECT_EQ(lastStep(), QLatin1String(c.step));
        EXPECT_EQ(store->items()[0].rect(), c.result);
        EXPECT_TRUE(store->items()[0].isValid());
    }
    undo.removeAllActions();
    store->endDrag();
    EXPECT_EQ(lastStep(), QStringLiteral("none"));
}

TEST_F(CanvasStoreArrangeTest, DeleteCommandsTakeAttachedArrowsOnly)
{
    const CanvasItem box = frame(0, 0, 500, 500);
    const CanvasItem a = note(10, 10), b = note(200, 10), c = note(1000, 0);
    const CanvasItem ab = arrow(a, b), bc = arrow(b, c);
    store->setItems({box, a, b, c, ab, bc});
    QSet<QUuid> gone;
    store->onItemsGone = [&gone](const QSet<QUuid> &ids) { gone = ids; };

    // Unlike a move, deletion doesn't use the closure: the frame goes and its contents stay.
    store->setSelectedIDs({box.id});
    store->deleteSelection();
    EXPECT_EQ(lastStep(), QStringLiteral("Delete"));
    EXPECT_EQ(idsOf(store->items()), idsOf({a, b, c, ab, bc}));
    EXPECT_TRUE(store->selectedIDs().isEmpty());

    store->setSelectedIDs({a.id, ab.id, bc.id});
    // Both arrows ended at b and go with it. The selection is left as it was, even with the ids of
    // the removed arrows, and only b itself is reported as gone.
    store->deleteItem(b.id);
    EXPECT_EQ(lastStep(), QStringLiteral("Delete"));
    EXPECT_EQ(idsOf(store->items()), idsOf({a, c}));
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid>({a.id, ab.id, bc.id}));
    EXPECT_EQ(gone, QSet<QUuid> {b.id});

    // Two selected items give the plural step name.
    store->setSelectedIDs({a.id, c.id});
    store->deleteSelection();
    EXPECT_EQ(lastStep(), QStringLiteral("Delete Items"));
    EXPECT_TRUE(store->items().isEmpty());

    undo.removeAllActions();
    // Clearing an empty canvas and deleting an unknown id both record nothing.
    store->clear();
    store->deleteItem(a.id);
    EXPECT_EQ(lastStep(), QStringLiteral("none"));
}

TEST_F(CanvasStoreArrangeTest, ClearReportsEverythingGone)
{
    const CanvasItem a = note(0, 0), b = note(200, 0);
    store->setItems({a, b});
    // Editing and selection are set to different items, so each has to be reset on its own.
    store->setEditingID(a.id);
    store->select(b.id);
    store->clear();
    EXPECT_EQ(lastStep(), QStringLiteral("Clear Canvas"));
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(store->selectedIDs().isEmpty());
    EXPECT_FALSE(store->editingID());
}

TEST_F(CanvasStoreArrangeTest, DuplicateCopiesGroupsFramesAndArrowsBetweenCopies)
{
    const CanvasItem box = frame(0, 0, 500, 500);
    CanvasItem titled = note(10, 10);
    titled.title = QStringLiteral("Plan");
    CanvasItem member = note(1000, 0), partner = note(1200, 0);
    member.group = partner.group = QUuid::createUuid();
    const CanvasItem lone = note(3000, 0);
    const CanvasItem inBox = arrow(titled, member), toLone = arrow(member, lone);
    const CanvasItem later = note(4000, 0);
    store->setItems({box, titled, member, partner, lone, inBox, toLone, later});

    // The closure adds titled and partner to box and member, and the arrow between titled and
    // member comes along, which makes five copies. toLone has just one end among them and is not
    // copied.
    store->setSelectedIDs({box.id, member.id, inBox.id});
    store->duplicateSelection();
    EXPECT_EQ(lastStep(), QStringLiteral("Duplicate Items"));

    const QList<CanvasItem> &items = store->items();
    ASSERT_EQ(items.size(), 8 + 5);
    // A frame's copy goes directly after its original, so it stays beneath the contents; the other
    // copies are appended at the end, from index 9.
    const CanvasItem &boxCopy = items[1];
    EXPECT_TRUE(boxCopy.isFrame());
    EXPECT_EQ(boxCopy.rect(), QRectF(24, 24, 500, 500));
    EXPECT_EQ(idsOf(items.mid(0, 1)), idsOf({box}));
    EXPECT_EQ(idsOf(items.mid(2, 7)), idsOf({titled, member, partner, lone, inBox, toLone, later}));
    const CanvasItem &titledCopy = items[9];
    const CanvasItem &memberCopy = items[10];
    const CanvasItem &partnerCopy = items[11];
    const CanvasItem &arrowCopy = items[12];
    EXPECT_EQ(titledCopy.title, QStringLiteral("Plan copy"));
    // The copies share a new group id, so they don't join the originals' group.
    EXPECT_EQ(memberCopy.group, partnerCopy.group);
    EXPECT_NE(memberCopy.group, member.group);
    EXPECT_TRUE(arrowCopy.isArrow());
    EXPECT_EQ(arrowCopy.from, titledCopy.id);
    EXPECT_EQ(arrowCopy.to, memberCopy.id);
    // The arrow's own position gets no offset; it is tied to the copies through its from and to
    // ids.
    EXPECT_EQ(arrowCopy.x, inBox.x);
    // Selected are the copies of the chosen box and member, not those the closure added, nor the
    // arrow's.
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid>({boxCopy.id, memberCopy.id}));
}

TEST_F(CanvasStoreArrangeTest, DuplicateOfOneItemAndTitlesOfOtherKinds)
{
    CanvasItem untitled = note(0, 0);
    untitled.title = QString();
    CanvasItem box = frame(5000, 0, 100, 100);
    store->setItems({box, untitled});
    store->select(untitled.id);
    store->duplicateSelection();
    EXPECT_EQ(lastStep(), QStringLiteral("Duplicate"));
    // An empty title stays empty and gets no " copy" ending.
    EXPECT_EQ(store->items().last().title, QString());

    store->select(box.id);
    store->duplicateSelection();
    // The frame's copy, again right after its original, is titled plain "Frame" without " copy".
    EXPECT_EQ(store->items()[1].title, QStringLiteral("Frame"));

    undo.removeAllActions();
    store->select(QUuid::createUuid());
    store->duplicateSelection();
    EXPECT_EQ(lastStep(), QStringLiteral("none"));
}

TEST_F(CanvasStoreArrangeTest, FrontAndBack)
{
    const CanvasItem a = note(0, 0), b = note(10, 0), c = note(20, 0);
    store->setItems({a, b, c});
    // c is already in front, a already at the back, and the third id is unknown, so none of these
    // calls changes anything or records a step.
    store->bringToFront(c.id, true);
    store->sendToBack(a.id);
    store->bringToFront(QUuid::createUuid(), true);
    EXPECT_EQ(lastStep(), QStringLiteral("none"));

    store->bringToFront(a.id, true);
    EXPECT_EQ(lastStep(), QStringLiteral("Bring to Front"));
    EXPECT_EQ(idsOf(store->items()), idsOf({b, c, a}));
    store->sendToBack(c.id);
    EXPECT_EQ(lastStep(), QStringLiteral("Send to Back"));
    EXPECT_EQ(idsOf(store->items()), idsOf({c, b, a}));
}

TEST_F(CanvasStoreArrangeTest, SelectionCommands)
{
    CanvasItem a = note(0, 0), b = note(10, 0);
    a.group = b.group = QUuid::createUuid();
    const CanvasItem c = note(20, 0), link = arrow(a, c);
    store->setItems({a, b, c, link});

    store->selectWithGroup(b.id);
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid>({a.id, b.id}));
    // selectedID gives a value only when exactly one item is selected; with two it is empty.
    EXPECT_FALSE(store->selectedID());
    // Toggling works on the single item, so a leaves the selection while b, from the same group,
    // stays.
    store->toggleSelection(a.id);
    EXPECT_EQ(store->selectedID(), b.id);
    store->toggleSelection(c.id);
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid>({b.id, c.id}));
    const QUuid nobody = QUuid::createUuid();
    // An id the store doesn't know is selected as given, without a check.
    store->selectWithGroup(nobody);
    EXPECT_EQ(store->selectedID(), nobody);
    // Takes the arrow as well, although the walk through reading order skips arrows.
    store->selectAll();
    EXPECT_EQ(store->selectedIDs(), QSet<QUuid>({a.id, b.id, c.id, link.id}));
    store->select(std::nullopt);
    EXPECT_TRUE(store->selectedIDs().isEmpty());
    EXPECT_EQ(lastStep(), QStringLiteral("none"));
}
