// CanvasStore pictures: intake and new items, picture geometry and cropping, decoded pictures.
#include "canvas/model/canvas_store.h"

#include "history/clip_item.h"
#include "history/picture_source.h"
#include "history/png_normalizer.h"
#include "history/screen_scale.h"
#include "platform/clock.h"
#include "platform/held_folder.h"
#include "platform/json_format.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// Turns clips, text and picture data into canvas items, changes the geometry of pictures and
// decodes them for drawing. Adding a picture runs in two halves: preparePicture checks, reduces
// and writes the file on a worker, then placePrepared inserts the item on the main queue. A crop
// is kept as fractions of the unturned, unflipped picture, while the item's frame is as displayed;
// displayedCropRect and commitCrop convert between the two in opposite orders. Decoded pictures go
// into m_fullImages, with keys that tell whole, cropped and thumbnail versions of a file apart.
constexpr double minimumSide = 24;
constexpr double cascadeStep = 24;
constexpr int thumbnailStep = 256;
constexpr int fullPictureFrom = 1800;
const QRectF unitSquare(0, 0, 1, 1);

// Shortest text that reads back to the same double, always with a fraction ("0.0", "0.25").
QString keyNumber(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A whole number such as 1 comes out without a fraction and becomes 1.0; exponent forms,
    // infinity and nan stay as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

QString croppedKey(const QString &name, const QRectF &crop)
{
    const QRectF c = crop.normalized();
    return name + QLatin1Char('#') + keyNumber(c.x()) + QLatin1Char(',') + keyNumber(c.y()) + QLatin1Char(',')
        + keyNumber(c.width()) + QLatin1Char(',') + keyNumber(c.height());
}

// A clockwise quarter turn of the unit square (y grows downwards), and its inverse.
QPointF turned(const QPointF &p)
{
    // The top left corner (0, 0) goes to the top right (1, 0), and (0.2, 0.1) goes to (0.9, 0.2).
    return {1 - p.y(), p.x()};
}

QPointF unturned(const QPointF &p)
{
    return {p.y(), 1 - p.x()};
}

// After a turn or flip the two corners may be any opposite pair, so the rectangle is rebuilt from
// their smaller and larger coordinates.
QRectF spanned(const QPointF &a, const QPointF &b)
{
    return QRectF(
        std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::fabs(a.x() - b.x()), std::fabs(a.y() - b.y()));
}

} // namespace

int normalizedQuarterTurns(const std::optional<qint64> &turns)
{
    // The remainder of a negative number is negative or zero in C++, so 4 is added and the
    // remainder taken again: -1 gives 3, 5 gives 1, -4 gives 0.
    return int(((turns.value_or(0) % 4) + 4) % 4);
}

QSizeF pictureSizeInPoints(const QByteArray &data, const QSize &pixels)
{
    const auto dpi = recordedResolution(data);
    if (!dpi || !(dpi->x() > 0) || !(dpi->y() > 0))
        return QSizeF(pixels);
    // There are 72 points to the inch: 1200 by 800 pixels at 144 dpi become 600 by 400.
    return QSizeF(pixels.width() * 72 / dpi->x(), pixels.height() * 72 / dpi->y());
}

// MARK: Intake

bool CanvasStore::needsNormalizing(const QByteArray &data)
{
    const auto source = PictureSource::fromData(data);
    const auto size = source->pixelSize();
    if (!size)
        return false;
    if (std::max(size->width(), size->height()) > PictureSource::maxDecodedSide)
        return true;
    return source->hasOrientation();
}

QByteArray CanvasStore::normalizedPNG(const QByteArray &data)
{
    return normalizedPNGData(data, PictureSource::maxDecodedSide);
}

bool CanvasStore::withinPixelLimit(QImageReader &reader)
{
    return PictureSource::withinPixelLimit(reader);
}

void CanvasStore::addPicture(const QByteArray &data, std::optional<QUuid> sourceID, const QRectF &visibleRect,
    std::function<void()> refused)
{
    // Decoding a large picture and writing its file take long enough to freeze the window: both
    // happen off the main thread, which then only lands the item.
    const QPointer<CanvasStore> self(this);
    // pictureTarget() is evaluated here, on the calling thread, so the worker does not touch the
    // store itself and the QPointer is tested only on the main queue.
    platform().dispatcher->globalAsync(
        [self, target = pictureTarget(), data, sourceID, visibleRect, refused = std::move(refused)] {
            bool noPicture = false;
            const std::optional<PreparedPicture> picture = preparePicture(data, target, &noPicture);
            if (!picture) {
                // The callback is for data that does not decode; a file too large or a failed
                // write ends without it.
                if (noPicture && refused) {
                    platform().mainQueue->async([self, refused] {
                        if (self)
                            refused();
                    });
                }
                return;
            }
            platform().mainQueue->async([self, picture = *picture, sourceID, visibleRect] {
                if (self)
                    self->placePrepared(picture, sourceID, visibleRect);
            });
        });
}

std::optional<CanvasStore::PreparedPicture> CanvasStore::preparePicture(
    const QByteArray &data, const PictureTarget &target, bool *refused)
{
    if (needsNormalizing(data)) {
        const QByteArray reduced = normalizedPNG(data);
        // An empty result is not final: the data as received gets its own chance below.
        if (!reduced.isEmpty())
            return prepareNormalized(reduced, target);
    }
    // Kept as received: it must decode.
    if (data.size() > PngNormalizer::maxFileBytes)
        return std::nullopt;
    // The decoded image is thrown away; it only proves that the data is readable.
    if (PictureSource::fromData(data)->decode(PictureSource::maxDecodedSide).isNull()) {
        if (refused)
            *refused = true;
        return std::nullopt;
    }
    return prepareNormalized(data, target);
}

std::optional<CanvasStore::PreparedPicture> CanvasStore::prepareNormalized(
    const QByteArray &png, const PictureTarget &target)
{
    if (png.size() > PngNormalizer::maxFileBytes)
        return std::nullopt;
    // Measured before writing, so a picture that cannot be placed leaves no file behind. A target
    // that is no longer alive gets no new file either.
    const std::optional<QSizeF> points = placedSize(png);
    if (!points || !*target.alive)
        return std::nullopt;
    // Written through to the disk here, so that the main thread's next small atomic write
    // does not wait for these bytes.
    const QString name = newPictureName();
    if (!target.folder->writeAtomically(name, png))
        return std::nullopt;
    return PreparedPicture {name, *points};
}

// Last step of addPicture and of image clips, on the main queue; the item is inserted only if its
// file is in the folder now held.
void CanvasStore::placePrepared(
    const PreparedPicture &picture, std::optional<QUuid> sourceID, const QRectF &visibleRect)
{
    // The working folder may have been replaced by reading a file while the picture was written.
    if (m_held->hasFile(picture.name))
        insertPicture(picture.name, picture.points, sourceID, visibleRect);
}

QString CanvasStore::newPictureName()
{
    return JsonFormat::uuidString(QUuid::createUuid()) + QStringLiteral(".png");
}

std::optional<QString> CanvasStore::writeNewPicture(const QByteArray &data) const
{
    if (data.size() > PngNormalizer::maxFileBytes)
        return std::nullopt;
    const QString name = newPictureName();
    if (!m_held->writeNewFile(name, data))
        return std::nullopt;
    return name;
}

std::optional<QSizeF> CanvasStore::placedSize(const QByteArray &data)
{
    const auto source = PictureSource::fromData(data);
    const auto stored = source->pixelSize();
    if (!stored || !source->withinPixelLimit())
        return std::nullopt;
    // The flag is part of both the 90 and 270 degree transformations and of the mirrored quarter
    // turns. Width and height are swapped so that the points match the upright picture: 4000 by
    // 3000 stored becomes 3000 by 4000.
    const bool quarterTurned = source->reader().transformation() & QImageIOHandler::TransformationRotate90;
    const QSizeF points = pictureSizeInPoints(data, quarterTurned ? stored->transposed() : *stored);
    if (!(points.width() > 0) || !(points.height() > 0))
        return std::nullopt;
    return points;
}

void CanvasStore::placePicture(
    const QByteArray &data, std::optional<QUuid> sourceID, const QRectF &visibleRect)
{
    const std::optional<QSizeF> points = placedSize(data);
    if (!points)
        return;
    if (const std::optional<QString> name = writeNewPicture(data))
        insertPicture(*name, *points, sourceID, visibleRect);
}

void CanvasStore::insertPicture(
    const QString &name, const QSizeF &points, std::optional<QUuid> sourceID, const QRectF &visibleRect)
{
    const double w = points.width();
    const double h = points.height();
    // Fits the picture into 60 percent of the visible area and never enlarges it. For 2000 by 1000
    // points in a view of 1000 by 800 the factors are 0.3 and 0.48, so it is scaled to 600 by 300.
    const double scale = std::min({1.0, 0.6 * visibleRect.width() / w, 0.6 * visibleRect.height() / h});
    double width = w * scale;
    double height = h * scale;
    // A picture with a side under 24 is enlarged until its short side is 24, keeping its
    // proportions up to 100 to 1: 10 by 20 becomes 24 by 48, and 400 by 10 becomes 960 by 24.
    // Beyond that the long side stops at 2400.
    if (width < minimumSide || height < minimumSide) {
        const double a = width / std::max(height, 0.001);
        if (a <= 0.01) {
            width = minimumSide;
            height = minimumSide * 100;
        } else if (a > 100) {
            width = minimumSide * 100;
            height = minimumSide;
        } else if (a >= 1) {
            width = std::max(minimumSide, minimumSide * a);
            height = minimumSide;
        } else {
            width = minimumSide;
            height = std::max(minimumSide, minimumSide / a);
        }
    }
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.imageName = name;
    item.sourceID = sourceID;
    item.width = width;
    item.height = height;
    item.ratio = width / height;
    insert(item, visibleRect);
}

void CanvasStore::insert(CanvasItem item, const QRectF &visibleRect)
{
    // Items added one after another are shifted so that they do not cover each other exactly: with
    // 7 items present the offset is 24. It runs from 0 to 120 and then starts again.
    const double offset = double(m_items.size() % 6) * cascadeStep;
    item.x = visibleRect.center().x() - item.width * 0.5 + offset;
    item.y = visibleRect.center().y() - item.height * 0.5 + offset;
    clampGeometry(item);
    registerUndo(QStringLiteral("Add"));
    m_items.append(item);
    m_selectedIDs = {item.id};
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::addText(const QString &text, std::optional<QUuid> sourceID, const QRectF &visibleRect)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    item.sourceID = sourceID;
    item.width = 260;
    item.height = 120;
    insert(item, visibleRect);
}

void CanvasStore::addClip(const ClipItem &clip, const QString &imagesFolder, const QRectF &visibleRect)
{
    switch (clip.kind) {
    case ClipKind::Text:
        addText(clip.text.value_or(QString()), clip.id, visibleRect);
        return;
    case ClipKind::Image: {
        if (!clip.imageName || !isValidImageName(*clip.imageName))
            return;
        // The history's file is read on the worker too: the main thread only lands the item.
        const QString path = QDir(imagesFolder).filePath(*clip.imageName);
        const QPointer<CanvasStore> self(this);
        platform().dispatcher->globalAsync(
            [self, target = pictureTarget(), path, sourceID = clip.id, visibleRect] {
                QFile file(path);
                // Never more than a canvas keeps, whatever the file has become.
                const qint64 limit = PngNormalizer::maxFileBytes;
                // The size check comes before opening, and read(limit) still bounds the bytes if
                // the file grows in between.
                const bool fits = file.size() <= limit && file.open(QIODevice::ReadOnly);
                const auto picture = fits ? preparePicture(file.read(limit), target) : std::nullopt;
                if (!picture)
                    return;
                platform().mainQueue->async([self, picture = *picture, sourceID, visibleRect] {
                    if (self)
                        self->placePrepared(picture, sourceID, visibleRect);
                });
            });
        return;
    }
    case ClipKind::File:
        break;
    }
    const QList<QUrl> urls = clip.fileURLs();
    const QString title = clip.preview();
    const QUuid sourceID = clip.id;
    const QPointer<CanvasStore> self(this);
    platform().dispatcher->globalAsync([self, urls, title, sourceID, visibleRect] {
        QByteArray png;
        // The first file that yields a picture is used; later ones are not read.
        for (const QUrl &url : urls) {
            png = normalizedPNGFile(url.toLocalFile(), [] { return platform().clock->monotonic(); });
            if (!png.isEmpty())
                break;
        }
        platform().mainQueue->async([self, png, title, sourceID, visibleRect] {
            if (!self)
                return;
            // Without a picture the entry lands as the names of its files.
            if (!png.isEmpty())
                self->addPicture(png, sourceID, visibleRect);
            else
                self->addText(title, sourceID, visibleRect);
        });
    });
}

// MARK: Picture geometry

void CanvasStore::restoreProportions(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    CanvasItem &item = m_items[index];
    // The ratio describes the unturned picture, so an odd number of quarter turns inverts it:
    // ratio 1.5 and width 300 give a height of 200 upright and 450 on its side. Without a ratio
    // the item becomes square.
    double r = item.ratio.value_or(1);
    if (normalizedQuarterTurns(item.quarterTurns) % 2 == 1)
        r = 1 / r;
    registerUndo(QStringLiteral("Restore Proportions"));
    // Fetched again after registerUndo: should that call keep a shared copy of the list, this
    // access detaches it, and the earlier reference would still point into the old data.
    CanvasItem &target = m_items[index];
    target.height = target.width / r;
    clampGeometry(target);
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::flip(const QUuid &id, bool horizontal)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    registerUndo(QStringLiteral("Flip"));
    std::optional<bool> &flag = horizontal ? m_items[index].flipH : m_items[index].flipV;
    flag = !flag.value_or(false);
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::rotate(const QUuid &id, int turns)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    registerUndo(QStringLiteral("Rotate"));
    CanvasItem &item = m_items[index];
    item.quarterTurns = (normalizedQuarterTurns(item.quarterTurns) + normalizedQuarterTurns(turns)) % 4;
    // The centre must be read before the swap, as the item turns around it: 300 by 200 at (0, 0)
    // becomes 200 by 300 at (50, -50).
    const QPointF centre = item.rect().center();
    std::swap(item.width, item.height);
    item.x = centre.x() - item.width / 2;
    item.y = centre.y() - item.height / 2;
    clampGeometry(item);
    Q_EMIT stateChanged();
    changed();
}

// Returns the frame the whole picture would fill on the canvas at its present scale, and the crop
// as fractions of that frame in displayed orientation. An item of 100 by 100 at (50, 50) with crop
// (0.25, 0.25, 0.5, 0.5) gives a frame of 200 by 200 at (0, 0).
std::pair<QRectF, QRectF> CanvasStore::displayedCropRect(const CanvasItem &item)
{
    const QRectF crop = item.crop.value_or(unitSquare).normalized();
    const int q = normalizedQuarterTurns(item.quarterTurns);
    QPointF a = crop.topLeft();
    QPointF b = crop.bottomRight();
    // Turns come first and flips second; commitCrop must undo them in the reverse order.
    for (int i = 0; i < q; ++i) {
        a = turned(a);
        b = turned(b);
    }
    for (QPointF *p : {&a, &b}) {
        if (item.flipH.value_or(false))
            p->setX(1 - p->x());
        if (item.flipV.value_or(false))
            p->setY(1 - p->y());
    }
    const QRectF unit = spanned(a, b);
    const double fullWidth = item.width / std::max(unit.width(), 0.001);
    const double fullHeight = item.height / std::max(unit.height(), 0.001);
    const QRectF full(item.x - unit.x() * fullWidth, item.y - unit.y() * fullHeight, fullWidth, fullHeight);
    return {full, unit};
}

void CanvasStore::startCropping(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || !m_items[index].imageName)
        return;
    m_editingID.reset();
    m_selectedIDs = {id};
    // Kept for commitCrop, which reads the frame and the unit rectangle back. No undo step is
    // made, as the item is not changed yet.
    const auto [full, unit] = displayedCropRect(m_items[index]);
    m_cropFrame = full;
    m_cropUnit = unit;
    m_croppingID = id;
    Q_EMIT stateChanged();
}

void CanvasStore::endCropping()
{
    setCroppingID(std::nullopt);
}

void CanvasStore::commitCrop()
{
    if (!m_croppingID)
        return;
    // The id must be used before setCroppingID clears it. Cropping ends here even if the crop is
    // then refused.
    const qsizetype index = indexOf(*m_croppingID);
    setCroppingID(std::nullopt);
    if (index < 0)
        return;
    const QRectF c = m_cropUnit.normalized().intersected(unitSquare);
    if (!(c.width() > 0.01 && c.height() > 0.01))
        return;
    const CanvasItem &item = m_items[index];
    const int q = normalizedQuarterTurns(item.quarterTurns);
    QPointF a = c.topLeft();
    QPointF b = c.bottomRight();
    // c is in displayed orientation; undoing the flips and then the turns gives s, in the
    // coordinates of the stored picture.
    for (QPointF *p : {&a, &b}) {
        if (item.flipH.value_or(false))
            p->setX(1 - p->x());
        if (item.flipV.value_or(false))
            p->setY(1 - p->y());
        for (int i = 0; i < q; ++i)
            *p = unturned(*p);
    }
    const QRectF s = spanned(a, b);
    const QRectF g = m_cropFrame;
    const QSizeF pixels = QSizeF(pixelSize(item).value_or(QSize(1, 1)));

    registerUndo(QStringLiteral("Crop"));
    CanvasItem &target = m_items[index];
    // Within a thousandth of the full square counts as uncropped, so that rounding does not leave
    // a crop behind.
    const bool whole = s.left() < 0.001 && s.top() < 0.001 && s.right() > 0.999 && s.bottom() > 0.999;
    target.crop = whole ? std::nullopt : std::optional(s);
    // Uses s, as the ratio belongs to the unturned picture: 4000 by 3000 pixels with half the
    // width kept give 2000 / 3000, about 0.67. The frame below uses c, as it is in displayed
    // orientation.
    target.ratio = pixels.width() * s.width() / std::max(0.001, pixels.height() * s.height());
    target.x = g.x() + g.width() * c.x();
    target.y = g.y() + g.height() * c.y();
    target.width = c.width() * g.width();
    target.height = c.height() * g.height();
    clampGeometry(target);
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::resetCrop(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || !m_items[index].crop)
        return;
    // Must be worked out while the crop is still set; the part shown so far keeps its scale and
    // the rest appears around it.
    const QRectF full = displayedCropRect(m_items[index]).first;
    const QSize pixels = pixelSize(m_items[index]).value_or(QSize(1, 1));
    registerUndo(QStringLiteral("Reset Crop"));
    CanvasItem &item = m_items[index];
    item.crop.reset();
    item.ratio = double(pixels.width()) / std::max(1, pixels.height());
    item.x = full.x();
    item.y = full.y();
    item.width = full.width();
    item.height = full.height();
    clampGeometry(item);
    Q_EMIT stateChanged();
    changed();
}

void CanvasStore::originalSize(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    const auto pixels = pixelSize(m_items[index]);
    if (!pixels)
        return;
    const QRectF crop = m_items[index].crop.value_or(unitSquare).normalized();
    // One picture pixel is to cover one screen pixel: 1600 by 1200 with half the width kept and a
    // scale of 2 gives 400 by 600, or 600 by 400 after an odd number of quarter turns.
    const double s = backingScale ? backingScale() : screensBackingScale();
    QSizeF size(pixels->width() * crop.width() / s, pixels->height() * crop.height() / s);
    if (normalizedQuarterTurns(m_items[index].quarterTurns) % 2 == 1)
        size.transpose();
    registerUndo(QStringLiteral("Original Size"));
    CanvasItem &item = m_items[index];
    const QPointF centre = item.rect().center();
    item.width = size.width();
    item.height = size.height();
    item.x = centre.x() - item.width / 2;
    item.y = centre.y() - item.height / 2;
    clampGeometry(item);
    Q_EMIT stateChanged();
    changed();
}

// MARK: Decoded pictures

std::optional<QString> CanvasStore::picturePath(const std::optional<QString> &name) const
{
    if (!name || !isValidPictureName(*name))
        return std::nullopt;
    return QDir(m_folder).filePath(*name);
}

// The key must tell apart pictures decoded to different sides, as side is not added to it here. A
// failed decode is not cached, so the next call tries the file again.
std::optional<QImage> CanvasStore::decodedPicture(
    ImageCache &cache, const QString &key, const QString &path, int side)
{
    if (auto cached = cache.object(key))
        return cached;
    const QImage image = PictureSource::fromFile(path)->decode(side);
    if (image.isNull())
        return std::nullopt;
    cache.insert(key, image);
    return image;
}

std::optional<QSize> CanvasStore::pixelSize(const CanvasItem &item) const
{
    const auto path = picturePath(item.imageName);
    return path ? PictureSource::fromFile(*path)->pixelSize() : std::nullopt;
}

std::optional<QImage> CanvasStore::fullImage(const CanvasItem &item) const
{
    const auto path = picturePath(item.imageName);
    if (!path)
        return std::nullopt;
    return decodedPicture(m_fullImages, *item.imageName, *path, PictureSource::maxDecodedSide);
}

std::optional<QImage> CanvasStore::cutOut(const CanvasItem &item, const QImage &picture)
{
    const QRectF crop = item.crop->normalized();
    // toAlignedRect rounds outwards, so pixels partly inside the crop are kept, and the
    // intersection removes any overshoot. At a width of 101 a crop from 0.25 to 0.75 takes pixels
    // 25 to 75.
    const QRect pixels = QRectF(crop.x() * picture.width(), crop.y() * picture.height(),
        crop.width() * picture.width(), crop.height() * picture.height())
                             .toAlignedRect()
                             .intersected(picture.rect());
    if (pixels.isEmpty())
        return std::nullopt;
    return picture.copy(pixels);
}

std::optional<QImage> CanvasStore::croppedImage(const CanvasItem &item) const
{
    const auto picture = fullImage(item);
    if (!picture || !item.crop)
        return picture;
    const QString key = croppedKey(*item.imageName, *item.crop);
    if (auto cached = m_fullImages.object(key))
        return cached;
    const auto cut = cutOut(item, *picture);
    // When the crop holds no pixels the whole picture is returned and nothing is stored under the
    // crop's key.
    if (!cut)
        return picture;
    m_fullImages.insert(key, *cut);
    return cut;
}

// Works from the folder it is given and touches no cache or member of a store.
std::optional<QImage> CanvasStore::decodePicture(const QString &folder, const CanvasItem &item, bool whole)
{
    if (!item.imageName || !isValidPictureName(*item.imageName))
        return std::nullopt;
    const QImage picture = PictureSource::fromFile(QDir(folder).filePath(*item.imageName))
                               ->decode(PictureSource::maxDecodedSide);
    if (picture.isNull())
        return std::nullopt;
    if (whole || !item.crop)
        return picture;
    return cutOut(item, picture).value_or(picture);
}

std::optional<QImage> CanvasStore::thumbnail(const CanvasItem &item, int pixels) const
{
    const auto path = picturePath(item.imageName);
    if (pixels >= fullPictureFrom || !path)
        return croppedImage(item);
    // Rounded up to steps of 256 so that near sizes share a cached picture: 300 and 500 both use
    // 512, and 0 uses 256.
    const int steps = pixels <= 0 ? 1 : (pixels + thumbnailStep - 1) / thumbnailStep;
    const int size = std::max(thumbnailStep, steps * thumbnailStep);
    const QString key = *item.imageName + QStringLiteral("@thumb") + QString::number(size);
    // Enough pixels that the crop alone still fills the size.
    const double m
        = item.crop ? std::max({0.05, std::fabs(item.crop->width()), std::fabs(item.crop->height())}) : 1.0;
    // With size 512 and a crop of 0.5 by 0.25, m is 0.5 and the decode side 1024; the floor of
    // 0.05 keeps that side at no more than twenty times the size.
    const auto picture = decodedPicture(m_fullImages, key, *path, int(std::lround(size / m)));
    if (!picture || !item.crop)
        return picture;
    return cutOut(item, *picture).value_or(*picture);
}
