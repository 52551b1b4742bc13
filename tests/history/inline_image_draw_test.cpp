/*
 * Checks that drawImageInline gives exactly the pixels of a single QPainter::drawImage, and that
 * it finishes while every thread of Qt's global pool is blocked. Both tests run one table of cases
 * through a helper that paints a generated picture, scaled and turned, onto a black target with
 * whichever draw function it is given.
 */
#include "history/inline_image_draw.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Colours change from pixel to pixel, so a row or column taken from the wrong place alters the
// result. Alpha is full, so the premultiplied format stores the colours unchanged.
QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7 + y * 3) & 0xff, (x * y) & 0xff, (x ^ y) & 0xff, 0xff));
    }
    return image;
}

struct Case
{
    const char *name;
    bool antialiased;
    double scale;
    double turn;
};

QImage drawn(const Case &c, const std::function<void(QPainter &, const QRectF &, const QImage &)> &draw)
{
    QImage target(600, 500, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    const QImage picture = pattern(QSize(300, 225));
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
    // The fractional origin puts the edges between pixels, where rounding differences would show.
    const QRectF rect(40.3, 30.6, 300 * c.scale, 225 * c.scale);
    // Turns about the rectangle's centre. At scale 1.3 the 390 by 292.5 rectangle, turned a
    // quarter, spans about -18 to 372 vertically, so that case is also clipped at the top.
    painter.translate(rect.center());
    painter.rotate(c.turn);
    painter.translate(-rect.center());
    draw(painter, rect, picture);
    return target;
}

const Case cases[] = {
    {"reduced", false, 0.77, 0},
    {"enlarged", false, 1.6, 0},
    {"antialiased", true, 1.3, 0},
    {"quarter turn", true, 1.3, 90},
};

} // namespace

TEST(InlineImageDrawTest, DrawsThePixelsOfOneDraw)
{
    for (const Case &c : cases) {
        const QImage whole = drawn(c, [](QPainter &painter, const QRectF &rect, const QImage &image) {
            painter.drawImage(rect, image);
        });
        const QImage banded = drawn(c, [](QPainter &painter, const QRectF &rect, const QImage &image) {
            drawImageInline(painter, rect, image);
        });
        EXPECT_EQ(whole, banded) << c.name;
    }
}

TEST(InlineImageDrawTest, NeverWaitsForQtsThreadPool)
{
    // Every thread of the pool busy until released (or, should the draw wait for one, until the
    // deadline gives up): a draw that hands a fill to the pool returns only after the deadline.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore running;
    QSemaphore release;
    std::atomic<bool> gaveUp = false;
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            running.release();
            // The wait ends after 20 seconds, so a draw that depends on the pool fails the test
            // instead of hanging it.
            if (!release.tryAcquire(1, 20000))
                gaveUp = true;
        });
    }
    // Drawing starts only once every task has reported that it runs, which leaves no pool thread
    // idle.
    running.acquire(threads);
    for (const Case &c : cases) {
        drawn(c, [](QPainter &painter, const QRectF &rect, const QImage &image) {
            drawImageInline(painter, rect, image);
        });
    }
    EXPECT_FALSE(gaveUp);
    release.release(threads);
    // The tasks hold references to this function's locals and must end before those go.
    pool->waitForDone();
}
