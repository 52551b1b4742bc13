#include "canvas/board/grip_pictures.h"

#include "canvas/board/item_grip.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct Look
{
    double zoom;
    double pixelRatio;
    QPointF corner; // the item's bottom-right corner in board points
    QColor ink;
    QColor under;
};

QImage board(const Look &look)
{
    QImage image(QSize(120, 90) * look.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.pixelRatio);
    image.fill(look.under);
    return image;
}

} // namespace

// A kept picture blitted must give the stroke's own pixels, wherever the grip falls within a
// device pixel, at every zoom and pixel ratio, and it must be kept where it can be.
TEST(GripPicturesTest, BlitsTheStrokesOwnPixels)
{
    const QColor white(255, 255, 255, 128);
    const QColor black(0, 0, 0, 128);
    const QColor sticky(90, 70, 10, 128);
    const QColor dark(30, 30, 34);
    const QColor paper(250, 240, 190);
    const Look looks[] = {
        {1, 1, QPointF(100, 70), white, dark}, {1, 1, QPointF(100.3, 70.7), white, dark},
        {1, 1, QPointF(99.5, 70.25), black, paper}, {1, 2, QPointF(100, 70), sticky, paper},
        {1, 2, QPointF(100.3, 70.6), white, dark}, {1, 1.25, QPointF(100, 70), white, dark},
        {1, 1.5, QPointF(97.1, 69.9), black, paper}, {0.2, 1, QPointF(100, 70), white, dark},
        {0.35, 1, QPointF(100.4, 70.1), sticky, paper}, {0.5, 2, QPointF(100, 70), white, dark},
        {1.6, 1, QPointF(100.2, 70.9), black, paper}, {2.5, 1, QPointF(100, 70), white, dark},
        {5, 2, QPointF(110, 85), sticky, paper},
        {1, 1, QPointF(125, 70), white, dark}, // over the board's right edge
    };
    for (const Look &look : looks) {
        const QRectF shown(look.corner - QPointF(60, 40), look.corner);
        QImage stroked = board(look);
        {
            QPainter painter(&stroked);
            ItemGrip::paint(painter, shown, look.zoom, look.ink);
        }
        GripPictures pictures;
        QImage blitted = board(look);
        for (int pass = 0; pass < 2; ++pass) {
            // Twice: once making the picture, once from it, over the same board.
            blitted = board(look);
            QPainter painter(&blitted);
            pictures.paint(painter, shown, look.zoom, look.ink, QRectF(0, 0, 120, 90));
        }
        const QString name = QStringLiteral("zoom %1, ratio %2 at %3,%4")
                                 .arg(look.zoom)
                                 .arg(look.pixelRatio)
                                 .arg(look.corner.x())
                                 .arg(look.corner.y());
        EXPECT_EQ(blitted, stroked) << name.toStdString();
        EXPECT_NE(stroked, board(look)) << name.toStdString();
    }
}

TEST(GripPicturesTest, KeepsOnePicturePerLookAndStaysBounded)
{
    GripPictures pictures;
    QImage image(QSize(400, 300), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QRectF board(0, 0, 400, 300);
    // Whole-point moves at zoom 1 fall on the same place within a pixel: one picture.
    for (int i = 0; i < 10; ++i)
        pictures.paint(painter, QRectF(10 + i * 20, 10, 100, 80), 1, Qt::white, board);
    EXPECT_EQ(pictures.size(), 1);
    pictures.paint(painter, QRectF(10, 10, 100, 80), 1, Qt::black, board);
    EXPECT_EQ(pictures.size(), 2);
    for (int i = 0; i < 3 * GripPictures::limit; ++i)
        pictures.paint(painter, QRectF(10 + i / 97.0, 10, 100, 80), 1, Qt::white, board);
    EXPECT_LE(pictures.size(), GripPictures::limit);
}
