#include "canvas/items/item_slot.h"
#include "canvas/items/text_box_content.h"
#include "canvas/items/text_box_layout.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/text_item_font.h"

#include <QFontInfo>
#include <gtest/gtest.h>

TEST(TextItemFont, SizesWeightsAndFamilies)
{
    struct Case
    {
        std::optional<QString> font;
        std::optional<bool> bold;
        double zoom;
        double size;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 2, 36, QFont::Medium},
        {QStringLiteral("system"), true, 1, 18, QFont::Bold},
        {QStringLiteral("serif"), std::nullopt, 0.5, 9, QFont::Medium},
        {QStringLiteral("rounded"), false, 1, 18, QFont::Medium},
        {QStringLiteral("mono"), std::nullopt, 1, 18, QFont::Medium},
        {QStringLiteral("American Typewriter"), std::nullopt, 1, 18, QFont::Normal},
        {QStringLiteral("American Typewriter"), true, 1, 18, QFont::Bold},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.font.value_or(QStringLiteral("absent")).toStdString());
        CanvasItem item;
        item.font = c.font;
        item.bold = c.bold;
        const QFont font = textItemFont(item, c.zoom);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.size);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_FALSE(font.italic());
        // The store measures with the same font at zoom 1.
        EXPECT_EQ(CanvasStore::textFont(item), textItemFont(item, 1));
    }
    CanvasItem mono;
    mono.font = QStringLiteral("mono");
    mono.italic = true;
    EXPECT_EQ(QFontInfo(textItemFont(mono, 1)).fixedPitch(), true);
    EXPECT_TRUE(textItemFont(mono, 1).italic());
}

TEST(TextItemFont, Alignments)
{
    const std::pair<std::optional<QString>, Qt::Alignment> cases[] = {
        {QStringLiteral("center"), Qt::AlignHCenter},
        {QStringLiteral("right"), Qt::AlignRight},
        {QStringLiteral("left"), Qt::AlignLeft},
        {QStringLiteral("justified"), Qt::AlignLeft},
        {std::nullopt, Qt::AlignLeft},
    };
    for (const auto &[align, expected] : cases) {
        CanvasItem item;
        item.align = align;
        EXPECT_EQ(textItemAlignment(item), expected);
        EXPECT_EQ(textItemFrameAlignment(item), expected | Qt::AlignTop);
    }
}

TEST(TextBox, LayoutInsetsAndColour)
{
    CanvasItem item;
    item.textColor = QStringLiteral("#FF8000");
    const TextBoxLayout layout = TextBoxLayout::of(item, QRectF(100, 100, 200, 80), 2, Qt::white);
    // 6 x zoom all round, and 5 unzoomed points more on the left and right.
    EXPECT_EQ(layout.textRect, QRectF(117, 112, 166, 56));
    EXPECT_EQ(layout.color, QColor(255, 128, 0));
    item.textColor.reset();
    EXPECT_EQ(TextBoxLayout::of(item, QRectF(0, 0, 100, 50), 1, Qt::black).color, QColor(Qt::black));
}

TEST(TextBox, Outline)
{
    struct Case
    {
        bool hovering, selected, editing;
        double opacity; // 0: none
        bool dashed;
    };
    const Case cases[] = {
        {false, false, false, 0, false},
        {true, false, false, 0.22, true},
        {false, true, false, 0.45, true},
        {true, true, false, 0.45, true},
        {false, true, true, 0.45, false},
        {true, false, true, 0.45, false},
    };
    for (const Case &c : cases) {
        const QPen pen = TextBoxContent::outlinePen(c.hovering, c.selected, c.editing, Qt::black);
        if (c.opacity == 0) {
            EXPECT_EQ(pen.style(), Qt::NoPen);
            continue;
        }
        EXPECT_NEAR(pen.color().alphaF(), c.opacity, 0.01);
        EXPECT_EQ(pen.widthF(), 1);
        EXPECT_EQ(pen.style() == Qt::CustomDashLine, c.dashed);
        if (c.dashed) {
            EXPECT_EQ(pen.dashPattern(), (QList<qreal> {5, 4}));
        }
    }
}

TEST(TextBox, AColouredBoxStaysATextBox)
{
    CanvasItem box;
    box.text = QStringLiteral("hi");
    box.fill = QStringLiteral("clear");
    box.color = QStringLiteral("rose");
    EXPECT_EQ(CanvasItemView::content(box, false, false), CanvasItemView::Content::TextBox);
    EXPECT_EQ(accessibilityLabel(box), QStringLiteral("Text, hi"));
    EXPECT_EQ(CanvasItemView::shadow(box, false, false).on, false);
}
