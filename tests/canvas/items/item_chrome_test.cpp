/*
 * Pins down the geometry and the choices behind drawing a canvas item: rule lines, tape and folded
 * corners, the content and shadow an item gets, and the reduced copy of a picture that suits a
 * size on screen. The functions are called directly with plain values, so nothing is painted. Many
 * cases sit right at a threshold, where a changed comparison or rounding would show first.
 */
#include "canvas/items/canvas_item_view.h"
#include "canvas/items/sharp_image.h"
#include "canvas/items/sticky_background.h"
#include "canvas/model/canvas_store_support.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ItemChromeTest, LinedCardLines)
{
    // The first line lies 40 below the top and the others follow 22.6 apart. After 153 the next
    // would be at 175.6, too close to the bottom edge at 180, so there are six.
    const QList<double> atOne = StickyBackground {Qt::white, QStringLiteral("lined"), 1, true}.ruleLines(180);
    ASSERT_EQ(atOne.size(), 6);
    const QList<double> expected {40, 62.6, 85.2, 107.8, 130.4, 153};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(atOne[i], expected[i], 1e-9);
    const StickyBackground doubled {Qt::white, QStringLiteral("lined"), 2, true};
    // The spacing grows with the scale: 2 × 22.6 = 45.2.
    EXPECT_NEAR(doubled.ruleLines(400)[1] - doubled.ruleLines(400)[0], 45.2, 1e-9);
    EXPECT_DOUBLE_EQ(doubled.lineWidth(), 2);
    EXPECT_DOUBLE_EQ((StickyBackground {Qt::white, QStringLiteral("lined"), 0.25, true}.lineWidth()), 0.5);
    // Up to 48 tall the first line does not fit.
    EXPECT_TRUE(StickyBackground {}.ruleLines(48).isEmpty());
    // Together with the check above this puts the limit at 8 below the line: 40 + 8 = 48 is not
    // enough, and anything more is.
    EXPECT_EQ(StickyBackground {}.ruleLines(48.01).size(), 1);
}

TEST(ItemChromeTest, TapeStraddlesTheTopEdge)
{
    const QRectF tape
        = StickyBackground {Qt::white, QStringLiteral("tape"), 1, true}.tapeRect(QRectF(0, 0, 240, 180));
    // The size and the centre fix the whole rectangle: it is centred across the 240 wide card and
    // runs from 9 above its top edge to 11 below.
    EXPECT_EQ(tape.size(), QSizeF(74, 20));
    EXPECT_EQ(tape.center(), QPointF(120, 1));
}

TEST(ItemChromeTest, ChromePaths)
{
    const QRectF r(0, 0, 100, 80);
    // A fold of 26 cuts the lower right corner along the line from (100, 54) to (74, 80), where x
    // + y is 154. The point (70, 75) adds up to 145 and lies on the card; (95, 75) adds up to 170
    // and lies in the part cut away. The flap covers the triangle on the inner side of that line.
    const QPainterPath folded = foldedCardPath(r, 26);
    EXPECT_TRUE(folded.contains(QPointF(70, 75)));
    EXPECT_FALSE(folded.contains(QPointF(95, 75)));
    EXPECT_TRUE(foldFlapPath(r, 26).contains(QPointF(80, 60)));
    EXPECT_FALSE(foldFlapPath(r, 26).contains(QPointF(95, 75)));
    // Without a fold the card is the full rectangle and the flap is empty.
    EXPECT_EQ(foldedCardPath(r, 0).boundingRect(), r);
    EXPECT_TRUE(foldFlapPath(r, 0).boundingRect().isEmpty());

    const QPainterPath grip = resizeGripPath(QRectF(0, 0, 20, 20));
    // Two separate strokes of two elements each, both running from the right edge to the bottom
    // edge, the longer one first.
    ASSERT_EQ(grip.elementCount(), 4);
    EXPECT_EQ(QPointF(grip.elementAt(0)), QPointF(20, 7));
    EXPECT_EQ(QPointF(grip.elementAt(1)), QPointF(7, 20));
    EXPECT_EQ(QPointF(grip.elementAt(2)), QPointF(20, 15));
    EXPECT_EQ(QPointF(grip.elementAt(3)), QPointF(15, 20));
}

TEST(ItemChromeTest, ContentByKindTestsTextBoxesBeforeNotes)
{
    using Content = CanvasItemView::Content;
    CanvasItem note = CanvasTest::note(0, 0);
    // Apart from its clear fill the box is still a complete note, so it would pass as one if notes
    // were tested first.
    CanvasItem box = note;
    box.fill = QStringLiteral("clear");
    CanvasItem pic = CanvasTest::picture(0, 0);
    CanvasItem blank = note;
    blank.text.reset();
    CanvasItem plain;
    plain.text = QStringLiteral("clip");
    CanvasItem paper = blank; // a note without text shows its placeholder on the card
    paper.color = QStringLiteral("paper");
    CanvasItem frame = CanvasTest::frame(0, 0, 10, 10);
    struct Case
    {
        CanvasItem item;
        bool hasPicture;
        bool editing;
        Content expected;
    };
    // Some items appear twice with just one flag changed: the picture falls back to a plain card
    // when there is no image to show, and cards without a note's text turn into an editor while
    // being edited.
    const QList<Case> cases {
        {frame, false, false, Content::Frame}, {note, false, false, Content::Note},
        {box, false, false, Content::TextBox}, {pic, true, false, Content::Picture},
        {pic, false, false, Content::PlainCard}, // missing or not decoded yet
        {plain, false, true, Content::TextCardEditor}, {plain, false, false, Content::PlainCard},
        {paper, false, false, Content::ColouredCard}, {paper, false, true, Content::TextCardEditor},
        {blank, false, false, Content::PlainCard}, // "yellow" is no card colour
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanvasItemView::content(c.item, c.hasPicture, c.editing), c.expected);
}

TEST(ItemChromeTest, ShadowsByKindSelectionAndCrowding)
{
    CanvasItem note = CanvasTest::note(0, 0);
    EXPECT_EQ(CanvasItemView::shadow(note, false, false), (ItemShadow {true, 0.16, 10, 4}));
    // Selection deepens the shadow of a note in all three numbers; for the selected picture below,
    // the last two stay at the values of an unselected note.
    EXPECT_EQ(CanvasItemView::shadow(note, true, false), (ItemShadow {true, 0.3, 16, 8}));
    const CanvasItem pic = CanvasTest::picture(0, 0);
    EXPECT_EQ(CanvasItemView::shadow(pic, true, false), (ItemShadow {true, 0.25, 10, 4}));
    // Crowding removes the shadow of a picture altogether.
    EXPECT_FALSE(CanvasItemView::shadow(pic, false, true).on);
    // The same note with a clear fill counts as a text box and casts no shadow, and neither does a
    // frame.
    note.fill = QStringLiteral("clear");
    EXPECT_FALSE(CanvasItemView::shadow(note, false, false).on);
    EXPECT_FALSE(CanvasItemView::shadow(CanvasTest::frame(0, 0, 1, 1), false, false).on);
}

TEST(ItemChromeTest, MipLevelIsTheSmallestNotBelowTheDeviceSize)
{
    struct Case
    {
        QSize full;
        QSizeF device;
        int levels;
        int expected;
    };
    // Each level halves the one before, so 4096 wide becomes 2048 at level 1 and 1024 at level 2.
    // A width of 1025 still needs level 1, although a height of 100 would allow a smaller one;
    // 1024 can take level 2. For 10 by 5, level 8 is 16 by 8. In the last case level 1 is 501 by
    // 251, just enough for 500 by 250.
    const QList<Case> cases {
        {{4096, 2048}, {4096, 2048}, 9, 0},
        {{4096, 2048}, {5000, 2500}, 9, 0}, // enlarged: the picture itself
        {{4096, 2048}, {2048, 1024}, 9, 1}, {{4096, 2048}, {2047, 1000}, 9, 1},
        {{4096, 2048}, {1025, 100}, 9, 1}, {{4096, 2048}, {1024, 512}, 9, 2}, {{4096, 2048}, {10, 5}, 9, 8},
        {{4096, 2048}, {10, 5}, 3, 2}, // no smaller level was built
        {{1001, 501}, {500, 250}, 5, 1}, // odd sizes round up
    };
    for (const Case &c : cases)
        EXPECT_EQ(mipLevelFor(c.full, c.device, c.levels), c.expected) << c.device.width();
}

TEST(ItemChromeTest, HalvingAveragesEachBlock)
{
    // The width is odd, so the last column has no neighbour and its block is only one pixel wide.
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(255, 255, 255, 255));
    image.setPixel(0, 1, qRgba(255, 255, 255, 255));
    image.setPixel(1, 1, qRgba(0, 0, 0, 255));
    image.setPixel(2, 0, qRgba(200, 0, 0, 255));
    image.setPixel(2, 1, qRgba(100, 0, 0, 255));
    const QImage half = halved(image);
    EXPECT_EQ(half.size(), QSize(2, 1));
    // The four pixels average (0 + 255 + 255 + 0) / 4 = 127.5, which rounds up to 128. The narrow
    // block averages its two pixels: (200 + 100) / 2 = 150.
    EXPECT_EQ(qRed(half.pixel(0, 0)), 128);
    EXPECT_EQ(qRed(half.pixel(1, 0)), 150);
    const MipChain chain = MipChain::build(QImage(100, 60, QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(chain.levels.size(), 4); // 100, 50, 25, 13
    // The next smaller level is 13 by 8, below the 20 by 12 asked for, so the 25 by 15 one is
    // used.
    EXPECT_EQ(chain.levelFor(QSizeF(20, 12)).size(), QSize(25, 15));
}
