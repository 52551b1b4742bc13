/*
 * Measures small toolbar controls and looks at the pixels CardShadow paints. The controls are
 * checked through their sizes, accessible names and clicks. Shadows are painted into transparent
 * images, where alpha above zero can come only from the shadow. The last test compares whole
 * images, so that reusing a shadow picture cannot change what is drawn.
 */
#include "ui/bar_button.h"
#include "ui/card_shadow.h"
#include "ui/hover_name.h"

#include "platform/fake/fake_platform.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(SmallControlsTest, SizesOfButtonsDividersAndPillLabels)
{
    FakePlatform fake;
    int clicks = 0;
    ToolbarIcon icon(
        QStringLiteral("minus"), QStringLiteral("Zoom out (Ctrl+-)"), std::nullopt, [&] { ++clicks; });
    BarButton button(QStringLiteral("plus"), QStringLiteral("Zoom in"), QColor(Qt::red), {});
    EXPECT_EQ(icon.size(), QSize(30, 30));
    EXPECT_EQ(button.size(), QSize(32, 32));
    EXPECT_EQ(icon.accessibleName(), QStringLiteral("Zoom out (Ctrl+-)"));
    EXPECT_TRUE(icon.findChild<HoverName *>());
    icon.click();
    EXPECT_EQ(clicks, 1);

    QWidget bar;
    auto *row = new QHBoxLayout(&bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Created without a parent; adding it to the row hands it to the bar, which deletes it.
    auto *divider = new BarDivider;
    row->addWidget(divider);
    // With margins and spacing at zero, the divider alone decides the size of the bar.
    bar.adjustSize();
    EXPECT_EQ(divider->width(), 6);
    EXPECT_EQ(divider->height(), 18);

    // The function returns a bare pointer to a button without a parent, so the test takes
    // ownership.
    const std::unique_ptr<QAbstractButton> done(pillButtonLabel(QStringLiteral("Done"), 26, 14));
    EXPECT_EQ(done->height(), 26);
    // More than twice the 14 passed in, so the text has added width of its own.
    EXPECT_GT(done->width(), 28);
    EXPECT_EQ(done->accessibleName(), QStringLiteral("Done"));
    const std::unique_ptr<QAbstractButton> undo(symbolButtonLabel(
        QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo (Ctrl+Z)"), QFont::Medium, 28, 13));
    EXPECT_EQ(undo->size(), QSize(28, 28));
    EXPECT_EQ(undo->accessibleName(), QStringLiteral("Undo (Ctrl+Z)"));
}

TEST(SmallControlsTest, AShadowOffDrawsNothingAndOnDrawsBelowTheShape)
{
    QPainterPath shape;
    // Covers 20 to 60 both ways, which the sample points below rely on.
    shape.addRect(20, 20, 40, 40);
    for (const bool on : {false, true}) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        CardShadow {on, 0.5, 8, 6}.paint(painter, shape, 1);
        painter.end();
        // Row 66 is 6 pixels below the square's lower edge at 60, and row 14 is 6 above its upper
        // edge at 20. With the shadow off both sides of each comparison are zero, so the result is
        // false, equal to on.
        EXPECT_EQ(qAlpha(image.pixel(40, 66)) > 0, on);
        EXPECT_EQ(qAlpha(image.pixel(40, 40)) > qAlpha(image.pixel(40, 14)), on);
        // 35 pixels beyond the corner in both directions, out of reach whether the shadow is on or
        // off.
        EXPECT_EQ(qAlpha(image.pixel(95, 95)), 0);
    }
    EXPECT_DOUBLE_EQ((CardShadow {false, 0.5, 8, 6}.reach()), 0);
}

TEST(SmallControlsTest, SharedShadowsDrawWhatAFreshOneDraws)
{
    const auto rounded = [](QRectF rect) {
        QPainterPath shape;
        shape.addRoundedRect(rect, 10, 10);
        return shape;
    };
    const auto painted = [](double ratio, const std::function<void(QPainter &)> &paint) {
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Shapes keep logical coordinates: at ratio 1.5 the 300 pixels cover 200 units, at 2 they
        // cover 150, enough for these shapes.
        painter.scale(ratio, ratio);
        paint(painter);
        return image;
    };
    const CardShadow look {true, 0.3, 16, 8};
    // The same shape elsewhere reuses the picture; another size, look or pixel ratio makes a new one.
    const struct
    {
        QRectF rect;
        CardShadow shadow;
        // The second case moves the first by a fraction of a pixel, and the last repeats the first
        // after others came between, so a picture kept under the wrong key would show.
        double ratio;
    } cases[] = {{QRectF(20, 20, 60, 40), look, 1.5}, {QRectF(30.5, 25, 60, 40), look, 1.5},
        {QRectF(30, 25, 70, 40), look, 1.5}, {QRectF(30, 25, 70, 40), CardShadow {true, 0.16, 10, 4}, 1.5},
        {QRectF(30, 25, 70, 40), look, 2}, {QRectF(20, 20, 60, 40), look, 1.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rect.width());
        SCOPED_TRACE(c.ratio);
        const QPainterPath shape = rounded(c.rect);
        // The expected image asks for the picture directly and paints that; the line below goes
        // through paint(), which may reuse one.
        const QImage fresh = painted(
            c.ratio, [&](QPainter &p) { c.shadow.paintPicture(p, c.shadow.picture(shape, c.ratio), shape); });
        EXPECT_EQ(painted(c.ratio, [&](QPainter &p) { c.shadow.paint(p, shape, c.ratio); }), fresh);
    }
}
