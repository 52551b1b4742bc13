/*
 * Lets files and pictures be dropped on a board. BoardDrop filters the board's drag events,
 * dropOffer() copies what a drop carries, and take() shares out the work. Canvas documents are
 * opened, while pictures are read, checked and converted in background jobs. Their results return
 * through onMain(), because the store and the viewport are used only on the main queue.
 */
#include "canvas/board/board_drop.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/model/canvas_store.h"
#include "history/picture_structure.h"
#include "history/png_normalizer.h"
#include "platform/document_controller.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QWidget>

namespace {

// Judges a picture by its header, so an oversized one is refused before its pixels are decoded. It
// moves the device's position, so a caller that reads on must seek back.
bool headerFits(QIODevice &device)
{
    if (!leadsSoundlyToImageData(device))
        return false;
    QImageReader reader(&device);
    return reader.canRead() && reader.size().isValid() && CanvasStore::withinPixelLimit(reader);
}

// Runs `effect` on the main queue while both the store and the viewport still exist.
void onMain(QPointer<CanvasStore> store, QPointer<CanvasViewport> viewport,
    std::function<void(CanvasStore &, CanvasViewport &)> effect)
{
    platform().mainQueue->async([store, viewport, effect = std::move(effect)] {
        // Tested inside the queued job, since either object may be destroyed while the job waits.
        if (store && viewport)
            effect(*store, *viewport);
    });
}

} // namespace

const QStringList &droppablePictureTypes()
{
    // The order is a preference: dropOffer() takes the first type present, so a drag with both
    // JPEG and PNG data yields the PNG.
    static const QStringList types {QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
        QStringLiteral("image/tiff"), QStringLiteral("image/webp"), QStringLiteral("image/gif"),
        QStringLiteral("image/bmp")};
    return types;
}

bool acceptsDrag(const QMimeData &data)
{
    if (data.hasUrls())
        return true;
    const QStringList formats = data.formats();
    return std::any_of(droppablePictureTypes().begin(), droppablePictureTypes().end(),
        [&](const QString &type) { return formats.contains(type); });
}

DropOffer dropOffer(const QMimeData &data)
{
    DropOffer offer;
    offer.accepted = acceptsDrag(data);
    for (const QUrl &url : data.urls()) {
        // Other addresses are passed over, so a browser picture that comes with its web address
        // still reaches the picture formats below.
        if (url.isLocalFile())
            offer.files.append(url.toLocalFile());
    }
    // Local files win: the picture stays unset, and one drop is never added twice.
    if (!offer.files.isEmpty())
        return offer;
    for (const QString &type : droppablePictureTypes()) {
        if (data.hasFormat(type)) {
            offer.picture = data.data(type);
            break;
        }
    }
    return offer;
}

bool isCanvasDocument(const QString &path)
{
    // Only the part after the last dot counts, in either case: "plan.v2.DOREL" is a document.
    return QFileInfo(path).suffix().compare(QLatin1String("dorel"), Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> readDroppedPicture(const QString &path)
{
    const QFileInfo info(path);
    // Regular files only: a FIFO or a device would block or never end.
    if (!info.isFile() || info.size() > PngNormalizer::maxFileBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !headerFits(file) || !file.seek(0))
        return std::nullopt;
    // Asks for one byte above the limit, so a file that grew after the size check is noticed and
    // refused instead of being cut short.
    const QByteArray bytes = file.read(PngNormalizer::maxFileBytes + 1);
    if (bytes.isEmpty() || bytes.size() > PngNormalizer::maxFileBytes)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> boundedPicture(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > PngNormalizer::maxFileBytes)
        return std::nullopt;
    QBuffer buffer;
    // The data has to be set before opening, as QBuffer does not accept it while open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!headerFits(buffer))
        return std::nullopt;
    return bytes;
}

BoardDrop::BoardDrop(CanvasStore *store, CanvasViewport *viewport, QWidget *board)
    : QObject(board)
    , m_store(store)
    , m_viewport(viewport)
{
    // Without this Qt sends the widget no drag events, and the filter would see none.
    board->setAcceptDrops(true);
    board->installEventFilter(this);
}

bool BoardDrop::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Fits both cases, as QDragEnterEvent derives from QDragMoveEvent.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (drag->mimeData() && acceptsDrag(*drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Handled either way, so the board's own drag handlers do not run.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const DropOffer offer = drop->mimeData() ? dropOffer(*drop->mimeData()) : DropOffer {};
        if (!offer.accepted) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        take(offer);
        return true;
    }
    default:
        return false;
    }
}

void BoardDrop::take(const DropOffer &offer)
{
    if (!m_store || !m_viewport)
        return;
    // Placed where the user was looking when they let go, whatever happens to the view after.
    const QRectF visible = m_viewport->visibleRect();
    // Guarded copies for the jobs, which may finish after this object is gone.
    const QPointer<CanvasStore> store = m_store;
    const QPointer<CanvasViewport> viewport = m_viewport;
    // On the worker: a picture is stored as fresh PNG, whatever format it came in. Only a
    // refused file is worth a notice; a browser's picture that is none goes silently.
    const auto place = [store, viewport, visible, target = m_store->pictureTarget()](
                           const std::optional<QByteArray> &picture, bool file) {
        // An empty result stands for failure at any earlier step: unreadable, too large or not
        // convertible.
        const QByteArray png = picture ? normalizedPNGData(*picture) : QByteArray();
        bool refused = png.isEmpty();
        const std::optional<CanvasStore::PreparedPicture> prepared
            = refused ? std::nullopt : CanvasStore::preparePicture(png, target, &refused);
        // A broken file goes on to show the notice; the same bytes from a browser have file false
        // and end here.
        if (!prepared && !(refused && file))
            return;
        onMain(store, viewport, [prepared, visible](CanvasStore &s, CanvasViewport &v) {
            if (prepared)
                s.placePrepared(*prepared, std::nullopt, visible);
            else
                v.showNotice(QString::fromLatin1(refusal));
        });
    };
    // Entries are handled one by one: a document and two pictures dropped together open one canvas
    // and place two pictures.
    for (const QString &path : offer.files) {
        if (isCanvasDocument(path)) {
            if (DocumentController *documents = DocumentController::shared())
                documents->openDocumentInBackground(QUrl::fromLocalFile(path));
            continue;
        }
        // The hold lives with the job, which ends once the picture was handed to the main queue
        // or refused: the board shows it as coming until then.
        platform().dispatcher->globalAsync(
            [path, place, coming = m_viewport->pictureComing()] { place(readDroppedPicture(path), true); });
    }
    if (offer.files.isEmpty() && offer.picture) {
        platform().dispatcher->globalAsync(
            [bytes = *offer.picture, place, coming = m_viewport->pictureComing()] {
                // False marks the bytes as not coming from a file, which keeps a refusal silent.
                place(boundedPicture(bytes), false);
            });
    }
}
