/*
 * Makes soft black shadows for arbitrary outlines and keeps the blurred pictures for reuse.
 * Painting looks up a picture by look, outline and pixel ratio; on a miss the outline is filled
 * into an alpha mask, blurred and turned into a black image. The offset and opacity are applied
 * only when the picture is drawn. The store is shared by the whole process and guarded by a mutex,
 * with the least recently used pictures dropped first.
 */
#include "ui/card_shadow.h"

#include "history/inline_image_draw.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <algorithm>
#include <list>
#include <vector>

namespace {

// Sums `radius` pixels either side along rows, then along columns, three times: close to a
// Gaussian blur of the alpha channel. Columns are summed a whole row at a time, so a
// large shadow is made in one pass over memory rather than one per column.
void boxBlur(QImage &alpha, int radius)
{
    if (radius < 1)
        return;
    const int w = alpha.width();
    const int h = alpha.height();
    const qsizetype stride = alpha.bytesPerLine();
    uchar *const bits = alpha.bits();
    const int span = 2 * radius + 1;
    // Division by `span` as a multiplication, exact for every sum of `span` bytes.
    const quint64 reciprocal = (quint64(1) << 32) / quint64(span) + 1;
    // For a radius of 1 the span is 3 and the factor 1431655766, so a full sum of 765 gives back
    // 255.
    const auto average = [reciprocal](int sum) { return uchar((quint64(sum) * reciprocal) >> 32); };
    std::vector<int> line(size_t(w), 0);
    std::vector<int> sums(size_t(w), 0);
    std::vector<uchar> source(size_t(stride * h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            uchar *row = bits + y * stride;
            // The row is overwritten as the window slides along it, yet the values leaving the
            // window must be the ones that were added, hence the copy.
            for (int x = 0; x < w; ++x)
                line[x] = row[x];
            // Pixels beyond the edge count as zero while the divisor stays the full span, so alpha
            // thins out towards the edges.
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += (x >= 0 && x < w) ? line[x] : 0;
            for (int x = 0; x < w; ++x) {
                row[x] = average(sum);
                const int out = x - radius;
                const int in = x + radius + 1;
                sum += (in < w ? line[in] : 0) - (out >= 0 ? line[out] : 0);
            }
        }
        // Columns need the same care: rows already written are still to be subtracted, so sums
        // read from this copy.
        std::copy(bits, bits + stride * h, source.begin());
        const auto at = [&](int y) { return source.data() + y * stride; };
        std::fill(sums.begin(), sums.end(), 0);
        // Starts each column's sum with the window of row 0, which is rows 0 to `radius`.
        for (int y = 0; y <= radius && y < h; ++y) {
            for (int x = 0; x < w; ++x)
                sums[x] += at(y)[x];
        }
        for (int y = 0; y < h; ++y) {
            uchar *row = bits + y * stride;
            for (int x = 0; x < w; ++x)
                row[x] = average(sums[x]);
            const int out = y - radius;
            const int in = y + radius + 1;
            if (in < h) {
                for (int x = 0; x < w; ++x)
                    sums[x] += at(in)[x];
            }
            if (out >= 0) {
                for (int x = 0; x < w; ++x)
                    sums[x] -= at(out)[x];
            }
        }
    }
}

} // namespace

void blurAlpha(QImage &image, double radius)
{
    // Three boxes of this half-width approximate a Gaussian of standard deviation radius / 2.
    const int r = std::max(0, int(std::lround(radius / 2)));
    // A radius below 1 rounds to a half-width of 0 and changes nothing; a radius of 10 gives 5, a
    // window of 11 pixels. Other formats are left alone because the blur treats each byte as one
    // pixel.
    if (r == 0 || image.format() != QImage::Format_Alpha8)
        return;
    boxBlur(image, r);
}

namespace {

QRectF shadowBounds(const QPainterPath &shape, double radius)
{
    // Three passes each spread the alpha by about radius / 2, hence a margin of 1.5 times the
    // radius. CardShadow::reach() counts on the same factor.
    return shape.boundingRect().adjusted(-radius * 1.5, -radius * 1.5, radius * 1.5, radius * 1.5);
}

} // namespace

QImage CardShadow::picture(const QPainterPath &shape, double pixelRatio) const
{
    const QRectF bounds = shadowBounds(shape, radius);
    // toSize() rounds to the nearest pixel, so 100.4 becomes 100; the extra pixel keeps the
    // remaining fraction inside the picture.
    const QSize pixels((bounds.size() * pixelRatio).toSize() + QSize(1, 1));
    // An oversized shadow gives a null picture, which paintPicture() skips.
    if (pixels.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192)
        return {};
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The block ends the painter before the blur works on the mask's pixels directly.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixelRatio, pixelRatio);
        p.translate(-bounds.topLeft());
        p.fillPath(shape, Qt::black);
    }
    blurAlpha(mask, radius * pixelRatio);
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        // An alpha-only image is drawn as black at the mask's alpha, which gives the shadow its
        // colour.
        p.drawImage(0, 0, mask);
    }
    return tinted;
}

void CardShadow::paintPicture(QPainter &painter, const QImage &picture, const QPainterPath &shape) const
{
    if (picture.isNull())
        return;
    const QRectF bounds = shadowBounds(shape, radius);
    painter.save();
    // Multiplied with the painter's own opacity, so a card drawn half faded has a half faded
    // shadow.
    painter.setOpacity(painter.opacity() * opacity);
    drawImageInline(painter, QRectF(bounds.translated(0, y).topLeft(), bounds.size()), picture);
    painter.restore();
}

namespace {

// Blurred pictures by look, shape and pixel ratio: a board of like cards blurs one shadow.
class ShadowPictures
{
public:
    static ShadowPictures &shared()
    {
        static ShadowPictures pictures;
        return pictures;
    }

    QImage picture(const CardShadow &shadow, const QPainterPath &shape, double pixelRatio)
    {
        // The outline is moved to the origin, so equal cards at different places share one
        // picture.
        Key key {shadow, shape.translated(-shape.boundingRect().topLeft()), pixelRatio};
        const size_t hash = hashOf(key);
        {
            const QMutexLocker lock(&m_lock);
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->hash == hash && it->key == key) {
                    m_entries.splice(m_entries.begin(), m_entries, it);
                    return it->picture;
                }
            }
        }
        // Blurred without the lock, so other threads can still look up pictures meanwhile. Two
        // threads missing the same key may both add an entry; the later one is found first.
        const QImage made = shadow.picture(shape, pixelRatio);
        const QMutexLocker lock(&m_lock);
        m_entries.push_front({hash, std::move(key), made});
        m_bytes += made.sizeInBytes();
        // The newest entry stays even if it alone exceeds the limit.
        while (m_bytes > maxBytes && m_entries.size() > 1) {
            m_bytes -= m_entries.back().picture.sizeInBytes();
            m_entries.pop_back();
        }
        return made;
    }

private:
    static constexpr qsizetype maxBytes = qsizetype(24) * 1024 * 1024;

    struct Key
    {
        CardShadow shadow;
        QPainterPath shape;
        double pixelRatio = 1;
        bool operator==(const Key &o) const
        {
            return shadow == o.shadow && pixelRatio == o.pixelRatio && shape == o.shape;
        }
    };
    struct Entry
    {
        size_t hash = 0;
        Key key;
        QImage picture;
    };

    static size_t hashOf(const Key &key)
    {
        size_t hash = qHashMulti(0, key.shadow.opacity, key.shadow.radius, key.shadow.y, key.pixelRatio);
        for (int i = 0; i < key.shape.elementCount(); ++i) {
            const QPainterPath::Element e = key.shape.elementAt(i);
            hash = qHashMulti(hash, e.x, e.y, int(e.type));
        }
        return hash;
    }

    QMutex m_lock;
    // Most recently used first; few enough that a walk is cheaper than a second index.
    std::list<Entry> m_entries;
    // Total size of the listed pictures; it must change together with the list, under the lock.
    qsizetype m_bytes = 0;
};

} // namespace

void CardShadow::paint(QPainter &painter, const QPainterPath &shape, double pixelRatio) const
{
    if (!on || opacity <= 0)
        return;
    paintPicture(painter, ShadowPictures::shared().picture(*this, shape, pixelRatio), shape);
}
