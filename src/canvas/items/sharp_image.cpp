/*
 * Reduces pictures by repeated halving and keeps the resulting chains in a cache bounded by their
 * byte size. A request that misses the cache starts one decode on a background queue; the result
 * returns to the main queue, which stores it and announces its key. The cache owns its chains and
 * may evict one whenever another is stored, so a pointer obtained from it should be used at once
 * and not kept.
 */
#include "canvas/items/sharp_image.h"

#include "canvas/model/canvas_store.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

QImage halved(const QImage &image)
{
    // Premultiplied channels weight each colour by its alpha, so transparent pixels do not tint
    // the edges of opaque ones.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Odd sizes round up: 5 columns give 3, the last one averaging column 4 with itself through
    // the clamp to `maxX`.
    const int w = std::max(1, (source.width() + 1) / 2);
    const int h = std::max(1, (source.height() + 1) / 2);
    QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
    const int maxX = source.width() - 1;
    const int maxY = source.height() - 1;
    for (int y = 0; y < h; ++y) {
        const auto *row0 = reinterpret_cast<const QRgb *>(source.constScanLine(std::min(2 * y, maxY)));
        const auto *row1 = reinterpret_cast<const QRgb *>(source.constScanLine(std::min(2 * y + 1, maxY)));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int x0 = std::min(2 * x, maxX);
            const int x1 = std::min(2 * x + 1, maxX);
            const QRgb p[4] = {row0[x0], row0[x1], row1[x0], row1[x1]};
            int r = 0, g = 0, b = 0, a = 0;
            for (const QRgb c : p) {
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
                a += qAlpha(c);
            }
            // Adding 2 before the division rounds to the nearest value: a sum of 10 gives 3, not
            // 2.
            out[x] = qRgba((r + 2) / 4, (g + 2) / 4, (b + 2) / 4, (a + 2) / 4);
        }
    }
    return result;
}

MipChain MipChain::build(const QImage &picture)
{
    MipChain chain;
    chain.levels.append(picture);
    while (chain.levels.last().width() > 1 || chain.levels.last().height() > 1) {
        const QImage &last = chain.levels.last();
        // Halving stops once both sides are at most 16: 100 x 40 gives 50 x 20, 25 x 10 and 13 x
        // 5, four levels in all. A picture already that small is its own only level.
        if (last.width() <= 16 && last.height() <= 16)
            break;
        chain.levels.append(halved(last));
    }
    return chain;
}

int mipLevelFor(QSize full, QSizeF deviceSize, int levelCount)
{
    // Rounding up mirrors `halved`, so these sizes match the stored levels. For 1000 x 800 shown
    // at 240 x 190, 500 x 400 and 250 x 200 still suffice but 125 x 100 does not, giving level 2.
    // One side falling short is enough to stop.
    int level = 0;
    double w = full.width();
    double h = full.height();
    while (level + 1 < levelCount) {
        const double nw = std::ceil(w / 2);
        const double nh = std::ceil(h / 2);
        if (nw < deviceSize.width() || nh < deviceSize.height())
            break;
        w = nw;
        h = nh;
        ++level;
    }
    return level;
}

const QImage &MipChain::levelFor(QSizeF deviceSize) const
{
    // Needs at least one level, which `build` always provides.
    return levels.at(mipLevelFor(levels.first().size(), deviceSize, int(levels.size())));
}

qsizetype MipChain::cost() const
{
    qsizetype bytes = 0;
    for (const QImage &level : levels)
        bytes += level.sizeInBytes();
    return bytes;
}

SharpImageCache::SharpImageCache(qsizetype costLimit, QObject *parent)
    : QObject(parent)
    , m_cache(costLimit)
{
}

QString SharpImageCache::keyOf(const CanvasItem &item, bool whole)
{
    QString key = item.imageName.value_or(QString());
    if (!whole && item.crop) {
        const QRectF c = *item.crop;
        key += QStringLiteral("#%1,%2,%3,%4").arg(c.x()).arg(c.y()).arg(c.width()).arg(c.height());
    }
    return key;
}

const MipChain *SharpImageCache::chain(const QString &folder, const CanvasItem &item, bool whole)
{
    const QString key = keyOf(item, whole);
    if (const MipChain *ready = m_cache.object(key))
        return ready;
    if (m_pending.contains(key) || m_unreadable.contains(key))
        return nullptr;
    m_pending.insert(key);
    const QPointer<SharpImageCache> self(this);
    platform().dispatcher->globalAsync([self, folder, item, whole, key] {
        const std::optional<QImage> picture = CanvasStore::decodePicture(folder, item, whole);
        // An empty chain carries a failed decode back to the main queue.
        auto chain = std::make_shared<MipChain>(picture ? MipChain::build(*picture) : MipChain {});
        platform().mainQueue->async([self, key, chain] {
            // The cache may have been destroyed while the picture was being decoded.
            if (!self)
                return;
            self->m_pending.remove(key);
            if (chain->levels.isEmpty()) {
                self->m_unreadable.insert(key);
                return;
            }
            // Measured before the move below empties the chain.
            const qsizetype cost = chain->cost();
            self->m_cache.insert(key, new MipChain(std::move(*chain)), cost);
            self->m_peakCost = std::max(self->m_peakCost, self->m_cache.totalCost());
            Q_EMIT self->ready(key);
        });
    });
    return nullptr;
}
