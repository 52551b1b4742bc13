/*
 * Checks which history rows the panel shows and in what order. Each table case fills a store,
 * toggles pins as a user would, and compares filterAndGroup, which works from the items handed to
 * it, with visibleItems, which may build on its earlier answer. The memo tests then change one
 * input at a time, the pin sets, the query or the items, and expect the shown list to follow. The
 * last two tests fix the length of the searched text and the order of pin dates on their own.
 */
#include "history-panel/panel_test_support.h"
#include "history-panel/visible_list.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

// Takes the item by value, so a label can be put on a temporary from textItem or pinned right
// inside a table row.
ClipItem labelled(ClipItem item, const QString &label)
{
    item.label = label;
    return item;
}

struct ListCase
{
    // Also becomes the test's name once its punctuation is replaced, so two cases must still
    // differ after that.
    const char *name;
    QList<ClipItem> items;
    // Pinned or unpinned from the panel, in this order, after the items are in the store.
    QStringList toggled;
    QString query;
    // Names in display order, from the first row to the last.
    QStringList expected;
    // Found by GoogleTest through argument-dependent lookup, so a failing case prints its name
    // instead of its raw bytes.
    friend void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }
};

// The needle starts at index 20000, the first character past the cut. It must stay above
// listCases, because constants in one source file are initialised from top to bottom.
const QString longText = QString(20000, QLatin1Char('x')) + QStringLiteral("needle");

// Pin dates are the second argument of pinned. In the grouping case p1 (10) comes before p3 (30),
// and n1 and n2, without a date, come before both. In the cases with u, the old date keeps
// deciding: unpinned, u (7) still follows p (5), and pinned again, u (1) still precedes it. Naming
// an item twice in toggled pins and unpins it, or the reverse.
const std::vector<ListCase> listCases = {
    {"empty store", {}, {}, "", {}},
    {"nothing matches", {textItem("alpha")}, {}, "zzz", {}},
    {"pinned group last, oldest pin first, no pin date first in store order",
        {textItem("a"), pinned(textItem("p3"), 30), pinned(textItem("n1")), textItem("b"),
            pinned(textItem("p1"), 10), pinned(textItem("n2"))},
        {}, "", {"a", "b", "n1", "n2", "p1", "p3"}},
    {"spaces and tabs filter nothing", {textItem("a"), textItem("b")}, {}, " \t ", {"a", "b"}},
    {"a line break is searched as typed",
        {textItem("one", 0, "first\nsecond"), textItem("two", 0, "first second")}, {}, "first\n", {"one"}},
    {"upper-case query finds lower case", {textItem("a", 0, "hello world"), textItem("b")}, {}, "HELLO",
        {"a"}},
    {"lower-case query finds upper case", {textItem("a", 0, "HELLO"), textItem("b")}, {}, "hello", {"a"}},
    {"query trimmed of surrounding spaces", {textItem("a", 0, "hello")}, {}, "  hello\t", {"a"}},
    {"a picture by part of its title", {imageItem("pic"), textItem("b")}, {}, "mag", {"pic"}},
    {"a file by its name", {fileItem("f", "/home/u/report.pdf"), textItem("b", 0, "home")}, {}, "report",
        {"f"}},
    {"several files by the word files", {fileItem("f", "/a/x.txt\n/a/y.txt"), textItem("b")}, {}, "files",
        {"f"}},
    {"the folder of a file is not its title", {fileItem("f", "/secret/x.txt")}, {}, "secret", {}},
    {"text past 20,000 characters is not searched", {textItem("long", 0, longText)}, {}, "needle", {}},
    {"a label matches where the text does not",
        {labelled(pinned(textItem("a", 0, "body"), 1), QStringLiteral("Invoice")), textItem("b")}, {},
        "invoice", {"a"}},
    {"labels match up to canonical equivalence",
        {labelled(textItem("a", 0, "body"), QStringLiteral("Caf\u00e9"))}, {}, QStringLiteral("cafe\u0301"),
        {"a"}},
    {"pinned from the panel stays among the rest", {textItem("a"), textItem("p"), textItem("b")}, {"p"}, "",
        {"a", "p", "b"}},
    {"unpinned while open stays in the pinned group",
        {textItem("a"), pinned(textItem("u"), 7), pinned(textItem("p"), 5)}, {"u"}, "", {"a", "p", "u"}},
    {"pinned again while open returns to its old place among the pins",
        {textItem("a"), pinned(textItem("u"), 1), pinned(textItem("p"), 5)}, {"u", "u"}, "", {"a", "u", "p"}},
    {"unpinned after a pin from the panel is an ordinary row", {textItem("a"), textItem("p"), textItem("b")},
        {"p", "p"}, "", {"a", "p", "b"}},
    {"the filter keeps the grouping",
        {textItem("apple"), pinned(textItem("apricot"), 1), textItem("banana"), textItem("ape")}, {}, "ap",
        {"apple", "ape", "apricot"}},
};

class VisibleListTest : public ::testing::TestWithParam<ListCase>
{
protected:
    // Declared before the store, so the platform exists when the store is built and is destroyed
    // after it.
    FakePlatform fake;
    TestStore store;
};

} // namespace

TEST_P(VisibleListTest, OrdersAndFilters)
{
    const ListCase &c = GetParam();
    store.setItems(c.items);
    for (const QString &name : c.toggled)
        store.togglePin(idFor(name));
    // Checks the rules alone first, so a failure here points at filtering or order rather than at
    // the memo.
    EXPECT_EQ(names(filterAndGroup(store, store.items(), c.query)), c.expected);
    // Typed one character at a time, each step may start from the one before.
    for (qsizetype typed = 0; typed <= c.query.size(); ++typed) {
        // Starts with the empty prefix, so "HELLO" gives six steps, from no filter to the whole
        // word.
        const QString prefix = c.query.left(typed);
        EXPECT_EQ(names(visibleItems(store, prefix)), names(filterAndGroup(store, store.items(), prefix)))
            << prefix.toStdString();
    }
    // The loop has just asked for this same query, so this call repeats it and must still give the
    // expected rows.
    EXPECT_EQ(names(visibleItems(store, c.query)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, VisibleListTest, ::testing::ValuesIn(listCases), [](const auto &info) {
    std::string name = info.param.name;
    // GoogleTest accepts only letters, digits and underscores here, so "empty store" becomes
    // empty_store. The cast matters because isalnum is undefined for negative char values.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

class VisibleListMemoTest : public ::testing::Test
{
protected:
    FakePlatform fake;
    TestStore store;
};

// Closing the panel empties the set of rows unpinned while it was open without touching the
// items; the memo must notice. Sets are compared as sets, not by a hash unequal sets may share.
TEST_F(VisibleListMemoTest, FollowsThePinSetsAtAnUnchangedRevision)
{
    store.setItems({pinned(textItem("u"), 5), textItem("a")});
    // Unpins u, which stays in the pinned group and therefore below a.
    store.togglePin(idFor("u"));
    EXPECT_EQ(names(visibleItems(store, "")), QStringList({"a", "u"}));
    const qint64 revision = store.revision();
    // With the set emptied, u is an ordinary row and goes back to its store position, ahead of a.
    store.clearJustUnpinned();
    // If the revision moved, the next check could pass on that alone and would prove nothing about
    // the sets.
    ASSERT_EQ(store.revision(), revision);
    EXPECT_EQ(names(visibleItems(store, "")), QStringList({"u", "a"}));
}

TEST_F(VisibleListMemoTest, FollowsTheQueryAndTheStore)
{
    store.setItems({textItem("apple"), textItem("banana")});
    EXPECT_EQ(names(visibleItems(store, "an")), QStringList({"banana"}));
    // "ap" does not extend "an". Narrowing the previous answer, which held only banana, would lose
    // apple.
    EXPECT_EQ(names(visibleItems(store, "ap")), QStringList({"apple"}));
    // The query is compared untrimmed, although it filters trimmed.
    EXPECT_EQ(names(visibleItems(store, "ap ")), QStringList({"apple"}));
    // The query stays "ap" while the items change, so an answer kept for the query alone would
    // miss grape.
    store.setItems({textItem("apple"), textItem("banana"), textItem("grape")});
    EXPECT_EQ(names(visibleItems(store, "ap")), QStringList({"apple", "grape"}));
}

TEST_F(VisibleListMemoTest, SearchTextFollowsAnEditedText)
{
    ClipItem note = pinned(textItem("note", 0, "old words"), 1);
    store.setItems({note, textItem("other", 0, "kept words")});
    EXPECT_EQ(names(visibleItems(store, "old")), QStringList({"note"}));
    // The same item comes back with its id and pin untouched. Search text remembered by id alone
    // would still find "old".
    note.text = QStringLiteral("new words");
    store.setItems({note, textItem("other", 0, "kept words")});
    EXPECT_TRUE(visibleItems(store, "old").isEmpty());
    EXPECT_EQ(names(visibleItems(store, "new")), QStringList({"note"}));
    EXPECT_EQ(searchText(note), QStringLiteral("new words"));
}

TEST(SearchTextTest, CutsAtTwentyThousandCharactersNotCodeUnits)
{
    // Each of these characters is two UTF-16 code units; the cut counts characters.
    const QString face = QStringLiteral("\U0001F600");
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += face;
    const QString search = searchText(textItem("emoji", 0, text + QStringLiteral("TAIL")));
    // 20,000 faces of two code units each. A cut by code units would stop at 20,000, or 10,000
    // faces.
    EXPECT_EQ(search.size(), 40000);
    EXPECT_FALSE(search.contains(QStringLiteral("tail")));
}

TEST(PinnedAtAscendingTest, AbsentPinDateIsTheDistantPast)
{
    const ClipItem none = pinned(textItem("n"));
    // A date far below zero shows that an absent date is not read as 0, which would sort after
    // this one.
    const ClipItem early = pinned(textItem("e"), -1e9);
    const ClipItem late = pinned(textItem("l"), 5);
    EXPECT_TRUE(HistoryStore::pinnedAtAscending(none, early));
    EXPECT_FALSE(HistoryStore::pinnedAtAscending(early, none));
    // An item never precedes its equal, with or without a date. Sorting needs that strict order.
    EXPECT_FALSE(HistoryStore::pinnedAtAscending(none, none));
    EXPECT_TRUE(HistoryStore::pinnedAtAscending(early, late));
    EXPECT_FALSE(HistoryStore::pinnedAtAscending(late, late));
}
