/*
 * Checks the layout arithmetic of the row stack: where rows and headers land, and which rows a
 * visible window touches.
 */
#include "history-panel/row_stack.h"

#include <gtest/gtest.h>

using Span = RowStack::Span;

TEST(RowStack, RowsAndHeadersAreStackedWithTheirSpacingAndPadding)
{
    RowStack stack;
    // An entry is the row's height, then its header's, with 0 for no header. Row 0 starts at 6 +
    // 20 + 8 = 34 and row 1 at 34 + 50 + 8 = 92, with no extra gap for the absent header.
    stack.setEntries({{50, 20}, {50, 0}, {200, 20}});
    // Padding 6, header, 8, row, 8, row, 8, header, 8, row, padding 6.
    EXPECT_EQ(stack.header(0), (Span {6, 20}));
    EXPECT_EQ(stack.row(0), (Span {34, 50}));
    EXPECT_EQ(stack.header(1).height, 0);
    EXPECT_EQ(stack.row(1), (Span {92, 50}));
    EXPECT_EQ(stack.header(2), (Span {150, 20}));
    EXPECT_EQ(stack.row(2), (Span {178, 200}));
    EXPECT_EQ(stack.totalHeight(), 384);

    stack.setEntries({{50, 0}});
    EXPECT_EQ(stack.row(0), (Span {6, 50}));
    EXPECT_EQ(stack.totalHeight(), 62);
    // An empty stack drops its padding too.
    stack.setEntries({});
    EXPECT_EQ(stack.totalHeight(), 0);
}

TEST(RowStack, RowsInAWindowIncludeThoseCutByItsEdges)
{
    RowStack stack;
    stack.setEntries(QList<RowStack::Entry>(100, {42, 0}));
    // Row i spans [6 + 50i, 48 + 50i).
    struct Case
    {
        int top, bottom, first, last;
    };
    // The result is half-open, first to one past last. For 47 to 56, row 0 still shows its last
    // pixel and row 1 begins at 56, just outside, giving 0 and 1.
    for (const Case &c : {Case {0, 6, 0, 0}, Case {0, 7, 0, 1}, Case {47, 56, 0, 1}, Case {48, 57, 1, 2},
             Case {100, 400, 2, 8}, Case {4900, 9000, 98, 100}, Case {-500, 0, 0, 0}}) {
        EXPECT_EQ(stack.rowsIn(c.top, c.bottom), std::make_pair(c.first, c.last))
            << c.top << ".." << c.bottom;
    }
}
