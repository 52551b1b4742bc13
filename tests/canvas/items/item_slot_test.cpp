/*
 * Checks when two item slots count as equal and which accessibility label an item gets. Both tests
 * run through tables: the first changes one thing in a copy of a slot for each row, the second
 * builds an item with just the fields that matter. A new field in the slot's key needs its own row
 * in the first table, or nothing here notices that it is left out of the comparison.
 */
#include "canvas/items/item_slot.h"

#include "canvas/model/canvas_store_support.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Keeps the rectangle in the key in step with the item, as both take part in the comparison. The
// other fields stay at their defaults.
ItemSlot slotOf(const CanvasItem &item)
{
    ItemSlot slot;
    slot.item = item;
    slot.key.rect = item.rect();
    return slot;
}

} // namespace

TEST(ItemSlotTest, EqualOnlyWhenNeitherIsLiveAndItemAndKeyMatchExactly)
{
    const ItemSlot a = slotOf(CanvasTest::note(0, 0));
    struct Case
    {
        const char *name;
        std::function<void(ItemSlot &)> change;
        bool equal;
    };
    // Selection is the one change that leaves slots equal. The tiny shifts in position and zoom
    // have to count, so the comparison must be exact; the == of QRectF is not, as it allows for
    // rounding.
    const QList<Case> cases {
        {"same", [](ItemSlot &) {}, true},
        {"selected only", [](ItemSlot &s) { s.selected = true; }, true},
        {"live", [](ItemSlot &s) { s.live = true; }, false},
        {"text", [](ItemSlot &s) { s.item.text = QStringLiteral("other"); }, false},
        {"a hair moved", [](ItemSlot &s) { s.key.rect.moveLeft(1e-12); }, false},
        {"zoom", [](ItemSlot &s) { s.key.zoom = 1.0000001; }, false},
        {"NaN zoom", [](ItemSlot &s) { s.key.zoom = std::numeric_limits<double>::quiet_NaN(); }, false},
        {"light", [](ItemSlot &s) { s.key.light = true; }, false},
        {"editing", [](ItemSlot &s) { s.key.editingAny = true; }, false},
        {"drawing", [](ItemSlot &s) { s.key.drawingAny = true; }, false},
        {"cropping", [](ItemSlot &s) { s.key.croppingAny = true; }, false},
        {"zoomed", [](ItemSlot &s) { s.key.zoomedAny = true; }, false},
        {"crowded", [](ItemSlot &s) { s.key.crowded = true; }, false},
    };
    for (const Case &c : cases) {
        ItemSlot b = a;
        c.change(b);
        EXPECT_EQ(a == b, c.equal) << c.name;
    }
    // A live slot is not even equal to itself, so the comparison must not take a shortcut when
    // both sides are the same object.
    ItemSlot live = a;
    live.live = true;
    EXPECT_FALSE(live == live);
    // NaN differs from every number and from itself, and the slot follows that rule.
    ItemSlot nan = a;
    nan.key.zoom = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan == nan);
}

TEST(ItemSlotTest, AccessibilityLabels)
{
    // Leaves the kind at its default unless the given function sets it, so the rows without a kind
    // show what a plain item is called.
    const auto item = [](std::function<void(CanvasItem &)> fill) {
        CanvasItem i;
        i.id = QUuid::createUuid();
        fill(i);
        return i;
    };
    struct Case
    {
        CanvasItem item;
        QString label;
    };
    // The separator stays when the text after it is missing, as in "Dorel, " and "Link, ".
    const QList<Case> cases {
        {item([](CanvasItem &i) {
             i.kind = QStringLiteral("frame");
             i.text = QStringLiteral("Ideas");
         }),
            "Dorel, Ideas"},
        {item([](CanvasItem &i) { i.kind = QStringLiteral("frame"); }), "Dorel, "},
        {item([](CanvasItem &i) { i.kind = QStringLiteral("ink"); }), "Drawing"},
        {item([](CanvasItem &i) {
             i.kind = QStringLiteral("link");
             // With both a title and an address the title is read out; the address is used only in
             // its absence, as in the next row.
             i.linkTitle = QStringLiteral("Page");
             i.url = QStringLiteral("https://example.org");
         }),
            "Link, Page"},
        {item([](CanvasItem &i) {
             i.kind = QStringLiteral("link");
             i.url = QStringLiteral("https://example.org");
         }),
            "Link, https://example.org"},
        {item([](CanvasItem &i) { i.kind = QStringLiteral("link"); }), "Link, "},
        {item([](CanvasItem &i) {
             // A kind that is not known is judged by its content: with an image name it is a
             // picture, otherwise a text.
             i.kind = QStringLiteral("future");
             i.imageName = QStringLiteral("a.png");
         }),
            "Picture"},
        {item([](CanvasItem &i) {
             i.kind = QStringLiteral("future");
             i.text = QStringLiteral("x");
         }),
            "Text, x"},
        {item([](CanvasItem &i) { i.imageName = QStringLiteral("a.png"); }), "Picture"},
        {item([](CanvasItem &) {}), "Text, "},
        {item([](CanvasItem &i) {
             // The colour is what makes this a note; the same sort of item without one is read as
             // "Text, plain" in the last row. The place of the title is kept when there is none,
             // hence the two commas.
             i.text = QStringLiteral("Buy milk");
             i.color = QStringLiteral("sky");
         }),
            "Note, , Buy milk"},
        {item([](CanvasItem &i) {
             i.text = QStringLiteral("Buy milk");
             i.title = QStringLiteral("Shop");
             i.color = QStringLiteral("sky");
             // One mark is enough for the sketch to be mentioned.
             i.marks = QList<NoteMark> {NoteMark {}};
         }),
            "Note, Shop, Buy milk, with a sketch"},
        {item([](CanvasItem &i) {
             i.text = QStringLiteral("t");
             i.color = QStringLiteral("sky");
             // A list of marks that is present but empty adds nothing to the label.
             i.marks = QList<NoteMark> {};
         }),
            "Note, , t"},
        {item([](CanvasItem &i) { i.text = QStringLiteral("plain"); }), "Text, plain"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(accessibilityLabel(c.item), c.label);
}
