// CanvasStore clipboard: copying items out as data and pictures, and pasting them back in.
#include "canvas/model/canvas_store.h"

#include "canvas/model/canvas_clipping.h"
#include "canvas/model/stroke_geometry.h"
#include "history/clipboard_monitor.h"
#include "history/picture_source.h"
#include "history/png_normalizer.h"
#include "platform/held_folder.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"

#include <QFile>
#include <QImage>

namespace {

// Shift in x and y for each repeated paste, multiplied by pasteCount: 24, 48, 72 and so on.
constexpr double pasteStep = 24;

// Our own writes are not new clips for the history.
void tellClipboardMonitor()
{
    ClipboardMonitor::markOwnWriteOfRunning();
}

// A file that can't be opened gives empty bytes, which callers can't tell from an empty file.
QByteArray readPicture(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QByteArray CanvasStore::pngData(const CanvasItem &item) const
{
    const auto path = picturePath(item.imageName);
    return path ? pngData(item, [&path] { return readPicture(*path); }) : QByteArray();
}

// A crop is preferred, and `readFile` runs only if there is none or it can't be produced. A file
// that is already PNG is passed on byte for byte; other formats are decoded, limited to
// maxDecodedSide, and encoded again.
QByteArray CanvasStore::pngData(const CanvasItem &item, const std::function<QByteArray()> &readFile) const
{
    if (item.crop) {
        if (const auto cropped = croppedImage(item))
            return PictureSource::encodePNG(*cropped);
    }
    const QByteArray file = readFile();
    if (carriesSignature(file, PasteboardType::png))
        return file;
    return PictureSource::encodePNG(PictureSource::fromData(file)->decode(PictureSource::maxDecodedSide));
}

void CanvasStore::copySelection(Pasteboard &pasteboard)
{
    // The clipping carries this closure, while the plain picture and text further down come only
    // from the items in m_selectedIDs.
    const QSet<QUuid> closure = selectionClosure(m_selectedIDs);
    CanvasClipping clipping;
    // Copied items keep their ids, and arrows between them their ends.
    QHash<QUuid, QUuid> copied;
    for (const CanvasItem &item : std::as_const(m_items)) {
        if (!item.isArrow() && closure.contains(item.id)) {
            clipping.items.append(item);
            copied.insert(item.id, item.id);
        }
    }
    // Leaves before the clipboard is cleared, so a selection of arrows alone keeps the earlier
    // contents and pasteCount.
    if (clipping.items.isEmpty())
        return;
    // An arrow comes along when both its ends were copied, whether or not it was selected itself.
    clipping.items.append(joiningArrows(m_items, copied));
    for (const CanvasItem &item : std::as_const(clipping.items)) {
        for (const auto &name : {item.imageName, item.linkImage}) {
            if (const auto path = picturePath(name)) {
                QFile file(*path);
                // A file that can't be read is left out of the clipping; paste() then relies on
                // the target folder having it.
                if (file.open(QIODevice::ReadOnly))
                    clipping.pictures.insert(*name, file.readAll());
            }
        }
    }

    // The clipboard holds one item: the first picture and the joined texts stand for the
    // plain objects of the selected items themselves.
    QByteArray firstPicture;
    QStringList texts;
    for (const CanvasItem &item : std::as_const(m_items)) {
        if (!m_selectedIDs.contains(item.id) || item.isInk() || item.isArrow())
            continue;
        // A link contributes its address only, never its preview picture.
        if (item.isLink()) {
            if (item.url)
                texts.append(*item.url);
            continue;
        }
        // The pictures were read for the clipping already.
        const QByteArray png = picturePath(item.imageName)
            ? pngData(item, [&] { return clipping.pictures.value(*item.imageName); })
            : QByteArray();
        if (!png.isEmpty()) {
            // Later pictures are passed over, and the text of an item that gave a picture is not
            // used.
            if (firstPicture.isEmpty())
                firstPicture = png;
        } else if (item.text) {
            texts.append(*item.text);
        }
    }
    pasteboard.clearContents();
    if (!firstPicture.isEmpty())
        pasteboard.setData(firstPicture, PasteboardType::png);
    if (!texts.isEmpty())
        pasteboard.setString(texts.join(QLatin1Char('\n')));
    if (const auto data = encodeClipping(clipping))
        pasteboard.setData(*data, canvasItemsPasteboardType);
    // Starts the cascade afresh, so the next paste beside the originals is shifted by 24.
    pasteCount = 0;
    // Comes after the last write, so that the monitor's mark covers all of them.
    tellClipboardMonitor();
}

void CanvasStore::paste(
    const QList<CanvasItem> &items, const QMap<QString, QByteArray> &pictures, const QRectF &visibleRect)
{
    // Arrows come only with the items they join: a clipping of arrows alone adds nothing.
    if (std::none_of(items.cbegin(), items.cend(), [](const CanvasItem &item) { return !item.isArrow(); }))
        return;
    // Registered before m_items is touched, since the snapshot is taken from it here.
    registerUndo(items.size() == 1 ? QStringLiteral("Paste") : QStringLiteral("Paste Items"));
    // The carried files must be in the folder before the items are copied, because present()
    // decides there which pictures can be kept.
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        // A name already there keeps its file.
        if (isValidPictureName(it.key()) && it.value().size() <= PngNormalizer::maxFileBytes)
            m_held->writeNewFile(it.key(), it.value());
    }
    // A picture neither carried nor already here would make the canvas unsavable: such a
    // picture item is dropped, a link card merely loses its preview.
    const auto present = [this](const QString &name) { return m_held->hasFile(name); };

    QList<CanvasItem> sources;
    QList<CanvasItem> arrows;
    for (const CanvasItem &item : items)
        (item.isArrow() ? arrows : sources).append(item);
    QPointF offset;
    const bool sourcesHere = std::any_of(
        sources.cbegin(), sources.cend(), [this](const CanvasItem &item) { return indexOf(item.id) >= 0; });
    // If even one source is still on this canvas, the copies cascade from the originals: the
    // second such paste after a copy shifts by 48. Otherwise the group is centred in the view:
    // bounds centred at x 200 in a view centred at x 500 move by 300.
    if (sourcesHere) {
        ++pasteCount;
        offset = QPointF(pasteStep * pasteCount, pasteStep * pasteCount);
    } else {
        // The first source exists because the check at the top requires an item that is not an
        // arrow. Starting from its frame, not an empty rectangle, keeps the origin out of the
        // union.
        QRectF bounds = sources.first().rect().normalized();
        for (const CanvasItem &item : std::as_const(sources))
            bounds = unionOf(bounds, item.rect());
        offset = visibleRect.center() - bounds.center();
    }

    QHash<QUuid, QUuid> newIDs;
    QHash<QUuid, QUuid> newGroups;
    QList<CanvasItem> copies;
    for (CanvasItem copy : std::as_const(sources)) {
        const QUuid old = copy.id;
        copy.id = QUuid::createUuid();
        copy.x += offset.x();
        copy.y += offset.y();
        // The copy no longer counts as made from a clipboard-history entry, so hasClip() ignores
        // it.
        copy.sourceID.reset();
        // Copies from one original group share one new group, separate from the original's.
        if (copy.group)
            copy.group = freshGroup(newGroups, *copy.group);
        if (copy.linkImage && !present(*copy.linkImage))
            copy.linkImage.reset();
        // Skips before the id is mapped, so joiningArrows() below also leaves out any arrow that
        // ended at this picture.
        if (copy.imageName && !present(*copy.imageName))
            continue;
        newIDs.insert(old, copy.id);
        copies.append(copy);
    }
    // These arrows already point at the new ids of their ends and need only an id of their own.
    for (CanvasItem copy : joiningArrows(arrows, newIDs)) {
        copy.id = QUuid::createUuid();
        copies.append(copy);
    }
    copies.removeIf([](const CanvasItem &item) { return !item.isValid(); });

    QList<CanvasItem> frames;
    QList<CanvasItem> others;
    QSet<QUuid> selection;
    for (const CanvasItem &copy : std::as_const(copies)) {
        (copy.isFrame() ? frames : others).append(copy);
        if (!copy.isArrow())
            selection.insert(copy.id);
    }
    placeCopies(frames, others);
    // Set directly, not through setSelectedIDs(), so the single notice below covers items and
    // selection together.
    m_selectedIDs = selection;
    Q_EMIT stateChanged();
    changed();
}

// Puts one plain form on the clipboard: a link's address, else a picture, else the text, which may
// be empty. No canvas item data is written and pasteCount stays as it is. Ink, arrows and unknown
// ids return before the clipboard is cleared.
void CanvasStore::copyItem(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    const CanvasItem item = m_items[index];
    if (item.isInk() || item.isArrow())
        return;
    Pasteboard &pasteboard = *platform().pasteboard;
    pasteboard.clearContents();
    if (item.isLink() && item.url) {
        pasteboard.setString(*item.url);
    } else if (const QByteArray png = pngData(item); !png.isEmpty()) {
        pasteboard.setData(png, PasteboardType::png);
    } else {
        pasteboard.setString(item.text.value_or(QString()));
    }
    tellClipboardMonitor();
}
