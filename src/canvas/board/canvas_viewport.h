#pragma once

#include "canvas/board/peek_zone.h"
#include "canvas/board/view_state.h"
#include "canvas/board/viewport_animation.h"
#include "canvas/document/canvas_view_state.h"
#include "canvas/templates/template_gallery_state.h"
#include "platform/main_queue.h"
#include "platform/timestamp.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <functional>
#include <limits>
#include <optional>

class CanvasStore;
struct CanvasItem;
struct CanvasMeta;

// The view state of one canvas window: zoom and pan, the ink tool, the modes that wait for a
// click, presenting, picture zoom, focus mode with its peeking controls and hint, the gallery
// state and a timed notice. Views observe it and call its operations; it never owns the store.
//
// Animated operations assign their final values at once and announce the animation first
// (animating()), unless Reduce Motion is on. Only focus changes the user makes reach the board
// settings from here; zoom and pan are saved by the document's commit.
class CanvasViewport : public QObject, public CanvasViewState, public TemplateGalleryState
{
    Q_OBJECT
public:
    enum class DrawTool { Pen, Highlighter, Eraser };
    struct PresentStart
    {
        bool focus = false;
        ViewState view;
    };

    explicit CanvasViewport(QObject *parent = nullptr);
    // Pending jobs stay queued; each holds the viewport weakly and does nothing once it is gone.
    ~CanvasViewport() override;

    bool showingShare() const { return m_showingShare; }
    // Closing the dropdown lets a hide of the controls that waited for it go ahead.
    void setShowingShare(bool showing);
    bool exporting() const { return m_exporting; }
    void setExporting(bool exporting) override;
    std::optional<QString> notice() const { return m_notice; }
    // Pictures on their way to the board, once they have taken more than a moment; 0 before.
    int picturesComingShown() const { return m_comingShown ? m_picturesComing : 0; }
    std::shared_ptr<const void> pictureComing() override;
    // A picture taking longer than this shows that it is coming.
    static constexpr double comingDelay = 0.25;

    bool showingTemplates() const override { return m_showingTemplates; }
    void setShowingTemplates(bool showing) override;
    int templateFocus() const override { return m_templateFocus; }
    void setTemplateFocus(int index) override;
    std::optional<CanvasTemplate> templateInspecting() const override { return m_templateInspecting; }
    void setTemplateInspecting(const std::optional<CanvasTemplate> &tpl) override;
    std::optional<QString> templateSection() const override { return m_templateSection; }
    void setTemplateSection(const std::optional<QString> &section) override;
    bool templateFocusFromKeys() const override { return m_templateFocusFromKeys; }
    void setTemplateFocusFromKeys(bool fromKeys) override { m_templateFocusFromKeys = fromKeys; }
    Timestamp lastTemplateKeyMove() const override { return m_lastTemplateKeyMove; }
    void setLastTemplateKeyMove(Timestamp when) override { m_lastTemplateKeyMove = when; }
    QString templateQuery() const override { return m_templateQuery; }
    // Any typed text drops the category filter; every assignment moves the highlight to the first card.
    void setTemplateQuery(const QString &query) override;
    QList<CanvasTemplate> visibleTemplates() const override;

    std::optional<DrawTool> drawTool() const { return m_drawTool; }
    // Picking up a tool when none was held ends selection, editing, cropping and link entry.
    void setDrawTool(std::optional<DrawTool> tool);
    QString penColor() const { return m_penColor; }
    void setPenColor(const QString &name);
    QString highlighterColor() const { return m_highlighterColor; }
    void setHighlighterColor(const QString &name);
    int thickness() const { return m_thickness; }
    // One of the draw bar's three widths, 0 to 2.
    void setThickness(int index);
    // Canvas units.
    double strokeWidth() const { return strokeWidth(m_drawTool, m_thickness); }
    static double strokeWidth(std::optional<DrawTool> tool, int thickness);
    bool addingLink() const { return m_addingLink; }
    void setAddingLink(bool adding);
    bool placingText() const { return m_placingText; }
    void setPlacingText(bool placing);

    bool presenting() const override { return m_presenting; }
    int presentIndex() const { return m_presentIndex; }
    int presentCount() const { return m_presentCount; }
    std::optional<PresentStart> beforePresent() const { return m_beforePresent; }

    bool focus() const { return m_focus; }
    bool peeking() const { return m_peeking; }
    bool showingFocusHint() const { return m_showingFocusHint; }

    double zoom() const { return m_view.zoom; }
    void setZoom(double zoom);
    QSizeF pan() const { return m_view.pan; }
    void setPan(const QSizeF &pan);
    ViewState view() const { return m_view; }
    // The board's size in points; the board reports it on every geometry change.
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF &size) { m_size = size; }
    // Held weakly: the document owns the store.
    CanvasStore *store() const;
    void setStore(CanvasStore *store) override;

    std::optional<QUuid> zoomedImage() const override { return m_zoomedImage; }
    bool imagePillVisible() const { return m_imagePillVisible; }
    std::optional<ViewState> beforeImageZoom() const { return m_beforeImageZoom; }

    // Zoom, pan and board settings.
    QRectF visibleRect() const override;
    void zoom(double to, QPointF anchor);
    void resetZoom();
    void snapZoom();
    // Keeps the view: snaps the zoom and writes zoom and pan into the store's board settings.
    // Every view the user settles on goes through here; presenting and picture zoom, which
    // come back to the view from before, do not. The animated moves below leave it to their
    // callers.
    void commit();
    void apply(const CanvasMeta &meta) override;
    void reveal(const std::optional<QRectF> &rect);
    void fitToContent() override;
    void showNotice(const std::optional<QString> &text) override;

    // Presenting: frames as slides in reading order.
    QList<QRectF> slideRects() const;
    void startPresenting();
    void stepPresentation(int step);
    void stopPresenting();
    void showSlide(const QRectF &slide);

    // Picture zoom.
    QList<CanvasItem> pictureOrder() const;
    // Where the zoomed picture stands in pictures; none when no picture is zoomed or it is not there.
    std::optional<qsizetype> zoomedIndex(const QList<CanvasItem> &pictures) const;
    void zoomToImage(const QUuid &id);
    void stepImageZoom(int step);
    void leaveImageZoom();
    void dropImageZoom() override;
    void showImagePill();

    // Focus mode. A transient change is the program's own: neither saved nor counted for the hint.
    void setFocus(bool on, bool transient);
    void updateFocusHint(bool on, bool transient);
    void peek(double fromTop, bool outside, double fromRight);
    // Reads the pointer and peeks for a window with the given global frame (title bar included).
    void peekAt(const QRectF &windowFrame);

Q_SIGNALS:
    void changed();
    // Sent just before the animated values are assigned.
    void animating(const ViewportAnimation &animation);

private:
    template <typename T> bool assign(T &field, const T &value);
    void setView(const ViewState &view);
    void animateView(const ViewState &view, double duration);
    void setNotice(const std::optional<QString> &text);
    void setPeeking(bool peeking);
    void setShowingFocusHint(bool showing);
    void setImagePillVisible(bool visible);
    void setZoomedImage(const std::optional<QUuid> &id);
    void setPresenting(bool presenting);
    void setPresentIndex(int index);
    void cancelFocusHint();
    void cancelShow();
    void cancelHide();
    void scheduleHide();
    // Runs block on the main queue after the delay, unless the viewport is gone by then.
    WorkItemPtr later(double seconds, std::function<void(CanvasViewport &)> block);
    void startNoticeTimer();
    // An export or a picture coming takes the notice's place; the notice waits under it.
    bool busy() const { return m_exporting || picturesComingShown() > 0; }
    void setBusy(const std::function<void()> &change);
    void pictureSettled();

    bool m_showingShare = false;
    bool m_exporting = false;
    std::optional<QString> m_notice;
    WorkItemPtr m_noticeWork;
    int m_picturesComing = 0;
    bool m_comingShown = false;
    WorkItemPtr m_comingWork;
    bool m_showingTemplates = false;
    int m_templateFocus = 0;
    std::optional<CanvasTemplate> m_templateInspecting;
    std::optional<QString> m_templateSection;
    bool m_templateFocusFromKeys = false;
    Timestamp m_lastTemplateKeyMove {std::numeric_limits<double>::lowest()};
    QString m_templateQuery;
    std::optional<DrawTool> m_drawTool;
    QString m_penColor = QStringLiteral("red");
    QString m_highlighterColor = QStringLiteral("orange");
    int m_thickness = 1;
    bool m_addingLink = false;
    bool m_placingText = false;
    bool m_presenting = false;
    int m_presentIndex = 0;
    int m_presentCount = 0;
    bool m_focus = false;
    bool m_peeking = false;
    bool m_showingFocusHint = false;
    ViewState m_view;
    QSizeF m_size {760, 520};
    QPointer<CanvasStore> m_store;
    QList<WorkItemPtr> m_hintWork;
    WorkItemPtr m_showWork;
    WorkItemPtr m_hideWork;
    // The hide job came due while the share dropdown was open and did nothing.
    bool m_hideHeldBack = false;
    // Where the latest pointer report placed the pointer.
    std::optional<PeekZone> m_lastPeekZone;
    std::optional<PresentStart> m_beforePresent;
    std::optional<QUuid> m_zoomedImage;
    bool m_imagePillVisible = true;
    std::optional<ViewState> m_beforeImageZoom;
    WorkItemPtr m_pillWork;
};
