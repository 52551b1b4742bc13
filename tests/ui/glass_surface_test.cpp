/*
 * Checks the outlines, colours and painting of glass surfaces. The shape tests probe paths with
 * single points near corners and edges, where a wrong curve shows first. The surface tests wrap a
 * fixed-size content widget, then compare geometry or rendered pixels with what surfaceColors
 * gives. Opacity depends on whether the fake platform reports a compositor.
 */
#include "ui/glass_surface.h"

#include "platform/fake/fake_platform.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps Qt from filling the widget's background
    // first, so pixels the surface doesn't paint stay at alpha 0.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(SurfaceShapeTest, ContinuousCornersStayInTheFrameAndEaseIntoTheEdges)
{
    const QRectF frame(0, 0, 480, 520);
    const QPainterPath path = continuousRoundedRect(frame, 26);
    EXPECT_EQ(path.boundingRect(), frame);
    EXPECT_FALSE(path.contains(QPointF(1, 1)));
    // The curve passes the corner's diagonal about where a circular arc of the radius does
    // (7.6 points in), and it still curves where a circular corner would already be straight.
    EXPECT_FALSE(path.contains(QPointF(7, 7)));
    EXPECT_TRUE(path.contains(QPointF(8.5, 8.5)));
    // A circular corner of radius 26 would be straight by x = 26, yet at 30 the outline is still
    // more than 0.2 below the top edge. By 45 it has come within 0.2.
    EXPECT_FALSE(path.contains(QPointF(30, 0.2)));
    EXPECT_TRUE(path.contains(QPointF(45, 0.2)));
    // A radius too large for the sides shrinks instead of crossing over.
    const QRectF small(10, 10, 40, 20);
    EXPECT_EQ(continuousRoundedRect(small, 100).boundingRect(), small);
    EXPECT_TRUE(continuousRoundedRect(small, 100).contains(small.center()));
}

TEST(SurfaceShapeTest, EveryShapeFillsItsFrame)
{
    const QRectF frame(0, 0, 250, 44);
    for (const SurfaceShape &shape :
        {SurfaceShape::rectangle(), SurfaceShape::roundedRectangle(26), SurfaceShape::capsule()})
        EXPECT_EQ(shape.path(frame).boundingRect(), frame);
    EXPECT_EQ(SurfaceShape::circle().path(QRectF(0, 0, 30, 30)).boundingRect(), QRectF(0, 0, 30, 30));
    // Capsule ends are half circles.
    EXPECT_FALSE(SurfaceShape::capsule().path(frame).contains(QPointF(3, 3)));
    // At height 44 the left end is centred on (22, 22) with radius 22. The point (3, 3) is about
    // 26.9 from that centre and so outside, while (22, 2) is 20 away and inside.
    EXPECT_TRUE(SurfaceShape::capsule().path(frame).contains(QPointF(22, 2)));
}

TEST(GlassSurfaceTest, TakesExactlyTheContentFrame)
{
    // Declared before the surface so that it is destroyed after it; locals go in reverse order.
    FakePlatform fake;
    auto *content = new QLabel(QStringLiteral("Waiting"));
    content->setFixedSize(250, 44);
    GlassSurface surface(content, SurfaceShape::capsule());
    surface.show();
    EXPECT_EQ(surface.size(), QSize(250, 44));
    EXPECT_EQ(content->geometry(), QRect(0, 0, 250, 44));
}

TEST(GlassSurfaceTest, FillIsOpaqueWithoutACompositor)
{
    EXPECT_EQ(surfaceColors(false, true).fill.alphaF(), surfaceColors(true, true).fill.alphaF());
    EXPECT_LT(surfaceColors(false, true).fill.alpha(), 255);
    for (const bool dark : {false, true}) {
        const SurfaceColors translucent = surfaceColors(dark, true);
        const SurfaceColors opaque = surfaceColors(dark, false);
        EXPECT_EQ(opaque.fill.alpha(), 255);
        // QColor::rgb() ignores the alpha channel, so this compares the colours alone: losing the
        // compositor may change a fill's opacity but not its hue.
        EXPECT_EQ(opaque.fill.rgb(), translucent.fill.rgb());
        EXPECT_EQ(translucent.hairline, QColor::fromRgbF(1, 1, 1, 0.12f));
        EXPECT_EQ(opaque.hairline, translucent.hairline);
    }
    EXPECT_NE(surfaceColors(true, true).fill.rgb(), surfaceColors(false, true).fill.rgb());
}

TEST(GlassSurfaceTest, PaintsTheFillInsideTheShapeOnly)
{
    FakePlatform fake;
    for (const bool compositing : {true, false}) {
        // Set before the surface is built, so the surface sees the same state from construction to
        // painting.
        fake.fakeScreens.compositing = compositing;
        auto *content = new QWidget();
        content->setFixedSize(200, 100);
        GlassSurface surface(content, SurfaceShape::roundedRectangle(26));
        // The surface isn't shown here, so it has to be sized explicitly; render() takes the image
        // size from it.
        surface.adjustSize();
        const QImage image = render(surface);
        // The first argument selects the light colours, so the comparison relies on the fake
        // platform's default appearance being light.
        const QColor expected = surfaceColors(false, compositing).fill;
        // One step of alpha is allowed for rounding. The centre must carry the fill, while (1, 1)
        // lies outside the 26-point corner and must stay clear even when the fill is opaque.
        EXPECT_NEAR(image.pixelColor(100, 50).alpha(), expected.alpha(), 1) << compositing;
        EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << compositing;
        // The hairline lies over the content along the straight edges.
        EXPECT_GT(image.pixelColor(100, 0).alpha(), 0) << compositing;
    }
}
