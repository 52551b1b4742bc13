#pragma once

#include "canvas/model/canvas_item.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <memory>

// A picture and its box-filtered halvings, so that a strongly reduced picture is drawn from a
// level near its size on screen: smooth, without shimmer, at every zoom.
struct MipChain
{
    QList<QImage> levels; // the picture first, each next one half the size

    static MipChain build(const QImage &picture);
    // The smallest level not below the size on the device; the picture itself when enlarged.
    const QImage &levelFor(QSizeF deviceSize) const;
    qsizetype cost() const;
};

// Half the size, each pixel the mean of the 2 x 2 block it stands for (edges repeated).
QImage halved(const QImage &image);
// Index of the level to draw: the smallest whose size is still at least the device size.
int mipLevelFor(QSize full, QSizeF deviceSize, int levelCount);

// The decoded pictures of one board as mip chains, built off the main thread and bounded by
// cost. Until a chain is ready the item draws as a missing picture; paint never decodes.
class SharpImageCache : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype defaultCostLimit = 384 * 1024 * 1024;

    explicit SharpImageCache(qsizetype costLimit = defaultCostLimit, QObject *parent = nullptr);

    // The key of an item's picture: the whole picture while it is cropped, else its crop.
    static QString keyOf(const CanvasItem &item, bool whole);
    // The chain when ready; otherwise asks for it once (decoded from `folder`) and returns none.
    const MipChain *chain(const QString &folder, const CanvasItem &item, bool whole);
    qsizetype totalCost() const { return m_cache.totalCost(); }
    qsizetype peakCost() const { return m_peakCost; }

Q_SIGNALS:
    // A chain became ready; the item ids that asked for it should draw again.
    void ready(const QString &key);

private:
    QCache<QString, MipChain> m_cache;
    QSet<QString> m_pending;
    // Pictures that could not be read are not asked for again until the folder changes.
    QSet<QString> m_unreadable;
    qsizetype m_peakCost = 0;
};
