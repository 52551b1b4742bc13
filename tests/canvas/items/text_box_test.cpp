/*
 * Checks the font, alignment, insets, colours and outline of text boxes, and that text fitted by
 * the store stays inside its box. Most tests compare values computed from a CanvasItem with
 * tables. The last one goes the whole way: it makes boxes from a seeded generator, lets
 * CanvasStore fit their height at zoom 1, paints them through TextBoxContent at several zooms and
 * pixel ratios, and looks for ink below the bottom edge. This relies on the store and the painting
 * using the same font, which the font test checks.
 */
#include "canvas/items/item_slot.h"
#include "canvas/items/text_box_content.h"
#include "canvas/items/text_box_layout.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/canvas_store_support.h"
#include "canvas/model/text_item_font.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

namespace {

// The rows of `image` that hold any ink.
std::pair<int, int> inkedRows(const QImage &image)
{
    // -1 stands for no ink, so an empty picture gives {-1, -1}.
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) > 0) {
                // The first inked row is set once and the last is moved on with each inked row:
                // ink on rows 3 to 7 gives {3, 7}. One pixel settles a row, hence the break.
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// The box drawn as the board draws an item: canvas units on a 72-dpi image, scaled by the zoom
// and the pixel ratio. It is drawn 200 units taller than it is, so that nothing it would draw
// is cut at its bottom edge.
QImage drawn(CanvasItem box, double zoom, double ratio)
{
    // The box was passed by value, so the caller's copy keeps the fitted height it is compared
    // with.
    box.height += 200;
    const double scale = zoom * ratio;
    // Rounding up keeps the last, partly covered row and column in the picture.
    QImage image(int(std::ceil(box.width * scale)), int(std::ceil(box.height * scale)),
        QImage::Format_ARGB32_Premultiplied);
    // 72 dots per inch are 72 / 0.0254, about 2835 dots per metre. At this density a font's point
    // is one canvas unit.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    // Set after the scale, so the shift is in canvas units and brings the box's corner to the
    // picture's corner.
    painter.translate(-box.x, -box.y);
    ItemPaintContext context;
    context.zoom = zoom;
    context.pixelRatio = ratio;
    TextBoxContent().paint(painter, box, context);
    return image;
}

} // namespace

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
    // The size is 18 times the zoom when the item has none of its own. Without bold, the built-in
    // names give Medium and a font family given by name gives Normal; bold gives Bold for both.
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
    // QFontInfo tells about the font the system really found, not the one asked for.
    EXPECT_EQ(QFontInfo(textItemFont(mono, 1)).fixedPitch(), true);
    EXPECT_TRUE(textItemFont(mono, 1).italic());
}

TEST(TextItemFont, Alignments)
{
    // An unknown word such as "justified" and a missing alignment both fall back to left.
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
    // At zoom 2 the insets are (6 + 5) * 2 = 22 at the sides and 6 * 2 = 12 above and below. So x
    // is 122, y is 112, the width 200 - 44 = 156 and the height 80 - 24 = 56.
    const TextBoxLayout layout = TextBoxLayout::of(item, QRectF(100, 100, 200, 80), 2, Qt::white);
    // 6 x zoom all round, and 5 x zoom more on the left and right: the idle lines' insets.
    EXPECT_EQ(layout.textRect, QRectF(122, 112, 156, 56));
    EXPECT_EQ(layout.color, QColor(255, 128, 0));
    // Without a text colour of its own the box takes the colour passed in.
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
    // Selected wins over hovering, and editing wins over both: it keeps the stronger opacity but
    // makes the line solid.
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
            // Qt counts dashes in pen widths. At width 1 this is 5 on and 4 off.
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
    // The clear fill makes the item a text box; the colour, which a note would use, must not turn
    // it into one or give it a shadow.
    EXPECT_EQ(CanvasItemView::content(box, false, false), CanvasItemView::Content::TextBox);
    EXPECT_EQ(accessibilityLabel(box), QStringLiteral("Text, hi"));
    EXPECT_EQ(CanvasItemView::shadow(box, false, false).on, false);
}

// Boxes fitted at zoom 1 keep every line whole at other zooms and pixel ratios: the lines are
// drawn with the height the store fitted, not set again at each size.
TEST(TextBox, FittedLinesStayInsideTheBoxAtEveryZoom)
{
    FakePlatform fake;
    QTemporaryDir folder;
    const QStringList words = {QStringLiteral("the"), QStringLiteral("board"), QStringLiteral("quietly"),
        QStringLiteral("holds"), QStringLiteral("Wednesday's"), QStringLiteral("plan,"), QStringLiteral("a"),
        QStringLiteral("sketch"), QStringLiteral("of"), QStringLiteral("typography"), QStringLiteral("WWW"),
        QStringLiteral("jig"), QStringLiteral("42%"), QStringLiteral("illustrated"),
        QStringLiteral("gl\u00F6\u00DF")};
    const QStringList fonts = {QStringLiteral("system"), QStringLiteral("serif"), QStringLiteral("rounded"),
        QStringLiteral("mono"), QStringLiteral("Georgia"), QStringLiteral("Palatino")};
    const double sizes[] = {12, 14, 16, 18, 24, 32};
    // The standard fixes what mt19937 returns for a seed. A plain remainder is used on it because
    // the standard's distributions may differ between libraries.
    std::mt19937 random(50);
    const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    int cut = 0;
    constexpr int boxes = 24;
    for (int n = 0; n < boxes; ++n) {
        CanvasItem box;
        box.id = QUuid::createUuid();
        box.fill = QStringLiteral("clear");
        box.x = 10 + pick(50);
        box.y = 10 + pick(50);
        box.width = 120 + pick(300);
        // Far too low for any text, so a height that holds the lines can only come from
        // fitTextHeight.
        box.height = 1;
        box.font = fonts[pick(int(fonts.size()))];
        // The 6 here and the 15 for the words are the lengths of the lists, and must change with
        // them.
        box.fontSize = sizes[pick(6)];
        if (pick(3) == 0)
            box.bold = true;
        if (pick(4) == 0)
            box.italic = true;
        QString text;
        // 6 to 35 words. About one gap in nine is a line break, so both wrapped and forced lines
        // occur.
        for (int w = 0, count = 6 + pick(30); w < count; ++w)
            text += (w == 0                ? QString()
                            : pick(9) == 0 ? QStringLiteral("\n")
                                           : QStringLiteral(" "))
                + words[pick(15)];
        box.text = text;
        CanvasStore store(folder.path());
        store.setItems({box});
        store.fitTextHeight(box.id);
        // The store fits its own copy, so the box is read back to get the new height.
        box = store.items().constFirst();
        for (const double zoom : {0.41, 0.5, 1.0, 1.25, 2.0}) {
            for (const double ratio : {1.0, 2.0}) {
                const QImage image = drawn(box, zoom, ratio);
                const auto [first, last] = inkedRows(image);
                // With no ink at all, last would be -1 and the check below would pass without
                // text.
                ASSERT_GE(first, 0);
                // The box ends at this row on the device; nothing may be drawn below it.
                const double bottom = box.height * zoom * ratio;
                // A partly covered row still belongs to the box. With a bottom of 20.5, row 20 may
                // hold ink and row 21 may not.
                if (last >= std::ceil(bottom)) {
                    // Failures are counted and the loop goes on, so one run reports each box, zoom
                    // and ratio that is cut.
                    ++cut;
                    ADD_FAILURE() << "box " << n << " (" << text.toStdString() << ", " << box.width << " x "
                                  << box.height << ", " << box.font->toStdString() << " " << *box.fontSize
                                  << ") at zoom " << zoom << " ratio " << ratio << " inks row " << last
                                  << " of " << bottom;
                }
            }
        }
    }
    EXPECT_EQ(cut, 0);
}
