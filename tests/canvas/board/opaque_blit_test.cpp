/*
 * Draws a card image onto a painted background twice, once as a plain blend and once through
 * drawWithOpaqueMiddle, and requires the two results to match. Each case builds its image, asks
 * opaqueMiddle for a rectangle, checks that rectangle's pixels and size, then passes it on to the
 * second drawing. The rectangle is in the image's own pixels, while positions and clips are in
 * logical units.
 */
#include "canvas/board/opaque_blit.h"

#include "ui/card_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace {

// A rounded card with its shadow, as the board renders one, at a pixel ratio.
QImage card(double ratio, const QColor &fill, bool shadow)
{
    QImage image(QSize(140, 110) * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the shape below keeps logical coordinates at every ratio.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels, so the area around the card must be cleared.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The fractional origin leaves partly covered edge pixels at ratio 1, which must be blended.
    shape.addRoundedRect(QRectF(20.5, 15.25, 100, 70), 8, 8);
    if (shadow)
        CardShadow {true, 0.25, 10, 4}.paint(painter, shape, ratio);
    painter.fillPath(shape, fill);
    return image;
}

QImage underneath(double ratio)
{
    // Not one colour: a frame and another card beneath, so that every blend shows.
    QImage image(QSize(200, 160) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(28, 28, 30));
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 60, 200, 100), QColor(200, 90, 40, 140));
    painter.fillRect(QRectF(90, 0, 40, 160), QColor(250, 240, 200));
    return image;
}

} // namespace

TEST(OpaqueBlitTest, CopyingTheOpaqueMiddleGivesTheBlendsOwnPixels)
{
    struct Case
    {
        const char *name;
        double ratio;
        QColor fill;
        bool shadow;
        QPointF at;
        QRectF clip;
        bool middle; // an opaque middle is found
    };
    // In the clipped case the card spans x -9.5 to 90.5 and y 55.25 to 125.25, so the target's
    // left edge and the clip's bottom at 120 cut it.
    const Case cases[] = {
        {"card with its shadow", 1, QColor(250, 235, 150), true, QPointF(10, 12), QRectF(0, 0, 200, 160),
            true},
        {"at ratio 2", 2, QColor(250, 235, 150), true, QPointF(10.5, 12), QRectF(0, 0, 200, 160), true},
        {"clipped through the middle", 1, QColor(90, 140, 230), false, QPointF(-30, 40),
            QRectF(0, 0, 95, 120), true},
        {"see-through card", 1, QColor(90, 140, 230, 200), true, QPointF(10, 12), QRectF(0, 0, 200, 160),
            false},
        {"at ratio 1.5, drawn whole", 1.5, QColor(250, 235, 150), true, QPointF(10, 12),
            QRectF(0, 0, 200, 160), true},
    };
    for (const Case &c : cases) {
        const QImage image = card(c.ratio, c.fill, c.shadow);
        const QRect opaque = opaqueMiddle(image);
        EXPECT_EQ(!opaque.isEmpty(), c.middle) << c.name;
        // Bounds are inclusive; an empty rectangle runs no checks. A failed ASSERT ends the whole
        // test, later cases included.
        for (int y = opaque.top(); y <= opaque.bottom(); ++y) {
            for (int x = opaque.left(); x <= opaque.right(); ++x)
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << c.name;
        }
        if (c.middle) {
            EXPECT_GT(opaque.width() * opaque.height(), image.width() * image.height() / 3) << c.name;
        }

        QImage blended = underneath(c.ratio);
        QImage copied = underneath(c.ratio);
        for (QImage *target : {&blended, &copied}) {
            QPainter painter(target);
            painter.setClipRect(c.clip);
            if (target == &blended)
                painter.drawImage(c.at, image);
            else
                drawWithOpaqueMiddle(painter, c.at, image, opaque);
            // The caller's painter must come back in its default mode.
            EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver) << c.name;
        }
        // Exact comparison, with no tolerance for rounding.
        EXPECT_EQ(copied, blended) << c.name;
    }
}
