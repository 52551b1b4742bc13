// CanvasStore link cards: adding links, fetching their previews and reading preview pictures.
#include "canvas/model/canvas_store.h"

#include "history/picture_source.h"
#include "canvas/model/link_preview.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"

#include <QUrl>
#include <cmath>

namespace {

// Puts web links on the canvas as cards and fills them in later. addLink inserts a card of fixed
// size, fetchLinkPreview loads the title and picture on a worker, and storeLinkPreview brings them
// into the item on the main queue. The item is looked up by id again at that point, because it may
// have been deleted during the fetch.
constexpr double linkWidth = 300;
constexpr double linkHeight = 96;
constexpr double linkHeightWithPicture = 250;

} // namespace

void CanvasStore::addLink(const QUrl &url, bool fetchPreview, const QRectF &visibleRect)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    if (!isWebURL(text))
        return;
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.kind = QStringLiteral("link");
    item.url = text;
    item.width = linkWidth;
    item.height = linkHeight;
    insert(item, visibleRect);
    // Comes after insert, since the fetch finds the address through the item in the list.
    if (fetchPreview)
        fetchLinkPreview(item.id);
}

void CanvasStore::fetchLinkPreview(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || !isWebURL(m_items.at(index).url))
        return;
    const QUrl url(*m_items.at(index).url);
    const QPointer<CanvasStore> self(this);
    platform().dispatcher->globalAsync([self, id, url] {
        const auto preview = LinkPreview::fetch(url);
        if (!preview)
            return;
        platform().mainQueue->async([self, id, preview] {
            if (self)
                self->storeLinkPreview(id, preview->title, preview->picture);
        });
    });
}

void CanvasStore::storeLinkPreview(
    const QUuid &id, const std::optional<QString> &title, const std::optional<QByteArray> &picture)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    CanvasItem &item = m_items[index];
    // Measured before the height changes: a card still at 300 by 96 grows to 250 for its picture,
    // while one that has been resized keeps its size.
    const bool firstSize = std::abs(item.height - linkHeight) < 1 && std::abs(item.width - linkWidth) < 1;
    if (picture) {
        if (const auto name = writeNewPicture(*picture)) {
            item.linkImage = name;
            if (firstSize)
                item.height = linkHeightWithPicture;
        }
    }
    if (title)
        item.linkTitle = title;
    Q_EMIT stateChanged();
    changedWithoutUndo();
}

std::optional<QImage> CanvasStore::linkImage(const QString &name) const
{
    const auto path = picturePath(name);
    if (!path)
        return std::nullopt;
    // The prefix keeps these entries apart from others in m_images under the same file name.
    return decodedPicture(m_images, QStringLiteral("link-") + name, *path, PictureSource::maxDecodedSide);
}
