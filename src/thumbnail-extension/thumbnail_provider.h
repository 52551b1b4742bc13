#pragma once

#include <QImage>
#include <QSize>

namespace Glimmerel {

// Draws a canvas document's thumbnail from its "preview.png" member, the only part of the
// document it reads.
class ThumbnailProvider
{
public:
    // Pictures whose header claims more pixels are never decoded.
    static constexpr qint64 maxPreviewPixels = 25'000'000;
    static constexpr qint64 maxPreviewBytes = 314'572'799;

    // The preview scaled to fit maximumSize, enlarged when smaller; null when the file
    // gives none.
    static QImage thumbnail(const QString &path, const QSize &maximumSize);
    // The size of a picture scaled to fit maximum with its aspect ratio kept.
    static QSize fittedSize(const QSize &picture, const QSize &maximum);
};

} // namespace Glimmerel
