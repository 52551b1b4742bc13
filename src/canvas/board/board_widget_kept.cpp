// The board's kept pictures: the kept board a pan moves, the drag backdrop and the outline pictures.
#include "canvas/board/board_widget.h"

#include "canvas/board/board_widget_internal.h"
#include "canvas/board/canvas_action_bar.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/selection_overlay.h"
#include "canvas/model/canvas_store.h"

#include <QPainter>
#include <cmath>

QList<std::pair<QRect, QPoint>> wrappedPieces(QPoint origin, QSize size)
{
    struct Span
    {
        int from;
        int length;
        int moved;
    };
    const auto spans = [](int origin, int length) {
        const int o = (origin % length + length) % length;
        QList<Span> spans {{0, length - o, o}};
        if (o > 0)
            spans.append({length - o, o, o - length});
        return spans;
    };
    QList<std::pair<QRect, QPoint>> pieces;
    for (const Span &x : spans(origin.x(), size.width())) {
        for (const Span &y : spans(origin.y(), size.height()))
            pieces.append({QRect(x.from, y.from, x.length, y.length), QPoint(x.moved, y.moved)});
    }
    return pieces;
}

namespace {

// The device rectangles of a board `size` large that a move by `shift` uncovers.
QList<QRect> uncovered(QPoint shift, QSize size)
{
    QList<QRect> strips;
    if (shift.x() != 0)
        strips.append(
            QRect(shift.x() > 0 ? 0 : size.width() + shift.x(), 0, std::abs(shift.x()), size.height()));
    if (shift.y() != 0)
        strips.append(
            QRect(0, shift.y() > 0 ? 0 : size.height() + shift.y(), size.width(), std::abs(shift.y())));
    return strips;
}

} // namespace

void BoardWidget::setUnderneath(std::function<QColor()> colour)
{
    m_underneath = std::move(colour);
    setAttribute(Qt::WA_OpaquePaintEvent, bool(m_underneath));
}

void BoardWidget::fillUnderneath(QPainter &painter, const QRectF &area) const
{
    if (!m_underneath)
        return;
    painter.save();
    // As the view beneath fills a cleared window: the colour itself, translucent or not.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, m_underneath());
    painter.restore();
}

bool BoardWidget::keptFits() const
{
    // Nothing may change on the board but its place: no ease, drag, editor, crop or pen stroke.
    // Whole pixel ratios only, so that the uncovered strips' edges fall on device pixels.
    return m_keepBoard && m_underneath && !animating() && m_state.drafts.isEmpty() && !m_state.editingID
        && !m_state.croppingID && !m_state.drawingNoteID && !m_noteStroke
        && m_pixelRatio == std::round(m_pixelRatio);
}

std::optional<QPoint> BoardWidget::keptShift(const ViewState &view) const
{
    if (!m_kept || m_kept->image.size() != size() * m_pixelRatio
        || m_kept->image.devicePixelRatio() != m_pixelRatio || m_kept->view.zoom != view.zoom
        || m_kept->hovered != m_hovered || m_kept->underneath != m_underneath()
        || !samePanAside(m_kept->state, m_state))
        return std::nullopt;
    const QPointF moved
        = QPointF(view.pan.width() - m_kept->view.pan.width(), view.pan.height() - m_kept->view.pan.height())
        * m_pixelRatio;
    const QPoint whole(int(std::round(moved.x())), int(std::round(moved.y())));
    // A part of a pixel would place every item afresh; a move past the board's edge keeps nothing.
    if (std::abs(moved.x() - whole.x()) > 1e-6 || std::abs(moved.y() - whole.y()) > 1e-6
        || std::abs(whole.x()) >= m_kept->image.width() || std::abs(whole.y()) >= m_kept->image.height())
        return std::nullopt;
    return whole;
}

void BoardWidget::updateKept(const ViewState &view, bool &budgetLeft, double deadline)
{
    const QSize device = size() * m_pixelRatio;
    const QRect board(QPoint(0, 0), device);
    const std::optional<QPoint> shift = keptShift(view);
    const QPoint by = shift.value_or(QPoint(0, 0));
    // The strips the move uncovered and what was left for this frame, where it shows now.
    QList<QRect> areas = shift ? uncovered(by, device) : QList<QRect> {board};
    if (shift && !m_kept->stale.isEmpty())
        areas.append(m_kept->stale.translated(by).intersected(board));
    if (shift && areas.isEmpty()) {
        m_kept->view = view;
        return;
    }
    if (!m_kept || m_kept->image.size() != device) {
        QImage image = boardImage();
        if (image.isNull()) {
            m_kept.reset();
            return;
        }
        m_kept.emplace();
        m_kept->image = std::move(image);
    }
    KeptBoard &kept = *m_kept;
    kept.image.setDevicePixelRatio(m_pixelRatio);
    kept.origin = shift ? kept.origin - by : QPoint(0, 0);
    m_leftOut = QRectF();
    QPainter painter(&kept.image);
    // Each area where it lies in the wrapped picture.
    const QList<std::pair<QRect, QPoint>> pieces = wrappedPieces(kept.origin, device);
    for (const QRect &area : std::as_const(areas)) {
        for (const auto &[piece, moved] : pieces) {
            const QRect part = area.intersected(piece);
            if (part.isEmpty())
                continue;
            painter.save();
            painter.translate(QPointF(moved) / m_pixelRatio);
            paintKept(painter, view,
                QRectF(QPointF(part.topLeft()) / m_pixelRatio, QSizeF(part.size()) / m_pixelRatio),
                budgetLeft, deadline);
            painter.restore();
        }
    }
    painter.end();
    if (shift && !by.isNull())
        ++m_shiftedFrames;
    kept.state = m_state;
    kept.view = view;
    kept.hovered = m_hovered;
    kept.underneath = m_underneath();
    const QRectF left(m_leftOut.topLeft() * m_pixelRatio, m_leftOut.size() * m_pixelRatio);
    kept.stale = left.toAlignedRect().intersected(board);
}

void BoardWidget::paintKept(
    QPainter &painter, const ViewState &view, const QRectF &area, bool &budgetLeft, double deadline)
{
    painter.save();
    painter.setClipRect(area);
    fillUnderneath(painter, area);
    paintItemLayers(painter, view, area, budgetLeft, deadline);
    painter.restore();
}

QImage BoardWidget::boardImage() const
{
    QImage image(size() * m_pixelRatio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(m_pixelRatio);
    // Text measures on it as on the board.
    image.setDotsPerMeterX(int(std::lround(logicalDpiX() / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(logicalDpiY() / 0.0254)));
    return image;
}

void BoardWidget::setDragBackdrop(bool on)
{
    m_dragBackdrop = on;
    m_backdrop.reset();
    askPaint();
}

bool BoardWidget::backdropFits() const
{
    // Every still item must look the same at each step: none is live, nothing eases, no bar
    // floats. Whole pixel ratios only, so that the moving area's edges fall on device pixels.
    if (!m_dragBackdrop || !m_underneath || m_state.drafts.isEmpty() || animating() || m_state.editingID
        || m_state.croppingID || m_state.drawingNoteID || m_state.zoomedImage || m_noteStroke
        || (m_actionBar && m_actionBar->isVisible()) || m_pixelRatio != std::round(m_pixelRatio))
        return false;
    return std::none_of(m_state.selectedIDs.cbegin(), m_state.selectedIDs.cend(),
        [this](const QUuid &id) { return !m_state.drafts.contains(id) && m_cache.contains(id); });
}

bool BoardWidget::backdropValid(const ViewState &view) const
{
    return m_backdrop && m_backdrop->view == view && m_backdrop->hovered == m_hovered
        && m_backdrop->size == size() && m_backdrop->underneath == m_underneath()
        && onlyDraftsMoved(m_backdrop->state, m_state);
}

void BoardWidget::buildBackdrop(const ViewState &view, bool &budgetLeft, double deadline)
{
    m_backdrop.reset();
    QImage image = boardImage();
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    const QColor underneath = m_underneath();
    {
        QPainter painter(&image);
        painter.setClipRect(rect());
        // Filled as the board's parent fills, so that each pixel is what the board makes of it.
        painter.fillRect(rect(), underneath);
        m_paintingBackdrop = true;
        paintBoard(painter, view, QRectF(rect()), budgetLeft, deadline);
        m_paintingBackdrop = false;
    }
    // A still item left for a later frame would be missing from it; a budget that ran out just
    // as the last one was made leaves nothing missing.
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
        if (!m_state.drafts.contains(it.key()) && awaitsDrawing(*it, view))
            return;
    }
    m_backdrop = Backdrop {std::move(image), m_state, view, m_hovered, size(), underneath};
}

QRect BoardWidget::movingArea(const ViewState &view) const
{
    // One rectangle: through a clip of many, antialiased edges can blend a level differently.
    QRect area;
    const QRectF board = QRectF(rect());
    const auto add = [&](const QRectF &painted) {
        // Antialiasing touches the pixel beyond.
        if (painted.intersects(board))
            area |= painted.toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    const double reach = renderingReach;
    for (auto it = m_state.drafts.keyBegin(); it != m_state.drafts.keyEnd(); ++it) {
        const auto found = m_cache.constFind(*it);
        if (found == m_cache.cend())
            continue;
        const Rendering &rendering = *found;
        add(view.toView(rendering.slot.key.rect).adjusted(-reach, -reach, reach, reach));
        // Before the first paint no ratio is known and nothing of the rendering was drawn.
        if (m_pixelRatio == 0)
            continue;
        // The rendering itself, when its shadow reaches further.
        const QRectF device = deviceBounds(rendering, m_pixelRatio);
        const double f = view.zoom / rendering.slot.key.zoom / m_pixelRatio;
        add(QRectF(device.topLeft() * f + QPointF(view.pan.width(), view.pan.height()), device.size() * f));
    }
    if (m_arrows) {
        for (const ArrowsLayer::Arrow &arrow : m_arrows->arrows(view, ArrowsLayer::Ends::Moving))
            add(ArrowsLayer::paintedRect(arrow));
    }
    if (m_selectionItem) {
        // Handles and their shadows, and the badge's.
        const double margin = 24;
        const SelectionOverlay overlay(*m_selectionItem, m_state, view);
        add(overlay.screenRect().adjusted(-margin, -margin, margin, margin));
        add(overlay.badgeRect().adjusted(-margin, -margin, margin, margin));
    }
    return area;
}

void BoardWidget::setOutlinePictures(bool on)
{
    m_keepOutlinePictures = on;
    m_outlinePictures.clear();
    askPaint();
}

bool BoardWidget::keepsOutlines() const
{
    // Whole board points then fall on whole device pixels.
    return m_keepOutlinePictures && !m_state.drafts.isEmpty() && m_pixelRatio > 0
        && m_pixelRatio == std::round(m_pixelRatio);
}
