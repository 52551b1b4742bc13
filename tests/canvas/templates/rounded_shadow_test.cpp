#include "canvas/templates/rounded_shadow.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The largest difference of alpha between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    }
    return largest;
}

struct Look
{
    const char *name;
    QSize size;
    double corner;
    int blur;
    double opacity;
};

// The gallery's panel and card looks at scale 1, a narrow window's scale 0.4, and one too small
// for its corners to be apart.
const Look looks[] = {
    {"panel", {900, 640}, 24, 30, 0.4},
    {"small panel", {360, 256}, 9.6, 12, 0.4},
    {"card", {418, 240}, 12, 6, 0.2},
    {"focused card", {424, 244}, 12, 14, 0.45},
    {"tiny", {30, 20}, 12, 14, 0.45},
};

TEST(RoundedShadow, StretchedPieceLooksLikeTheWholeBlur)
{
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        const RoundedShadow shadow(look.corner, look.blur, look.opacity);
        const QImage whole = blurredRoundedRect(look.size, look.corner, look.blur, look.opacity);
        const QImage stretched = shadow.picture(look.size);
        ASSERT_EQ(stretched.size(), whole.size());
        EXPECT_LE(largestDifference(stretched, whole), 1);
        // A shadow, not an empty picture: the inside of a large one is as dark as asked.
        const QPoint middle(whole.width() / 2, whole.height() / 2);
        if (look.size.height() > 4 * look.blur) {
            EXPECT_NEAR(qAlpha(stretched.pixel(middle)), 255 * look.opacity, 1);
        }
    }
}

TEST(RoundedShadow, DrawnWithoutInsideLeavesOnlyWhatTheRectangleCovers)
{
    const Look look = looks[3];
    const RoundedShadow shadow(look.corner, look.blur, look.opacity);
    const QSize canvas = look.size + QSize(100, 100);
    QImage full(canvas, QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::transparent);
    QImage ring = full;
    const QRect rect(QPoint(50, 50), look.size);
    for (auto [image, inside] : {std::pair {&full, true}, std::pair {&ring, false}}) {
        QPainter p(image);
        shadow.draw(p, rect, inside);
    }
    // The corners of a rounded rectangle show what lies under them.
    const QRect covered
        = rect.adjusted(int(look.corner), int(look.corner), -int(look.corner), -int(look.corner));
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (!covered.contains(x, y)) {
                ASSERT_EQ(ring.pixel(x, y), full.pixel(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(qAlpha(ring.pixel(rect.center())), 0);
    EXPECT_GT(qAlpha(full.pixel(rect.center())), 0);
}

} // namespace
