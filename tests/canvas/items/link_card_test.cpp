/*
 * Checks the host name shown for a link and the layout of its card. The layout is computed from
 * the item, a rectangle, a scale and a flag for a preview, and returns finished rectangles, fonts
 * and lines of text that can be compared without painting.
 */
#include "canvas/model/canvas_item.h"
#include "canvas/model/link_card_layout.h"

#include <gtest/gtest.h>

TEST(LinkCard, DisplayHost)
{
    // Text with no host in it, such as a plain phrase or a mail address, comes back whole, and an
    // absent address gives an empty string.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("https://www.example.com/a"), QStringLiteral("example.com")},
        // Only a leading "www." goes.
        {QStringLiteral("https://awww.example.com/"), QStringLiteral("awww.example.com")},
        {QStringLiteral("https://docs.www.example.com"), QStringLiteral("docs.www.example.com")},
        {QStringLiteral("not a url"), QStringLiteral("not a url")},
        {QStringLiteral("mailto:someone@example.com"), QStringLiteral("mailto:someone@example.com")},
        {std::nullopt, QString()},
    };
    for (const auto &[url, host] : cases)
        EXPECT_EQ(LinkCardLayout::displayHost(url), host)
            << url.value_or(QStringLiteral("absent")).toStdString();
}

TEST(LinkCard, TitlesAndSizes)
{
    CanvasItem item;
    item.kind = QStringLiteral("link");
    item.url = QStringLiteral("https://www.example.com/page");
    const QRectF shown(0, 0, 280, 400);
    auto card = LinkCardLayout::make(item, shown, 1, false);
    EXPECT_EQ(card.titleLines, QStringList {*item.url}) << "without a fetched title the address stands";
    EXPECT_EQ(card.hostText, QStringLiteral("example.com"));
    // No preview: the card is the item, its caption in the middle.
    EXPECT_EQ(card.card, shown);
    EXPECT_NEAR((card.title.top() + card.host.bottom()) / 2, shown.center().y(), 0.5);

    item.linkTitle
        = QStringLiteral("A very long page title that goes on and on, far longer than two lines of "
                         "this card could ever hold at this width");
    card = LinkCardLayout::make(item, shown, 1, true);
    // A title that is too long is cut to two lines, and the second ends in an ellipsis (U+2026).
    ASSERT_EQ(card.titleLines.size(), 2);
    EXPECT_TRUE(card.titleLines[1].endsWith(QChar(0x2026)));
    EXPECT_EQ(card.card, shown);
    // With a preview the caption is no longer centred but starts 12 below the picture.
    EXPECT_NEAR(card.preview.bottom() + 12, card.title.top(), 0.01);

    // The rectangle is halved together with the scale. Font sizes keep their fraction: 6.5 and 5.5
    // are not rounded to whole points.
    const auto half = LinkCardLayout::make(item, QRectF(0, 0, 140, 200), 0.5, true);
    EXPECT_EQ(half.radius, 6);
    EXPECT_EQ(half.titleFont.pointSizeF(), 6.5);
    EXPECT_EQ(half.hostFont.pointSizeF(), 5.5);
    EXPECT_EQ(half.title.left(), 6);
}
