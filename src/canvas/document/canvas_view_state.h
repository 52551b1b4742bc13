#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class CanvasStore;
struct CanvasMeta;

// What a canvas document asks of its window's view state (zoom, pan, focus mode, the
// picture viewer and the template gallery). The board's viewport implements it.
class CanvasViewState
{
public:
    virtual ~CanvasViewState() = default;

    virtual void setStore(CanvasStore *store) = 0;
    // The picture shown in the picture viewer, if any.
    virtual std::optional<QUuid> zoomedImage() const = 0;
    // Leaves the picture viewer without going back to the view saved before it.
    virtual void dropImageZoom() = 0;
    virtual bool showingTemplates() const = 0;
    virtual void setShowingTemplates(bool showing) = 0;
    // Slides are being shown.
    virtual bool presenting() const = 0;
    // Fits the view to the content, never zooming in beyond 1.
    virtual void fitToContent() = 0;
    // An export is being written; the board shows it.
    virtual void setExporting(bool exporting) = 0;
    // Restores zoom, pan and focus mode from the board settings, without writing them back.
    virtual void apply(const CanvasMeta &meta) = 0;
    // The canvas rectangle the window shows, where new items land.
    virtual QRectF visibleRect() const = 0;
    virtual void showNotice(const std::optional<QString> &text) = 0;
    // Held while a picture is on its way to the board (read, converted, written): the board
    // shows that it is coming until every hold is let go, on whatever thread that happens.
    virtual std::shared_ptr<const void> pictureComing() = 0;
};
