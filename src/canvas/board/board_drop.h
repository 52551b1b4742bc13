#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QUrl>
#include <optional>

class CanvasStore;
class CanvasViewport;
class QMimeData;
class QWidget;

// What a drag offers the board: each local file of its URL list, else the bytes of its first
// picture format. A drag with neither URLs nor a picture is refused.
struct DropOffer
{
    QStringList files;
    std::optional<QByteArray> picture;
    bool accepted = false;
};
// Picture formats a browser drag may carry, in the order they are preferred.
const QStringList &droppablePictureTypes();
bool acceptsDrag(const QMimeData &data);
DropOffer dropOffer(const QMimeData &data);

// A dropped file read as a picture: a regular file no larger than a canvas keeps a picture, whose
// header names a known format within the pixel limit and whose first image data is sound;
// none for anything else.
std::optional<QByteArray> readDroppedPicture(const QString &path);
std::optional<QByteArray> boundedPicture(const QByteArray &bytes);
bool isCanvasDocument(const QString &path);

// Takes files and pictures dropped on the board: documents open as documents; pictures are read
// on the worker pool and placed in the view the drop was made in; anything else is refused
// with a notice.
class BoardDrop : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *refusal = "Only pictures can go on the canvas";

    BoardDrop(CanvasStore *store, CanvasViewport *viewport, QWidget *board);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take(const DropOffer &offer);

    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
};
