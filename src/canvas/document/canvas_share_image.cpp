/*
 * Supplies one canvas item as PNG bytes and can write such bytes to a temporary file. The bytes
 * are made when the Share menu asks for them, not when the source is built.
 */
#include "canvas/document/canvas_share_image.h"

#include "canvas/model/canvas_store.h"
#include "platform/paths.h"

#include <QDir>
#include <QSaveFile>
#include <QUuid>

CanvasShareImage::CanvasShareImage(CanvasStore *store, CanvasItem item)
    : m_store(store)
    , m_item(std::move(item))
{
}

QByteArray CanvasShareImage::data() const
{
    return m_store ? m_store->pngData(m_item) : QByteArray();
}

ShareMenu::ShareSource CanvasShareImage::source() const
{
    ShareMenu::ShareSource source;
    source.kind = ShareMenu::ShareKind::PictureData;
    // Captures a copy of this object, so the source may outlive it. If the store is destroyed
    // meanwhile, data() yields no bytes.
    source.png = [image = *this] { return image.data(); };
    source.writePng = &CanvasShareImage::writeItemPicture;
    return source;
}

QString CanvasShareImage::writeItemPicture(const QByteArray &png)
{
    const QString folder = Paths::userTemporary() + QStringLiteral("/TavelkoShareItem/")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + QLatin1String(suggestedName);
    // QSaveFile puts the file in place only on commit, so a failed write leaves no partial picture
    // at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return {};
    return path;
}
