#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>
#include <optional>

// Decoded pictures by key, bounded by total cost (bytes). Safe to use from any thread:
// the renderer reads it off the main thread while the store fills it.
class ImageCache
{
public:
    explicit ImageCache(qsizetype maxCost)
        : m_cache(maxCost)
    {
    }
    ImageCache(const ImageCache &) = delete;
    ImageCache &operator=(const ImageCache &) = delete;

    std::optional<QImage> object(const QString &key) const
    {
        const QMutexLocker lock(&m_mutex);
        const QImage *image = m_cache.object(key);
        return image ? std::optional(*image) : std::nullopt;
    }
    // An entry dearer than the whole limit is not kept.
    void insert(const QString &key, const QImage &image, qsizetype cost)
    {
        const QMutexLocker lock(&m_mutex);
        m_cache.insert(key, new QImage(image), cost);
    }
    void insert(const QString &key, const QImage &image) { insert(key, image, image.sizeInBytes()); }
    void clear()
    {
        const QMutexLocker lock(&m_mutex);
        m_cache.clear();
    }
    qsizetype totalCost() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_cache.totalCost();
    }

private:
    mutable QMutex m_mutex;
    // object() refreshes recency, so even reads change the cache.
    mutable QCache<QString, QImage> m_cache;
};
