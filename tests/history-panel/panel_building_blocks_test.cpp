/*
 * Checks the small widgets and lookups the history panel is drawn from, each on its own. Sizes are
 * compared with numbers worked out from the widget's own font, so the tests hold on machines with
 * different fonts. The symbol test needs the real icon font to be loaded, since it tells a known
 * icon from a missing one by the width of the drawn text.
 */
#include "history-panel/section_header.h"
#include "ui/action_tile.h"
#include "ui/appearance.h"
#include "ui/key_hint.h"
#include "platform/symbol_images.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

TEST(ActionTileTest, TheWholeSquareTakesClicks)
{
    int clicks = 0;
    ActionTile tile(QStringLiteral("pin"), Qt::red, QStringLiteral("Pin"), [&clicks] { ++clicks; });
    EXPECT_EQ(tile.size(), QSize(24, 24));
    EXPECT_EQ(tile.toolTip(), QStringLiteral("Pin"));
    EXPECT_EQ(tile.focusPolicy(), Qt::NoFocus);
    // In a 24 by 24 tile the pixels run from 0 to 23, so the first two points are its outermost
    // corners. A click lost in a margin would leave the count below 3.
    for (const QPoint corner : {QPoint(0, 0), QPoint(23, 23), QPoint(12, 12)})
        QTest::mouseClick(&tile, Qt::LeftButton, {}, corner);
    EXPECT_EQ(clicks, 3);
}

TEST(KeyHintTest, TheCapGrowsWithItsText)
{
    KeyHint narrow(QStringLiteral("↩"), QStringLiteral("paste"));
    KeyHint wide(QStringLiteral("⌃⌥⇧V"), QStringLiteral("open"));
    EXPECT_EQ(wide.key(), QStringLiteral("⌃⌥⇧V"));
    EXPECT_EQ(wide.label(), QStringLiteral("open"));
    // Taken from the wide cap but also used for the narrow one's height below, so both caps must
    // share a font.
    const QFontMetrics metrics(wide.cap()->font());
    EXPECT_EQ(wide.cap()->sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("⌃⌥⇧V")) + 10);
    EXPECT_LT(narrow.cap()->sizeHint().width(), wide.cap()->sizeHint().width());
    EXPECT_EQ(narrow.cap()->sizeHint().height(), metrics.height() + 4);
}

TEST(SectionHeaderTest, ShowsTheTitleInCapitals)
{
    // The last two cases pin the mapping down: Turkish rules would give "istanbul" a dotted
    // capital, and "straße" grows from six letters to seven.
    struct Case
    {
        QString title;
        QString shown;
    };
    // Upper-casing follows Unicode's default mapping, not the user's language.
    for (const Case &c : {Case {"Pinned", "PINNED"}, Case {"Recent", "RECENT"}, Case {"istanbul", "ISTANBUL"},
             Case {"straße", "STRASSE"}})
        EXPECT_EQ(SectionHeader(c.title).text(), c.shown);
    const SectionHeader header(QStringLiteral("Pinned"));
    EXPECT_EQ(header.contentsMargins(), QMargins(4, 6, 4, 0));
    // Stored in 64ths of a point.
    EXPECT_NEAR(header.font().letterSpacing(), 0.6, 1.0 / 64);
    EXPECT_EQ(header.font().letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_EQ(header.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST(AdaptiveSurfaceColorTest, FollowsTheAppearance)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QPalette light;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    EXPECT_EQ(adaptiveSurfaceColor().resolved(dark), QColor::fromRgbF(0.1f, 0.1f, 0.11f, 1.0f));
    EXPECT_EQ(adaptiveSurfaceColor().resolved(light), QColor(Qt::white));
    // One value, made once.
    EXPECT_EQ(&adaptiveSurfaceColor(), &adaptiveSurfaceColor());
}

TEST(SymbolImagesTest, EverySymbolIsOneGlyphOfTheIconFont)
{
    const QFont font = SymbolImages::font(24);
    // Stops the test here when the font is not loaded, because widths measured in a substitute
    // font would say nothing.
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("Material Icons"));
    const QFontMetricsF metrics(font);
    for (const QString &name : SymbolImages::symbolNames()) {
        const QString ligature = SymbolImages::ligature(name);
        // A ligature the font lacks is drawn as its letters, many glyphs wide.
        EXPECT_LE(metrics.horizontalAdvance(ligature), 24.5)
            << name.toStdString() << " " << ligature.toStdString();
    }
    // The counter-check: a name without a ligature measures more than two icons wide, so the limit
    // in the loop can really fail.
    EXPECT_GT(metrics.horizontalAdvance(QStringLiteral("no_such_icon")), 48);
    EXPECT_TRUE(SymbolImages::ligature(QStringLiteral("no.such.symbol")).isEmpty());
}
