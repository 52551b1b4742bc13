/*
 * Checks how the colour names and hex strings stored in canvas items become colours. Names are
 * first mapped to a palette family, which gives a strong colour and a tint; note, pen, fill and
 * text colours each have their own rules for names they don't know. The tables give the expected
 * 8-bit values, and the last tests take hex strings both ways.
 */
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_item.h"
#include "history/pin_palette.h"

#include <gtest/gtest.h>

namespace {

struct Rgb
{
    int r, g, b;
};

// The alpha is kept in steps finer than the tolerance needs: 0.002 is about half of one 8-bit
// step, 1 / 255.
void expectRgb(const QColor &color, Rgb rgb, double alpha = 1)
{
    EXPECT_EQ(color.red(), rgb.r);
    EXPECT_EQ(color.green(), rgb.g);
    EXPECT_EQ(color.blue(), rgb.b);
    EXPECT_NEAR(color.alphaF(), alpha, 0.002);
}

// A null pointer stands for a missing name, while "" is a name that is present but empty.
std::optional<QString> name(const char *text)
{
    return text ? std::optional(QString::fromLatin1(text)) : std::nullopt;
}

} // namespace

TEST(CanvasColors, NamesMapToFamiliesCaseSensitively)
{
    // "Blue" with a capital is not known and gives stone, as do the empty and the missing name.
    const std::pair<const char *, const char *> cases[] = {{"sky", "sky"}, {"blue", "sky"}, {"teal", "sky"},
        {"rose", "rose"}, {"red", "rose"}, {"pink", "rose"}, {"peach", "peach"}, {"orange", "peach"},
        {"lilac", "lilac"}, {"purple", "lilac"}, {"peri", "peri"}, {"indigo", "peri"}, {"Blue", "stone"},
        {"graphite", "stone"}, {"", "stone"}, {nullptr, "stone"}};
    for (const auto &[given, family] : cases)
        EXPECT_EQ(paletteFamily(name(given)), QLatin1String(family)) << (given ? given : "none");
}

TEST(CanvasColors, FamilyColoursAndTints)
{
    const std::tuple<const char *, Rgb, Rgb> families[]
        = {{"sky", {47, 106, 163}, {207, 233, 247}}, {"rose", {178, 38, 45}, {246, 201, 203}},
            {"peach", {154, 82, 27}, {247, 216, 191}}, {"lilac", {90, 62, 162}, {226, 215, 247}},
            {"peri", {58, 75, 166}, {212, 219, 247}}, {"stone", {74, 72, 68}, {228, 226, 222}}};
    for (const auto &[family, strong, tint] : families) {
        SCOPED_TRACE(family);
        expectRgb(paletteColor(name(family)), strong);
        expectRgb(paletteTint(name(family)), tint);
    }
    expectRgb(paletteColor(name("graphite")), {74, 72, 68});
    expectRgb(paletteTint(name("teal")), {207, 233, 247});
}

TEST(CanvasColors, NoteColoursByFillAndTheme)
{
    // A solid note looks the same in both themes: strong fill, white ink, no border.
    for (const bool light : {true, false}) {
        const StickyColors solid = stickyColors(name("blue"), true, light);
        expectRgb(solid.fill, {47, 106, 163});
        expectRgb(solid.ink, {255, 255, 255});
        EXPECT_FALSE(solid.border);
    }
    const StickyColors tinted = stickyColors(name("rose"), false, true);
    expectRgb(tinted.fill, {246, 201, 203});
    expectRgb(tinted.ink, {178, 38, 45});
    EXPECT_FALSE(tinted.border);

    // 64 % of the way from the rose tint to the dark note base (0.114, 0.114, 0.133).
    const StickyColors dark = stickyColors(name("rose"), false, false);
    EXPECT_NEAR(dark.fill.redF(), 0.36 * 246 / 255 + 0.64 * 0.114, 0.002);
    EXPECT_NEAR(dark.fill.greenF(), 0.36 * 201 / 255 + 0.64 * 0.114, 0.002);
    EXPECT_NEAR(dark.fill.blueF(), 0.36 * 203 / 255 + 0.64 * 0.133, 0.002);
    expectRgb(dark.ink, {246, 201, 203});
    // The border is optional and is read on the next line, so the test must stop here if there is
    // none.
    ASSERT_TRUE(dark.border);
    expectRgb(*dark.border, {246, 201, 203}, 0.25);
}

TEST(CanvasColors, PenFillAndInkDrawingColours)
{
    const QColor chosen(1, 2, 3);
    // Only "ink" takes the chosen colour. After "tint-" the rest is a palette name, so an empty
    // rest gives the stone tint, and other names give the strong colour of their family.
    expectRgb(inkColor(QStringLiteral("ink"), chosen), {1, 2, 3});
    expectRgb(inkColor(QStringLiteral("black"), chosen), {36, 36, 36});
    expectRgb(inkColor(QStringLiteral("white"), chosen), {255, 255, 255});
    expectRgb(inkColor(QStringLiteral("tint-sky"), chosen), {207, 233, 247});
    expectRgb(inkColor(QStringLiteral("tint-"), chosen), {228, 226, 222});
    expectRgb(inkColor(QStringLiteral("orange"), chosen), {154, 82, 27});

    EXPECT_EQ(fillColor(name("red")), pinColor(QStringLiteral("red")));
    // Palette names are not fill names: "rose" gives no fill instead of falling back to a family.
    EXPECT_FALSE(fillColor(name("rose")));
    EXPECT_FALSE(fillColor(std::nullopt));
    expectRgb(*fillColor(name("paper")), {242, 240, 235});
    expectRgb(*fillColor(name("black")), {33, 33, 33});

    expectRgb(textColor(std::nullopt, true), {255, 255, 255}, 0.38);
    expectRgb(textColor(name("black"), false), {0, 0, 0});
    EXPECT_EQ(textColor(name("teal"), false), *pinColor(QStringLiteral("teal")));
    // A name that is not a text colour gives opaque white.
    expectRgb(textColor(name("rose"), false), {255, 255, 255});
}

TEST(CanvasColors, HexTextColours)
{
    // The first character can be anything, but exactly six hex digits must follow. "# 12345" has
    // the right length and fails on the space.
    const std::pair<const char *, std::optional<Rgb>> cases[] = {{"#FF8000", Rgb {255, 128, 0}},
        {"xFF8000", Rgb {255, 128, 0}}, {"#ff8000", Rgb {255, 128, 0}}, {"#FFF", std::nullopt},
        {"#FF80000", std::nullopt}, {"#GG8000", std::nullopt}, {"# 12345", std::nullopt}};
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        CanvasItem item;
        item.textColor = QString::fromLatin1(text);
        const auto color = hexColor(item);
        ASSERT_EQ(color.has_value(), expected.has_value());
        if (expected)
            expectRgb(*color, *expected);
    }
    EXPECT_FALSE(hexColor(CanvasItem {}));
}

TEST(CanvasColors, HexStringsTruncateTheSrgbComponents)
{
    // Components are cut, not rounded: 0.5 * 255 = 127.5 gives 7F, and 0.999 * 255 = 254.7 gives
    // FE. An invalid colour is written as white.
    const std::pair<QColor, const char *> cases[] = {
        {QColor(255, 0, 0), "#FF0000"},
        {QColor::fromRgbF(0.5f, 0.5f, 0.5f), "#7F7F7F"},
        {QColor(18, 52, 86), "#123456"},
        {QColor(128, 128, 128), "#808080"},
        {QColor::fromHsv(240, 255, 255), "#0000FF"},
        {QColor::fromRgbF(0.999f, 0.001f, 0.0f), "#FE0000"},
        {QColor(), "#FFFFFF"},
    };
    for (const auto &[color, text] : cases)
        EXPECT_EQ(hexString(color), QLatin1String(text)) << text;
    // Every 8-bit colour comes back as it was read.
    for (int v = 0; v < 256; ++v) {
        CanvasItem item;
        // Red and green run through all 256 values. Because the hex string truncates, a component
        // that came out a hair under its whole number would return one lower.
        item.textColor = hexString(QColor(v, 255 - v, v / 2));
        ASSERT_EQ(hexColor(item), QColor(v, 255 - v, v / 2)) << v;
    }
}
