#pragma once

#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_meta.h"
#include "canvas/model/image_cache.h"
#include "canvas/model/note_pen.h"
#include "platform/main_queue.h"

#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class HeldFolder;
class QColor;
class QFont;
class QImageReader;
class QUrl;
class QPainter;
class Pasteboard;
class SerialQueue;
class UndoManager;
class CanvasTemplate;
struct ClipItem;

// The model of one open canvas: its items and board settings in a working folder, the
// editing state the views share, and snapshot undo. Lives on the main thread; a scratch
// store (no change notices, no writes of its own) may live on a worker thread.
class CanvasStore : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype imagesCostLimit = 256 * 1024 * 1024;
    static constexpr qsizetype fullImagesCostLimit = 384 * 1024 * 1024;
    static constexpr double writeDelay = 0.4;
    static constexpr double undoGroupInterval = 0.25;
    static constexpr double quietUndoInterval = 1.5;

    // Creates the folder when missing and loads what it holds.
    explicit CanvasStore(const QString &folder, QObject *parent = nullptr);
    ~CanvasStore() override;

    // Published state; each setter announces the change through stateChanged().
    const QList<CanvasItem> &items() const { return m_items; }
    void setItems(const QList<CanvasItem> &items);
    const QSet<QUuid> &selectedIDs() const { return m_selectedIDs; }
    void setSelectedIDs(const QSet<QUuid> &ids);
    const QHash<QUuid, QRectF> &drafts() const { return m_drafts; }
    void setDrafts(const QHash<QUuid, QRectF> &drafts);
    void setDraft(const QUuid &id, const QRectF &frame);
    std::optional<QUuid> editingID() const { return m_editingID; }
    void setEditingID(std::optional<QUuid> id);
    std::optional<QUuid> croppingID() const { return m_croppingID; }
    void setCroppingID(std::optional<QUuid> id);
    QRectF cropUnit() const { return m_cropUnit; }
    void setCropUnit(const QRectF &unit);
    QRectF cropFrame() const { return m_cropFrame; }
    void setCropFrame(const QRectF &frame);
    std::optional<QUuid> drawingNoteID() const { return m_drawingNoteID; }
    void setDrawingNoteID(std::optional<QUuid> id);
    const NotePen &notePen() const { return m_notePen; }
    void setNotePen(const NotePen &pen);

    UndoManager *undoManager() const;
    void setUndoManager(UndoManager *manager);

    QString folder() const { return m_folder; }
    // Makes the working folder when missing and holds it: every file the store writes goes into
    // the folder held, never through a link at or inside it. Again each time the folder is
    // replaced (load() does it).
    void holdFolder();
    // The working folder as held now; what a save reads from it is read through this.
    std::shared_ptr<const HeldFolder> heldFolder() const { return m_held; }
    // Link-card pictures and decoded pictures; safe to read from any thread.
    ImageCache &images() { return m_images; }
    const ImageCache &images() const { return m_images; }
    ImageCache &fullImages() { return m_fullImages; }
    const ImageCache &fullImages() const { return m_fullImages; }
    int droppedCount() const { return m_droppedCount; }
    const QSet<QString> &missingAtOpen() const { return m_missingAtOpen; }
    int changeCount() const { return m_changeCount; }
    const QList<QJsonValue> &preserved() const { return m_preserved; }

    // Plain state the document and the other commands read and write.
    CanvasMeta meta;
    std::function<void()> onChange;
    std::function<void()> onThemeChange;
    std::function<void()> onTyping;
    std::function<void(const QSet<QUuid> &)> onItemsGone;
    int pasteCount = 0;
    QSet<QUuid> freshText;
    QHash<QUuid, QString> draftText;
    QHash<QUuid, QString> draftTitle;
    bool erasing = false;
    std::optional<QUuid> quietUndoID;
    WorkItemPtr quietUndoWork;
    WorkItemPtr pendingWrite;
    WorkItemPtr previewWork;
    bool previewDirty = true;
    bool isScratch = false;

    // Loading and saving.
    void load();
    // Writes "canvas.json" now, after every save handed to the writer; false when nothing
    // current could be written. `written` receives the bytes meant for the file, written or not.
    bool saveItems(QByteArray *written = nullptr);
    // Waits until every save handed to the writer is on disk.
    void finishSaves();
    static SerialQueue &saveQueue();
    // Writes "board.json" now; false when it could not be written.
    bool saveMeta();
    // "board.json" changed since the document last wrote its file from the folder: a view or
    // focus kept is no edit, so no count of edits tells.
    bool metaUnwritten = false;
    // The change notice every command that changes items sends last.
    void changed();
    QSet<QString> referencedPictureNames() const;
    // Whether some item was made from this clipboard-history entry.
    bool hasClip(const QUuid &id) const;

    // Undo checkpoints.
    void registerUndo(
        const QString &actionName, const std::optional<QList<CanvasItem>> &before = std::nullopt);
    void restore(const QList<CanvasItem> &snapshot, const QString &actionName);
    void itemsVanished(const QSet<QUuid> &ids);
    void setLight(bool light);
    void resetQuietUndo();
    // The text colour well: a run of changes to one item is one "Text Colour" step.
    void setTextColor(const QColor &color, const QUuid &id);

    // Selection.
    std::optional<QUuid> selectedID() const;
    void select(std::optional<QUuid> id);
    void selectAll();
    void cycleSelection(bool backward);
    void selectWithGroup(const QUuid &id);
    void toggleSelection(const QUuid &id);
    QSet<QUuid> selectionClosure(const QSet<QUuid> &ids) const;
    bool selectionIsOneGroup() const;
    std::optional<QUuid> groupOf(const QUuid &id) const;

    // Arrangement.
    void groupSelection();
    void ungroupSelection();
    void moveSelection(double dx, double dy);
    void endDrag();
    void deleteSelection();
    void duplicateSelection();
    void bringToFront(const QUuid &id, bool undoable);
    void sendToBack(const QUuid &id);
    // `delete` of one item with its arrows (the word is taken in C++).
    void deleteItem(const QUuid &id);
    void clear();

    // Committing typed text.
    void commitEditing();
    void setText(const QUuid &id, const QString &text);
    void setTitle(const QUuid &id, const QString &title);

    // Text boxes and notes.
    QUuid startText(const QPointF &point);
    void commitNewText(const QUuid &id, const QString &text);
    void commitDrafts(const QUuid &id, const QString &text, const std::optional<QString> &title);
    // Fits a clear text box to its text as an edit of its own.
    void fitTextHeight(const QUuid &id);
    // A style change of a text box as one named step, then the box refitted to its text.
    void restyleText(
        const QUuid &id, const QString &undoName, const std::function<void(CanvasItem &)> &change);
    static QFont textFont(const CanvasItem &item);
    // Height of `text` wrapped at `width` in `font`, leading included; replaceable for tests.
    std::function<double(const QString &text, const QFont &font, double width)> measureText;
    QUuid addNote(const QRectF &visibleRect);
    void setNoteColor(const QUuid &id, const std::optional<QString> &color);
    void setNoteFill(const QUuid &id, bool solid);
    void startDrawing(const QUuid &id);
    void addNoteMark(const QUuid &id, const NoteMark &mark);
    // `point` in unit coordinates of the note, `radius` in its points.
    void eraseNoteMarks(const QUuid &id, const QPointF &point, double radius);

    // Pictures and new items.
    // Decodes, reduces and writes the picture off the main thread, then lands it; `refused` runs
    // on the main thread when the bytes are no picture.
    void addPicture(const QByteArray &data, std::optional<QUuid> sourceID, const QRectF &visibleRect,
        std::function<void()> refused = {});
    // All at once, on the calling thread.
    void placePicture(const QByteArray &data, std::optional<QUuid> sourceID, const QRectF &visibleRect);
    // A picture file made ready in the working folder, waiting to land.
    struct PreparedPicture
    {
        QString name;
        // The size the item takes before it is fitted to the view.
        QSizeF points;
    };
    // Where a worker writes new pictures of this store; it stops writing once the store is gone.
    struct PictureTarget
    {
        std::shared_ptr<const HeldFolder> folder;
        std::shared_ptr<const std::atomic<bool>> alive;
    };
    PictureTarget pictureTarget() const { return {m_held, m_alive}; }
    // Safe on a worker: reduces a large or turned picture, checks that it decodes and writes its
    // file into the target's folder; none when it does not decode (then `refused` is set), cannot
    // land or was not written.
    static std::optional<PreparedPicture> preparePicture(
        const QByteArray &data, const PictureTarget &target, bool *refused = nullptr);
    // The same for PNG bytes the normaliser has just written at most PictureSource::maxDecodedSide
    // on their longer side: written as they are, never decoded again.
    static std::optional<PreparedPicture> prepareNormalized(
        const QByteArray &png, const PictureTarget &target);
    // Lands a prepared picture as one undo step; one whose file has left the folder lands nothing.
    void placePrepared(
        const PreparedPicture &picture, std::optional<QUuid> sourceID, const QRectF &visibleRect);
    void insert(CanvasItem item, const QRectF &visibleRect);
    void addText(const QString &text, std::optional<QUuid> sourceID, const QRectF &visibleRect);
    // Puts a clipboard-history entry on the canvas; its pictures are read from `imagesFolder`.
    void addClip(const ClipItem &clip, const QString &imagesFolder, const QRectF &visibleRect);
    void restoreProportions(const QUuid &id);
    void flip(const QUuid &id, bool horizontal);
    void rotate(const QUuid &id, int turns);
    void startCropping(const QUuid &id);
    void endCropping();
    void commitCrop();
    void resetCrop(const QUuid &id);
    void originalSize(const QUuid &id);
    // The stored pixel size of the item's picture file, read from its header.
    std::optional<QSize> pixelSize(const CanvasItem &item) const;
    // The whole picture's frame and the displayed unit rectangle while only the crop shows.
    static std::pair<QRectF, QRectF> displayedCropRect(const CanvasItem &item);
    // Decoded pictures, cached; safe from any thread.
    std::optional<QImage> fullImage(const CanvasItem &item) const;
    std::optional<QImage> croppedImage(const CanvasItem &item) const;
    std::optional<QImage> thumbnail(const CanvasItem &item, int pixels) const;
    // The picture of an item in `folder` decoded afresh, cropped unless `whole`; reads no store,
    // so a worker may call it while the store goes away.
    static std::optional<QImage> decodePicture(const QString &folder, const CanvasItem &item, bool whole);
    static bool needsNormalizing(const QByteArray &data);
    static QByteArray normalizedPNG(const QByteArray &data);
    static bool withinPixelLimit(QImageReader &reader);
    // Largest backing scale of the screens; replaceable for tests.
    std::function<double()> backingScale;

    // Templates, put on the canvas as one undo step: frames below everything, arrows just
    // above the frames, the rest on top; nothing selected after. Safe on a worker thread for
    // a scratch store no other thread touches.
    void applyTemplate(CanvasTemplate tpl, const QRectF &visibleRect);
    // The same for built items whose pictures name bundle pictures, read through `bundlePicture`
    // (none when there is no such picture).
    void applyTemplateItems(QList<CanvasItem> items,
        const std::function<std::optional<QByteArray>(const QString &)> &bundlePicture);

    // Frames, ink, arrows and Tidy Up.
    void addFrame(const QRectF &visibleRect);
    void addInk(
        const QList<QPointF> &points, bool highlighter, const QString &color, std::optional<double> width);
    void eraseInk(const QPointF &point, double radius);
    void reverseArrow(const QUuid &id);
    void toggleLineStyle(const QUuid &id);
    std::optional<QRectF> arrowBounds(const CanvasItem &arrow) const;
    // `connect` of two items with an arrow (the name is QObject's).
    void connectItems(const QUuid &from, const QUuid &to);
    void tidyUp();

    // The canvas clipboard. Every write tells the clipboard monitor its change count.
    void copySelection(Pasteboard &pasteboard);
    void paste(
        const QList<CanvasItem> &items, const QMap<QString, QByteArray> &pictures, const QRectF &visibleRect);
    void copyItem(const QUuid &id);
    QByteArray pngData(const CanvasItem &item) const;

    // Link cards; previews are fetched off the main thread and applied here.
    void addLink(const QUrl &url, bool fetchPreview, const QRectF &visibleRect);
    void fetchLinkPreview(const QUuid &id);
    void storeLinkPreview(
        const QUuid &id, const std::optional<QString> &title, const std::optional<QByteArray> &picture);
    // A link card's preview picture by file name.
    std::optional<QImage> linkImage(const QString &name) const;

    // The preview picture and the renderer.
    static constexpr double previewDelay = 1.5;
    static constexpr double previewLongSide = 640;
    static SerialQueue &previewQueue();
    void schedulePreview();
    void writePreviewIfDirty();
    void writePreviewIfMissing();
    // Items and theme default to the store's own; none when there is nothing to draw.
    QByteArray previewPNG(
        const std::optional<QList<CanvasItem>> &items, std::optional<bool> light, double longSide) const;
    QByteArray pdfData(const std::optional<QList<CanvasItem>> &items, std::optional<bool> light) const;
    // Draws on a painter already set up in canvas units; scale sizes decoded pictures.
    void render(const QList<CanvasItem> &items, QPainter &painter, bool light, double scale) const;

    // Index of the first item with the id, or -1.
    qsizetype indexOf(const QUuid &id) const;

Q_SIGNALS:
    // A published field changed.
    void stateChanged();
    // A write of the items to the working folder ended; false when the disk turned it away.
    void itemsWritten(bool written);

private:
    struct ItemsSave;
    // Takes what a save writes, and starts the preview's delay.
    ItemsSave beginSave();
    // The debounced save: the writer encodes and writes it off the main thread.
    void saveItemsInBackground();
    // A new file of the working folder under a fresh name; none when it could not be written.
    std::optional<QString> writeNewPicture(const QByteArray &data) const;
    // A fresh name for a picture file of the working folder.
    static QString newPictureName();
    // The size a picture lands at, from its header; none when it cannot land.
    static std::optional<QSizeF> placedSize(const QByteArray &data);
    void insertPicture(
        const QString &name, const QSizeF &points, std::optional<QUuid> sourceID, const QRectF &visibleRect);
    static void writePreview(const QList<CanvasItem> &items, bool light,
        const std::shared_ptr<const HeldFolder> &folder, const CanvasStore *store,
        const std::shared_ptr<std::atomic<bool>> &alive);
    static std::optional<QImage> cutOut(const CanvasItem &item, const QImage &picture);
    // For content changes that record no undo step: the document must still count them.
    void changedWithoutUndo();
    // The new height without a notice, for edits that send their own; whether it changed.
    bool fitTextHeightInPlace(const QUuid &id);
    // Removes the items and every arrow touching one of them.
    void removeWithArrows(const QSet<QUuid> &ids);
    // Where a frame goes: after the last frame, or first.
    qsizetype afterLastFrame() const;
    // Copies go on top; frame copies go after the last frame instead. Each keeps its order.
    void placeCopies(const QList<CanvasItem> &frames, const QList<CanvasItem> &others);
    // The copies' group for an original group, made on first use.
    static QUuid freshGroup(QHash<QUuid, QUuid> &groups, const QUuid &group);
    // The arrows among `items` whose two ends `idMap` maps, re-pointed at the mapped ends.
    static QList<CanvasItem> joiningArrows(const QList<CanvasItem> &items, const QHash<QUuid, QUuid> &idMap);
    // A picture's path in the working folder; none for a missing or unsafe name.
    std::optional<QString> picturePath(const std::optional<QString> &name) const;
    // The picture at `path` decoded to at most `side` pixels, cached under `key`.
    static std::optional<QImage> decodedPicture(
        ImageCache &cache, const QString &key, const QString &path, int side);
    // The clipboard PNG of a picture item; its file is read only when no crop stands for it.
    QByteArray pngData(const CanvasItem &item, const std::function<QByteArray()> &readFile) const;

    QList<CanvasItem> m_items;
    QSet<QUuid> m_selectedIDs;
    QHash<QUuid, QRectF> m_drafts;
    std::optional<QUuid> m_editingID;
    std::optional<QUuid> m_croppingID;
    QRectF m_cropUnit {0, 0, 1, 1};
    QRectF m_cropFrame;
    std::optional<QUuid> m_drawingNoteID;
    NotePen m_notePen;
    QPointer<UndoManager> m_undoManager;
    QString m_folder;
    // Shared with writes still on their way, which finish in the folder they began in.
    std::shared_ptr<const HeldFolder> m_held;
    // Filled by const readers too: a cache, not state.
    mutable ImageCache m_images {imagesCostLimit};
    mutable ImageCache m_fullImages {fullImagesCostLimit};
    QList<QJsonValue> m_preserved;
    QHash<QUuid, QJsonObject> m_extraFields;
    QJsonObject m_extraMeta;
    double m_lastUndoAt; // monotonic seconds
    int m_droppedCount = 0;
    QSet<QString> m_missingAtOpen;
    int m_changeCount = 0;
    // Preview renders read the store off the main thread: they check this first, and the
    // store waits for one that already started.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    bool m_previewSubmitted = false;
    bool m_saveSubmitted = false;
};

// The union of all items but arrows (arrows only join content); none when there are none.
std::optional<QRectF> unionOfContent(const QList<CanvasItem> &items);
// The union of all items but arrows, grown by 6 % of its longer side; none when empty.
std::optional<QRectF> contentBounds(const QList<CanvasItem> &items);

// The picture filling the item: turned by its quarter turns, then mirrored in the canvas's axes.
void drawPicture(QPainter &painter, const CanvasItem &item, const QImage &picture);

// Quarter turns as stored may be any number; every use takes them modulo 4.
int normalizedQuarterTurns(const std::optional<qint64> &turns);
// Canvas units of a picture: pixels at 72 per inch when the file records a resolution.
QSizeF pictureSizeInPoints(const QByteArray &data, const QSize &pixels);

// Decides whether a comes before b in reading order: by rows more than 40 apart, then by x.
// Not a strict weak order: sort only with sortedInReadingOrder.
bool readingOrder(const CanvasItem &a, const CanvasItem &b);
// Stable; insertion sort below 64 items, run-based merge sort above.
QList<CanvasItem> sortedInReadingOrder(QList<CanvasItem> items);
