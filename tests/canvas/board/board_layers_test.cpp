/*
 * Covers the decisions a board takes from a plain BoardState before it draws: which items to lay
 * out, in what order and in which slot, which overlays and bars to show, and when a change is
 * small enough to count as a mere drag or pan step. Each test builds a state, alters some fields
 * and compares the results of free functions. Culling runs through much of it: cullingRect widens
 * the visible rectangle, culledIndexes picks store positions, and the outlines and the slack are
 * checked against that choice.
 */
#include "canvas/board/board_layers.h"

#include "canvas/model/canvas_store_support.h"

#include <functional>
#include <gtest/gtest.h>

using CanvasTest::frame;
using CanvasTest::idsOf;
using CanvasTest::note;
using CanvasTest::picture;

namespace {

CanvasItem ink(double x, double y)
{
    CanvasItem item = note(x, y, 40, 40);
    item.kind = QStringLiteral("ink");
    // A note carries text and its own colour, so both are replaced once the kind is changed.
    item.text.reset();
    item.color = QStringLiteral("red");
    return item;
}

CanvasItem textBox(double x, double y)
{
    CanvasItem item = note(x, y);
    // A text box is a note without a colour and with a clear fill, not a kind of its own.
    item.color.reset();
    item.fill = QStringLiteral("clear");
    return item;
}

// A 1000 x 500 board at zoom 1, pan 0: the culling rectangle reaches 500 beyond each edge.
BoardState boardOf(const QList<CanvasItem> &items)
{
    BoardState state;
    state.items = items;
    state.size = QSizeF(1000, 500);
    return state;
}

} // namespace

TEST(BoardLayersTest, CullsToHalfTheLongerSideAroundTheViewExceptItemsInUse)
{
    const CanvasItem inside = note(-599, 0); // right edge at -499: within the margin
    const CanvasItem touching = note(-600, 0); // right edge on the margin's edge: a bare touch
    const CanvasItem below = note(0, 1000.5); // beyond the bottom margin
    const CanvasItem farAway = note(5000, 0);
    const CanvasItem selected = note(6000, 0);
    const CanvasItem edited = note(7000, 0);
    const CanvasItem cropped = picture(8000, 0);
    const CanvasItem dragged = note(9000, 0);
    // The arrow joins a culled item to a kept one. It must stay in the result although farAway
    // drops out.
    const CanvasItem arrow = CanvasTest::arrow(farAway, selected);
    BoardState state = boardOf({inside, touching, below, farAway, selected, edited, cropped, dragged, arrow});
    // The longer side is 1000, so 500 is added on all four sides, the shorter ones included.
    EXPECT_EQ(cullingRect(visibleRect(state.view, state.size)), QRectF(-500, -500, 2000, 1500));

    // From here four far-off items are each held by a different field. The draft's rectangle is at
    // x = 9000 too, so it is being drafted that keeps the item, not where the draft lies.
    state.selectedIDs = {selected.id};
    state.editingID = edited.id;
    state.croppingID = cropped.id;
    state.drafts = {{dragged.id, QRectF(9000, 0, 10, 10)}};
    EXPECT_EQ(idsOf(culledItems(state, {})),
        (QList<QUuid> {inside.id, selected.id, edited.id, cropped.id, dragged.id, arrow.id}));

    // Zoomed out, the same board shows far more.
    state.view.zoom = 0.2;
    // At zoom 0.2 the view spans 5000 x 2500 board points and the margin grows to 2500 with it.
    // The culling rectangle then ends at x = 7500, beyond the item at 5000.
    EXPECT_TRUE(idsOf(culledItems(state, {})).contains(farAway.id));
    // An animation's start culls too.
    state.view.zoom = 1;
    // The second argument lists further rectangles whose items are kept. This one runs from 4800
    // to 5300 and so takes in the item at 5000, which the view alone would cull.
    EXPECT_TRUE(idsOf(culledItems(state, {QRectF(4800, 0, 500, 500)})).contains(farAway.id));
}

TEST(BoardLayersTest, FramesUnderItemsUnderInkWhateverTheStoreOrder)
{
    const CanvasItem sketch = ink(0, 0);
    const CanvasItem pic = picture(0, 0);
    const CanvasItem box = frame(0, 0, 300, 300);
    const CanvasItem card = note(10, 10);
    const CanvasItem arrow = CanvasTest::arrow(pic, card);
    // The picture and the note share a layer and keep their store order, while the sketch moves
    // from first to last and the frame to the front. The arrow belongs to no layer and is left
    // out.
    EXPECT_EQ(
        idsOf(layered({sketch, pic, box, arrow, card})), (QList<QUuid> {box.id, pic.id, card.id, sketch.id}));
    EXPECT_EQ(layerOf(arrow), ItemLayer::None);
}

TEST(BoardLayersTest, CrowdedFromTheHundredAndTwentyFirstLaidOutItem)
{
    EXPECT_EQ(crowdedFrom, 121);
    QList<CanvasItem> items;
    // The notes sit one point apart from x = 0 to 120, so none is culled and the count equals the
    // number stored. That puts the limit exactly between 120 and 121.
    for (int i = 0; i < 121; ++i)
        items.append(note(i, 0, 5, 5));
    BoardState state = boardOf(items.mid(0, 120));
    EXPECT_FALSE(culledItems(state, {}).size() >= crowdedFrom);
    state.items = items;
    EXPECT_TRUE(culledItems(state, {}).size() >= crowdedFrom);
}

TEST(BoardLayersTest, SlotKeyFollowsCropFrameThenDraftThenItsOwnRectangle)
{
    const CanvasItem pic = picture(0, 0);
    BoardState state = boardOf({pic});
    state.view.zoom = 2;
    // The last argument is passed on to the key as its crowded flag; with no crop under way the
    // slot is not live.
    ItemSlot slot = slotFor(state, pic, true);
    EXPECT_EQ(slot.key.rect, pic.rect());
    EXPECT_FALSE(slot.live);
    EXPECT_TRUE(slot.key.crowded);

    state.drafts = {{pic.id, QRectF(5, 5, 10, 10)}};
    EXPECT_EQ(slotFor(state, pic, false).key.rect, QRectF(5, 5, 10, 10));
    // The draft from the step before is still set, so this shows that the crop frame outranks it.
    // Cropping also makes the slot live and marks its key.
    state.croppingID = pic.id;
    state.cropFrame = QRectF(-1, -1, 300, 300);
    slot = slotFor(state, pic, false);
    EXPECT_EQ(slot.key.rect, state.cropFrame);
    EXPECT_TRUE(slot.live);
    EXPECT_TRUE(slot.key.croppingAny);
    EXPECT_EQ(slot.key.zoom, 2);
}

TEST(BoardLayersTest, OverlaysAndActionBarConditions)
{
    const CanvasItem pic = picture(0, 0);
    const CanvasItem card = note(0, 0);
    const CanvasItem box = textBox(0, 0);
    const CanvasItem other = picture(300, 0);
    const CanvasItem arrow = CanvasTest::arrow(pic, other);
    CanvasItem colouredBox = box;
    // The copy would otherwise share the plain box's id, and selecting one would select both.
    colouredBox.id = QUuid::createUuid();
    colouredBox.color = QStringLiteral("blue"); // a text box coloured from its menu

    struct Case
    {
        const char *name;
        std::function<void(BoardState &)> change;
        bool selectionOverlay;
        bool actionBar;
    };
    // The two flags part ways: the selection overlay is for a lone picture here, while the action
    // bar takes any single item. A drag or a note being drawn on hides the bar but leaves the
    // overlay, whereas editing, focus, drawing and a zoomed picture hide both, even when the
    // edited item is not the selected one.
    const QList<Case> cases {
        {"one picture", [&](BoardState &s) { s.selectedIDs = {pic.id}; }, true, true},
        {"one note", [&](BoardState &s) { s.selectedIDs = {card.id}; }, false, true},
        {"one text box", [&](BoardState &s) { s.selectedIDs = {box.id}; }, false, true},
        {"a coloured text box", [&](BoardState &s) { s.selectedIDs = {colouredBox.id}; }, false, true},
        {"one arrow", [&](BoardState &s) { s.selectedIDs = {arrow.id}; }, false, true},
        {"two",
            [&](BoardState &s) {
                s.selectedIDs = {pic.id, other.id};
            },
            false, false},
        {"dragging",
            [&](BoardState &s) {
                s.selectedIDs = {pic.id};
                s.drafts = {{pic.id, pic.rect()}};
            },
            true, false},
        {"editing",
            [&](BoardState &s) {
                s.selectedIDs = {pic.id};
                s.editingID = box.id;
            },
            false, false},
        {"focus",
            [&](BoardState &s) {
                s.selectedIDs = {pic.id};
                s.focus = true;
            },
            false, false},
        {"drawing",
            [&](BoardState &s) {
                s.selectedIDs = {pic.id};
                s.drawing = true;
            },
            false, false},
        {"picture zoom",
            [&](BoardState &s) {
                s.selectedIDs = {pic.id};
                s.zoomedImage = pic.id;
            },
            false, false},
        {"note drawn on",
            [&](BoardState &s) {
                s.selectedIDs = {pic.id};
                s.drawingNoteID = card.id;
            },
            true, false},
        {"gone", [&](BoardState &s) { s.selectedIDs = {QUuid::createUuid()}; }, false, false},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh state, since the changes only set fields and would
        // otherwise pile up.
        BoardState state = boardOf({pic, card, box, colouredBox, other, arrow});
        c.change(state);
        EXPECT_EQ(selectionOverlayItem(state).has_value(), c.selectionOverlay) << c.name;
        EXPECT_EQ(actionBarItem(state).has_value(), c.actionBar) << c.name;
    }

    BoardState cropping = boardOf({pic});
    cropping.croppingID = pic.id;
    // Focus hides the other two but must not take away the crop overlay.
    cropping.focus = true;
    cropping.selectedIDs = {pic.id};
    EXPECT_TRUE(cropOverlayItem(cropping).has_value());
    EXPECT_FALSE(selectionOverlayItem(cropping).has_value());
    EXPECT_FALSE(actionBarItem(cropping).has_value());
}

TEST(BoardLayersTest, MultiSelectionOutlinesLeaveArrowsOutAndFollowDrafts)
{
    const CanvasItem a = note(10, 20, 100, 50);
    const CanvasItem b = note(200, 20);
    const CanvasItem arrow = CanvasTest::arrow(a, b);
    BoardState state = boardOf({a, b, arrow});
    // View coordinates are board coordinates times the zoom plus the pan. The note at (10, 20)
    // sized 100 x 50 becomes (2 x 10 + 5, 2 x 20 + 7) = (25, 47) sized 200 x 100.
    state.view = {2, QSizeF(5, 7)};
    state.selectedIDs = {a.id};
    // A single selected item gets no outline from here; it takes at least two.
    EXPECT_TRUE(selectionOutlines(state, culledIndexes(state, {})).isEmpty());
    state.selectedIDs = {a.id, b.id, arrow.id};
    // The second outline must come from the draft and not from the stored place: (0, 0) sized 10 x
    // 10 turns into (5, 7) sized 20 x 20.
    state.drafts = {{b.id, QRectF(0, 0, 10, 10)}};
    EXPECT_EQ(selectionOutlines(state, culledIndexes(state, {})),
        (QList<QRectF> {QRectF(25, 47, 200, 100), QRectF(5, 7, 20, 20)}));
    // Only those reaching into the area asked for: the drafted one alone here, by its corner.
    EXPECT_EQ(selectionOutlines(state, culledIndexes(state, {}), QRectF(0, 0, 6, 8)),
        (QList<QRectF> {QRectF(5, 7, 20, 20)}));
    state.focus = true;
    EXPECT_TRUE(selectionOutlines(state, culledIndexes(state, {})).isEmpty());
}

TEST(BoardLayersTest, ActionBarShrinksInNarrowWindowsAndOpensLabelsUpwardsAboveItsItem)
{
    const CanvasItem pic = picture(100, 100);
    BoardState state = boardOf({pic});
    // Stands in for the caller's way of placing the bar: it gives the same point whatever number
    // it is handed, so only the widths and the item's top decide the result.
    const auto at = [](double y) { return [y](double) { return QPointF(400, y); }; };
    struct Case
    {
        double width;
        double barWidth;
        double barY;
        ActionBarPlacement expected;
    };
    // The scale is the window's width less 16, divided by the bar's width and capped at 1: (316 -
    // 16) / 400 = 0.75. For a width of 50 the remaining 34 is raised to 100, giving 100 / 400 =
    // 0.25. The first value tells whether the bar lies above the picture's top at 100, so 80 does
    // while 100 and 250 do not.
    const QList<Case> cases {
        {1000, 300, 80, {true, 400, 80, 1}}, // wide: never grown
        {316, 400, 80, {true, 400, 80, 0.75}}, // 8 pt either side
        {50, 400, 250, {false, 400, 250, 0.25}}, // a 100 pt budget at the least
        {1000, 300, 100, {false, 400, 100, 1}}, // on the top edge is not above
    };
    for (const Case &c : cases) {
        state.size = QSizeF(c.width, 500);
        EXPECT_EQ(actionBarPlacement(state, pic, c.barWidth, at(c.barY), std::nullopt), c.expected)
            << c.width;
    }
    // An arrow's bar is measured against the items it joins.
    CanvasItem arrow = CanvasTest::arrow(pic, pic);
    // With its own top at 500 the arrow would have the bar at 80 above it. The rectangle of the
    // joined items starts at 50, which puts the same bar below their top; without that rectangle
    // the arrow's own place counts.
    arrow.y = 500;
    state.size = QSizeF(1000, 500);
    EXPECT_FALSE(actionBarPlacement(state, arrow, 300, at(80), QRectF(0, 50, 10, 10)).above);
    EXPECT_TRUE(actionBarPlacement(state, arrow, 300, at(80), std::nullopt).above);
}

TEST(BoardLayersTest, ADragStepIsNewPlacesForTheSameDraftsAndNothingElse)
{
    BoardState before;
    before.items = {note(0, 0), note(200, 0)};
    // The id is copied out because the cases change copies of the state and need the same key in
    // each.
    const QUuid moving = before.items[0].id;
    before.selectedIDs = {moving};
    before.drafts = {{moving, QRectF(5, 5, 100, 80)}};
    // Only a new rectangle under an existing key counts as a drag step. Adding or dropping a key
    // changes the set of drafted items, and any other field may change more than the dragged
    // item's place, so those must be refused.
    const std::vector<std::pair<const char *, std::function<void(BoardState &)>>> cases {
        {"drafts moved", [&](BoardState &s) { s.drafts[moving] = QRectF(9, 7, 100, 80); }},
        {"items edited", [&](BoardState &s) { s.items[1].color = QStringLiteral("pink"); }},
        {"another item drafted", [&](BoardState &s) { s.drafts.insert(s.items[1].id, QRectF()); }},
        {"draft dropped", [&](BoardState &s) { s.drafts.clear(); }},
        {"selection", [&](BoardState &s) { s.selectedIDs.insert(s.items[1].id); }},
        {"pan", [&](BoardState &s) { s.view.pan = QSizeF(1, 0); }},
        {"zoom", [&](BoardState &s) { s.view.zoom = 2; }},
        {"size", [&](BoardState &s) { s.size = QSizeF(800, 600); }},
        {"theme", [&](BoardState &s) { s.light = true; }},
        {"editing", [&](BoardState &s) { s.editingID = s.items[1].id; }},
        {"cropping", [&](BoardState &s) { s.croppingID = s.items[1].id; }},
        {"drawing on a note", [&](BoardState &s) { s.drawingNoteID = s.items[1].id; }},
        {"draw tool", [&](BoardState &s) { s.drawing = true; }},
        {"focus", [&](BoardState &s) { s.focus = true; }},
        {"picture zoom", [&](BoardState &s) { s.zoomedImage = s.items[1].id; }},
    };
    for (const auto &[name, change] : cases) {
        BoardState after = before;
        change(after);
        // The expected answer hangs on the case's name, so renaming the first case means changing
        // the string here too.
        EXPECT_EQ(onlyDraftsMoved(before, after), std::string(name) == "drafts moved") << name;
    }
}

TEST(BoardLayersTest, APanStepIsANewPanOfTheSameBoardAndNothingElse)
{
    BoardState before;
    before.items = {note(0, 0), note(200, 0)};
    const QUuid first = before.items[0].id;
    before.drafts = {{first, QRectF(5, 5, 100, 80)}};
    // Two equal states are no pan step: the pan has to differ.
    EXPECT_FALSE(onlyPanMoved(before, before));
    // Each case pans as well.
    const std::vector<std::pair<const char *, std::function<void(BoardState &)>>> cases {
        {"pan alone", [](BoardState &) {}},
        {"zoom", [](BoardState &s) { s.view.zoom = 2; }},
        {"items edited", [](BoardState &s) { s.items[1].color = QStringLiteral("pink"); }},
        {"drafts moved", [&](BoardState &s) { s.drafts[first] = QRectF(9, 7, 100, 80); }},
        {"selection", [&](BoardState &s) { s.selectedIDs = {first}; }},
        {"size", [](BoardState &s) { s.size = QSizeF(800, 600); }},
        {"theme", [](BoardState &s) { s.light = true; }},
        {"editing", [&](BoardState &s) { s.editingID = first; }},
    };
    for (const auto &[name, change] : cases) {
        BoardState after = before;
        // The pan is moved before the case's own change, so a refusal can only come from the extra
        // change and not from a missing pan.
        after.view.pan = QSizeF(1, 0);
        change(after);
        EXPECT_EQ(onlyPanMoved(before, after), std::string(name) == "pan alone") << name;
    }
}

TEST(BoardLayersTest, CulledIndexesNameTheCulledItems)
{
    BoardState state;
    state.size = QSizeF(1000, 600);
    state.items = {note(0, 0), note(5000, 0), note(-400, 100), note(9000, 9000)};
    state.selectedIDs = {state.items[3].id};
    // Positions come back in store order. Item 1 at x = 5000 is culled, item 2 at -400 lies within
    // the margin, and item 3 is far off but selected.
    EXPECT_EQ(culledIndexes(state, {}), (QList<qsizetype> {0, 2, 3}));
    EXPECT_EQ(idsOf(culledItems(state, {})),
        (QList<QUuid> {state.items[0].id, state.items[2].id, state.items[3].id}));
}

TEST(BoardLayersTest, AnItemUnderTheTitleStripAtTheViewsZoomAndPan)
{
    const CanvasItem a = note(100, 100, 100, 50);
    const CanvasItem b = note(400, 100, 100, 50);
    const QRectF strip(0, 0, 1000, 44);
    struct Case
    {
        const char *name;
        ViewState view;
        QHash<QUuid, QRectF> drafts;
        bool under;
    };
    // The strip stays fixed in the window while the items move with the view. At zoom 0.3 the tops
    // land at 100 x 0.3 + 50 = 80, clear of 44; at 1.56 they land at 156 - 130 = 26, beneath it.
    // In the last case the draft counts, as both stored places are clear.
    const Case cases[] = {
        {"below the strip", {1, QSizeF(0, 0)}, {}, false},
        {"panned up beneath it", {1, QSizeF(0, -80)}, {}, true},
        {"zoomed out, clear of it", {0.3, QSizeF(0, 50)}, {}, false},
        {"zoomed onto it", {1.56, QSizeF(0, -130)}, {}, true},
        {"dragged up beneath it", {1, QSizeF(0, 0)}, {{b.id, QRectF(400, 0, 100, 50)}}, true},
    };
    for (const Case &c : cases) {
        BoardState state = boardOf({a, b, CanvasTest::arrow(a, b)});
        state.view = c.view;
        state.drafts = c.drafts;
        EXPECT_EQ(itemUnder(state, strip), c.under) << c.name;
    }
}

// The slack tells how far the culling rectangle may move before the set of laid-out items changes.
// It is taken once from a state and then asked about later rectangles, so a pan can skip culling
// while it holds. A wrong yes would leave items missing, which is what the sweep looks for.
TEST(BoardLayersTest, APanInsideTheCullingSlackLaysOutTheSameItems)
{
    // A grid like a crowded board, an empty item, a negative one and a held one far off.
    QList<CanvasItem> items;
    for (int i = 0; i < 400; ++i)
        items.append(note((i % 20) * 260 - 2000, (i / 20) * 220 - 1500, 240, 180));
    items.append(note(800, 300, 0, 50));
    // The negative size covers x from 2180 to 2300 and y from 820 to 900, so its stored corner is
    // the far one.
    items.append(note(2300, 900, -120, -80));
    items.append(note(90000, 0));
    BoardState state = boardOf(items);
    // A held item is laid out wherever the view is, so its distance must not matter to the slack.
    state.selectedIDs = {items.last().id};
    state.view.pan = QSizeF(-13.5, 7.25);
    const CullingSlack slack = cullingSlack(state);
    const QList<qsizetype> culled = culledIndexes(state, {});

    struct Case
    {
        const char *name;
        QSizeF move;
        bool holds;
    };
    // Culled beyond 500 points: the grid's columns meet it at -500 and 1500 within 20 points.
    const Case cases[] = {
        {"still", QSizeF(0, 0), true},
        {"a few points", QSizeF(-8, 6), true},
        {"a column comes in", QSizeF(-300, 0), false},
        {"a row comes in", QSizeF(0, 260), false},
        {"far away", QSizeF(5000, 5000), false},
    };
    for (const Case &c : cases) {
        BoardState moved = state;
        moved.view.pan += c.move;
        EXPECT_EQ(slack.holds(cullingRect(visibleRect(moved.view, moved.size))), c.holds) << c.name;
    }
    // Wherever it holds the layout is the same: pans swept across every edge of the grid,
    // at zoom 1 and zoomed out.
    for (const double zoom : {1.0, 0.2, 3.0}) {
        // The slack is taken anew for each zoom, since the culling rectangle changes its size with
        // it. The sweep is in window points: a step of 6.5 is 32.5 board points at zoom 0.2 and
        // about 2.2 at zoom 3.
        state.view.zoom = zoom;
        const CullingSlack zoomed = cullingSlack(state);
        const QList<qsizetype> before = culledIndexes(state, {});
        int held = 0;
        for (double dx = -700; dx <= 700; dx += 6.5) {
            for (double dy = -300; dy <= 300; dy += 50) {
                BoardState moved = state;
                moved.view.pan += QSizeF(dx, dy);
                // Only a yes is put to the test. A slack may refuse a pan that would have changed
                // nothing, which costs a fresh culling but no wrong layout.
                if (!zoomed.holds(cullingRect(visibleRect(moved.view, moved.size))))
                    continue;
                ++held;
                EXPECT_EQ(culledIndexes(moved, {}), before) << zoom << " " << dx << "," << dy;
            }
        }
        // Without this count, a slack that never held would pass the sweep with nothing compared.
        EXPECT_GT(held, 0) << zoom;
    }
    EXPECT_FALSE(culled.isEmpty());
}
