// CanvasStore templates: template items put on the canvas as one undo step.
#include "canvas/model/canvas_store.h"
#include "canvas/templates/canvas_template.h"
#include "canvas/templates/template_pictures.h"
#include "history/clip_item.h"
#include "history/picture_source.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

std::optional<QByteArray> shippedPicture(const QString &bundleName)
{
    const QString path = templatePicturePath(bundleName);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A box that fits the picture inside the built box, proportions kept, centred in it.
void fitPicture(CanvasItem &item, double pw, double ph)
{
    item.ratio = pw / ph;
    const double s = std::min(item.width / pw, item.height / ph);
    const double width = pw * s;
    const double height = ph * s;
    item.x = item.x + item.width / 2 - width / 2;
    item.y = item.y + item.height / 2 - height / 2;
    item.width = width;
    item.height = height;
}

// Drops what has nothing left to show, and the arrows that joined it (they would point nowhere
// and vanish at the next load anyway).
QList<CanvasItem> withoutEmptyItems(const QList<CanvasItem> &items)
{
    QSet<QUuid> removed;
    for (const CanvasItem &item : items) {
        if (!item.isFrame() && !item.isArrow() && !item.isInk() && !item.imageName && !item.text)
            removed.insert(item.id);
    }
    QList<CanvasItem> kept;
    for (const CanvasItem &item : items) {
        const bool joinsRemoved = item.isArrow()
            && ((item.from && removed.contains(*item.from)) || (item.to && removed.contains(*item.to)));
        if (!removed.contains(item.id) && !joinsRemoved)
            kept.append(item);
    }
    return kept;
}

} // namespace

void CanvasStore::applyTemplate(CanvasTemplate tpl, const QRectF &visibleRect)
{
    applyTemplateItems(tpl.items(visibleRect.center()), shippedPicture);
}

void CanvasStore::applyTemplateItems(
    QList<CanvasItem> items, const std::function<std::optional<QByteArray>(const QString &)> &bundlePicture)
{
    for (CanvasItem &item : items) {
        if (!item.imageName)
            continue;
        const QString bundleName = *item.imageName;
        item.imageName.reset();
        // A template refers to bundle pictures only, never to a file of the canvas.
        if (isValidImageName(bundleName))
            continue;
        const std::optional<QByteArray> bytes = bundlePicture(bundleName);
        if (!bytes)
            continue;
        const std::optional<QSize> pixels = PictureSource::fromData(*bytes)->pixelSize();
        if (!pixels || pixels->width() <= 0 || pixels->height() <= 0)
            continue;
        // Written as shipped: readers take the format from the content, not the name.
        const std::optional<QString> name = writeNewPicture(*bytes);
        if (!name)
            continue;
        item.imageName = *name;
        fitPicture(item, pixels->width(), pixels->height());
    }
    items = withoutEmptyItems(items);

    int notes = int(
        std::count_if(m_items.cbegin(), m_items.cend(), [](const CanvasItem &i) { return i.isNote(); }));
    for (CanvasItem &item : items) {
        if (item.isNote() && !item.title)
            item.title = QStringLiteral("Note %1").arg(++notes);
    }

    registerUndo(QStringLiteral("Template"), m_items);

    QList<CanvasItem> frames;
    QList<CanvasItem> arrows;
    QList<CanvasItem> others;
    for (const CanvasItem &item : std::as_const(items))
        (item.isFrame() ? frames : item.isArrow() ? arrows : others).append(item);
    m_items = frames + m_items;
    m_items.reserve(m_items.size() + arrows.size() + others.size());
    const qsizetype at = afterLastFrame();
    m_items.append(arrows);
    std::rotate(m_items.begin() + at, m_items.end() - arrows.size(), m_items.end());
    m_items.append(others);
    m_selectedIDs.clear();
    Q_EMIT stateChanged();
    changed();
}
