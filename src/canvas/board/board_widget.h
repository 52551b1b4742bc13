// BoardWidget, the board of a canvas window; its members are defined in the board_widget*.cpp files.
#pragma once

#include "canvas/board/arrows_layer.h"
#include "canvas/board/board_gestures.h"
#include "canvas/board/board_hit_test.h"
#include "canvas/board/board_layers.h"
#include "canvas/board/canvas_action_bar.h"
#include "canvas/board/crop_bar.h"
#include "canvas/board/item_gestures.h"
#include "canvas/board/note_pen_row.h"
#include "canvas/board/outline_pictures.h"
#include "canvas/board/view_state.h"
#include "canvas/items/canvas_item_view.h"
#include "canvas/items/item_contents.h"
#include "canvas/items/item_slot.h"
#include "canvas/items/note_draw_controller.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class CanvasStore;
class CanvasViewport;
class HoverName;
class ItemEditors;
class QMenu;
class QVariantAnimation;
class SharpImageCache;
struct ViewportAnimation;

// The board of a canvas window: one widget painting every laid-out item from a render cache,
// in the board's layers, and routing every pointer event through one hit test.
//
// Store and viewport changes coalesce into one board update per main-queue pass. An item is
// rendered again only when its slot differs from the last one (or its hover, the pixel ratio or
// its picture changed); panning moves renderings by whole device pixels.
class BoardWidget : public QWidget
{
    Q_OBJECT
public:
    // The layers later pieces paint and probe, drawn in this order among the item layers.
    enum class Layer { Arrows, SelectionOverlay, CropOverlay, ActionBar, Overlays };
    struct LayerHooks
    {
        // Paints in board points at the view drawn now.
        std::function<void(QPainter &, const BoardState &, const ViewState &drawn)> paint;
        BoardHitScene::Probe hit;
    };
    // A press that reached an overlay, an arrow or a right click on an item; true when taken.
    using PressHandler = std::function<bool(QMouseEvent *, const HitTarget &)>;

    static constexpr qsizetype renderCostLimit = 256 * 1024 * 1024;
    // Renderings larger than this many device pixels are painted directly, clipped.
    static constexpr qsizetype largestRendering = 4096 * 4096;
    static constexpr double frameBudget = 0.008; // seconds of re-rendering per frame
    // While the view eases, each frame also draws every other item scaled: renderings get less.
    static constexpr double easingFrameBudget = 0.004;

    BoardWidget(CanvasStore *store, CanvasViewport *viewport, QWidget *parent = nullptr);
    ~BoardWidget() override;

    CanvasStore *store() const { return m_store; }
    CanvasViewport *viewport() const { return m_viewport; }
    void setLayer(Layer layer, LayerHooks hooks);
    void setPressHandler(PressHandler handler) { m_pressHandler = std::move(handler); }
    ItemContents &contents() { return m_contents; }
    BoardGestures &gestures() { return m_gestures; }
    ItemGestures &itemGestures() { return m_itemGestures; }
    // A child widget (an editor) kept over an item's shown rectangle at every frame.
    void setItemEditor(const QUuid &id, QWidget *editor);
    // The text editors over the edited item and their commit.
    ItemEditors &editors() { return *m_itemEditors; }

    // The board update, run now; normally queued by every change.
    void runUpdate();
    const BoardState &state() const { return m_state; }
    // Laid-out items in drawing order, arrows excluded.
    const QList<CanvasItem> &laidOut() const { return m_layered; }
    bool crowded() const { return m_crowded; }
    CanvasItemView *itemView(const QUuid &id);
    HitTarget hitAt(QPointF point) const { return hitTest(m_hitScene, point); }
    // The view drawn now: the viewport's, or an eased step toward it.
    ViewState drawnView() const;
    bool animating() const;
    void finishAnimation();

    // A drag step paints over a backdrop of what stays still, made at the drag's first step;
    // off, every step is painted whole.
    void setDragBackdrop(bool on);
    // Off, every drag step fills the selection outlines in place.
    void setOutlinePictures(bool on);
    // The one colour the board is painted over. With it the board fills itself, so Qt paints
    // nothing beneath it, and the backdrop and the kept board are made over it; without it
    // neither is made.
    void setUnderneath(std::function<QColor()> colour);
    bool paintsOverBackdrop() const { return m_backdrop.has_value(); }
    // Frames painted by moving the kept board and drawing only the strips a pan uncovered.
    int shiftedFrames() const { return m_shiftedFrames; }

    // Renderings made again since the counter was last reset.
    int rebuildCount() const { return m_rebuilds; }
    void resetRebuildCount() { m_rebuilds = 0; }
    qsizetype cacheCost() const;
    qsizetype peakCacheCost() const { return m_peakCost; }
    SharpImageCache &pictures() { return *m_pictures; }
    // Renderings still waiting for their turn after a zoom, the board's edges within reach.
    int pendingRenderings() const;
    // The floating bars while they are shown.
    CanvasActionBar *actionBar() const { return m_actionBar; }
    CropBar *cropBar() const { return m_cropBar; }
    NotePenRow *penRow() const { return m_penRow; }

Q_SIGNALS:
    void updated();
    // The board asked to be painted again: what keeps a picture of it must take it anew.
    void paintAsked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Rendering
    {
        ItemSlot slot;
        bool hovered = false;
        bool dirty = true;
        bool direct = false; // too large to keep: painted each frame
        QImage image;
        QPoint origin; // device pixels of the unpanned board at the rendering's zoom
        QPoint drawnOrigin; // the origin and the item's place when the image was drawn
        QPointF drawnAt;
        double zoom = 1;
        // The drawn-on note without its marks, and the slot and hover it was drawn for: a step
        // that changes only the marks puts them over it again where they changed.
        QImage belowMarks;
        ItemSlot belowMarksSlot;
        bool belowMarksHovered = false;
    };

    // The update, the view drawn and the paint order: board_widget.cpp

    // Every repaint of the board goes through here (the whole board for a null area), so that
    // paintAsked() follows each one.
    void askPaint(const QRect &area = QRect());
    void scheduleUpdate();
    void startAnimation(const ViewportAnimation &animation);
    void paintLayer(QPainter &painter, Layer layer);
    // Every layer in its order, or while the backdrop is painted only what stays still.
    void paintBoard(
        QPainter &painter, const ViewState &view, const QRectF &visible, bool &budgetLeft, double deadline);
    // The items, arrows and grips: everything beneath the selection and the bars.
    void paintItemLayers(
        QPainter &painter, const ViewState &view, const QRectF &visible, bool &budgetLeft, double deadline);
    // Right over its item, so that the items above cover it as they cover the item.
    void paintGrip(QPainter &painter, const ViewState &view, const QRectF &visible, const CanvasItem &item);
    void paintOverlays(QPainter &painter, const ViewState &view, const QRectF &visible);

    // The layout and the hit scene: board_widget_layout.cpp

    // Culls, orders and follows every item; after a drag step only the drafted ones follow.
    void layOut();
    void followDrafts();
    // After a pan that brings no item in or out of the layout, the layout stands and only the hit
    // areas move; false when it must be laid out again.
    bool followPan(QSizeF panned);
    // Takes the item's slot, marking its rendering for drawing again when its look changed.
    void followItem(Rendering &rendering, const CanvasItem &item);
    QPainterPath hitArea(const CanvasItem &item) const;
    // A drafted item at a drag step, its look unchanged.
    void followDraft(Rendering &rendering);
    // Moves a rendering whose item only changed place during a drag; false when it must be drawn again.
    bool shiftRendering(Rendering &rendering, const ItemSlot &slot) const;
    bool shiftRendering(Rendering &rendering, const QRectF &rect, double zoom) const;
    void buildHitScene();
    // What a point inside an item reaches: its resize grip, a note's title, body or buttons.
    std::function<int(QPointF)> partProbe(const CanvasItem &item) const;
    // What a point inside a note reaches: its title, body or buttons; none for other items.
    std::function<int(QPointF)> notePartProbe(const CanvasItem &item) const;

    // The renderings: board_widget_renderings.cpp

    // Marks the rendering for drawing again; the kept board showing it is dropped.
    void redraw(Rendering &rendering);
    void pictureReady(const QString &key);
    // The device rectangle of an item's rendering (shadow included) on the unpanned board.
    QRectF deviceBounds(const Rendering &rendering, double pixelRatio) const;
    QImage renderItem(const Rendering &rendering, const QRect &deviceClip, double pixelRatio,
        ItemPaintContext::Layers layers = ItemPaintContext::Layers::All);
    // Paints the item's content from the image's top-left at `deviceOrigin`, as a rendering holds
    // it. `changedMarksOnly`: a note's marks only where they changed since their last paint, over
    // what lies below them.
    void paintContent(QPainter &painter, const Rendering &rendering, QPoint deviceOrigin, double pixelRatio,
        ItemPaintContext::Layers layers, bool changedMarksOnly = false);
    // Makes a dirty rendering again; the drawn-on note keeps what lies below its marks.
    void makeRendering(Rendering &rendering, QPoint origin, QSize size, double pixelRatio);
    // Puts a drawn-on note's changed marks over what lies below them, where they changed; false
    // when anything else changed and the rendering must be made again.
    bool mendMarks(Rendering &rendering, QPoint origin, QSize size, double pixelRatio);
    void paintItem(QPainter &painter, Rendering &rendering, const ViewState &view, double pixelRatio,
        const QRectF &visible, bool &budgetLeft, double deadline);
    void drawRendering(QPainter &painter, const QImage &image, QPoint origin, double zoom,
        const ViewState &view, double pixelRatio);
    // Whether a paint of the whole board at the view would still have to make the rendering.
    bool awaitsDrawing(const Rendering &rendering, const ViewState &view) const;
    void trimCache();

    // The kept board, the drag backdrop and the outline pictures: board_widget_kept.cpp

    bool keptFits() const;
    // How far the kept board moves to show the view, in device pixels; none when it must be painted
    // afresh.
    std::optional<QPoint> keptShift(const ViewState &view) const;
    // Brings the kept board to the view: moved with only the uncovered strips drawn, or made afresh.
    void updateKept(const ViewState &view, bool &budgetLeft, double deadline);
    // Fills the area with the colour beneath the board, when the board has one.
    void fillUnderneath(QPainter &painter, const QRectF &area) const;
    // Fills the area of the kept board and draws the item layers there.
    void paintKept(
        QPainter &painter, const ViewState &view, const QRectF &area, bool &budgetLeft, double deadline);
    // A drag step puts the selection outlines down from kept pictures.
    bool keepsOutlines() const;
    // An empty picture of the whole board at its pixel ratio.
    QImage boardImage() const;
    bool backdropFits() const;
    bool backdropValid(const ViewState &view) const;
    void buildBackdrop(const ViewState &view, bool &budgetLeft, double deadline);
    // What a drag step paints differently from the backdrop, in board points.
    QRect movingArea(const ViewState &view) const;

    // The editors and bars over the board: board_widget_bars.cpp

    void placeEditors();
    // Keeps the crop bar and the action bar over what they belong to, at the view drawn now.
    void placeBars();

    // Pointer input: board_widget_input.cpp

    // Whether a press at the point draws on the note in drawing mode: inside its card, off its buttons.
    bool onDrawingSurface(const HitTarget &target, QPointF point) const;
    // A drag step of the stroke on the drawn-on note, and its area painted again.
    void drawOnNote(QPointF point);
    void updateItemArea(const QUuid &id);
    void setHovered(const std::optional<QUuid> &id);
    void openBoardMenu(QPoint globalPos);
    void openArrowMenu(const QUuid &id, QPoint globalPos);
    void dragOverlay(QPointF point, Qt::KeyboardModifiers modifiers);
    // The item's resize grip is shown and lies under the point.
    bool gripAt(const QUuid &id, QPointF point) const;
    // The cursor and hover labels of what lies under the pointer.
    void updateCursor();
    void updateHoverNames(const std::optional<HitTarget> &under);
    void showPinch(double magnification, QPointF anchor, bool ended);

    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
    BoardGestures m_gestures;
    ItemGestures m_itemGestures;
    ItemContents m_contents;
    SharpImageCache *m_pictures = nullptr;
    QHash<int, LayerHooks> m_layers;
    PressHandler m_pressHandler;
    QHash<QUuid, QPointer<QWidget>> m_editors;
    ItemEditors *m_itemEditors = nullptr;

    bool m_updateQueued = false;
    BoardState m_state;
    QList<CanvasItem> m_layered;
    QList<qsizetype> m_culled; // indexes of the laid-out items in the state's items
    bool m_crowded = false;
    bool m_culledForAnimation = false; // the layout holds an animation's start and end too
    std::optional<CullingSlack> m_cullingSlack; // where pans keep the layout; none while easing
    BoardHitScene m_hitScene;
    std::optional<ArrowsLayer> m_arrows;
    std::optional<CanvasItem> m_selectionItem;
    std::optional<CanvasItem> m_cropItem;
    QPointer<CropBar> m_cropBar;
    QPointer<CanvasActionBar> m_actionBar;
    QPointer<NotePenRow> m_penRow;
    // The hover labels of the painted grips and the selection's badge.
    HoverName *m_gripName = nullptr;
    HoverName *m_badgeName = nullptr;
    std::optional<QPointF> m_pointer; // where the pointer is over the board
    // A drag of a selection handle, the badge, a crop handle or a resize grip.
    struct OverlayDrag
    {
        HitTarget::Layer layer = HitTarget::Layer::SelectionOverlay;
        std::optional<QUuid> id;
        int part = 0;
        QPointF pressAt;
        bool started = false;
        QRectF startUnit; // the crop when a crop handle drag began
        ItemGestures::MovingSet moving; // what a badge drag carries
    };
    std::optional<OverlayDrag> m_overlayDrag;
    NoteDrawController m_noteDraw;
    std::optional<QUuid> m_noteStroke; // the note a drag is drawing on
    QHash<QUuid, Rendering> m_cache;
    QHash<QUuid, std::shared_ptr<CanvasItemView>> m_views;
    double m_pixelRatio = 0;
    // During a drag, what stays still painted once; each step paints over it only where
    // something moves. Kept while nothing but the drafts changes.
    struct Backdrop
    {
        QImage image;
        BoardState state;
        ViewState view;
        std::optional<QUuid> hovered;
        QSize size;
        QColor underneath;
    };
    std::optional<Backdrop> m_backdrop;
    // Where the last drag step drew its drafts; the board shows its backdrop everywhere else.
    std::optional<QRect> m_dragPainted;
    OutlinePictures m_outlinePictures;
    bool m_keepOutlinePictures = true;
    bool m_paintingBackdrop = false;
    // While the board pans, the item layers as last painted over the underneath colour: a pan by
    // whole device pixels moves them and draws only the strips it uncovers.
    struct KeptBoard
    {
        QImage image;
        QPoint origin; // where the board's top-left device pixel lies in the image, wrapped around
        BoardState state;
        ViewState view;
        std::optional<QUuid> hovered;
        QColor underneath;
        // Device pixels drawn without an item left for a later frame, or with one drawn just for this
        // frame: drawn again at the next.
        QRect stale;
    };
    std::optional<KeptBoard> m_kept;
    bool m_keepBoard = false; // the board pans: only its pan changed since a pan step
    QRectF m_leftOut; // where a paint left an item for a later frame or drew it just for this one
    int m_shiftedFrames = 0;
    bool m_dragBackdrop = true;
    std::function<QColor()> m_underneath;
    int m_rebuilds = 0;
    qsizetype m_peakCost = 0;
    std::optional<QUuid> m_hovered;

    QVariantAnimation *m_animation = nullptr;
    ViewState m_animationFrom;
    ViewState m_animationStep;

    // The press in progress.
    std::optional<QPointF> m_pressAt;
    HitTarget m_pressTarget;
    bool m_pressTaken = false;
    double m_nativeMagnification = 1;
    QPointF m_nativeAnchor;
};
