/*
 * Converts between canvas and view coordinates and works out the views for zooming, loading,
 * revealing and fitting. Everything rests on one rule, view = canvas * zoom + pan, with the pan in
 * view units; the functions that centre something solve it for the pan. They return new values and
 * leave the view they are given unchanged. The zoom must not be 0, because toCanvas(),
 * visibleRect() and zoomedAbout() divide by it.
 */
#include "canvas/board/view_state.h"

#include <algorithm>
#include <cmath>

QPointF ViewState::toView(QPointF canvasPoint) const
{
    return {canvasPoint.x() * zoom + pan.width(), canvasPoint.y() * zoom + pan.height()};
}

// Undoes toView(): with zoom 2 and pan 10, canvas 5 is drawn at view 20, and view 20 leads back to
// 5.
QPointF ViewState::toCanvas(QPointF viewPoint) const
{
    return {(viewPoint.x() - pan.width()) / zoom, (viewPoint.y() - pan.height()) / zoom};
}

QRectF ViewState::toView(const QRectF &canvasRect) const
{
    return {toView(canvasRect.topLeft()), canvasRect.size() * zoom};
}

double clampZoom(double zoom)
{
    return std::clamp(zoom, ViewLimits::minZoom, ViewLimits::maxZoom);
}

double roundZoom(double zoom)
{
    return std::round(zoom * 100) / 100;
}

double snappedZoom(double zoom)
{
    // Rounding comes first, so 1.0399 is tested as 1.04.
    const double rounded = roundZoom(zoom);
    return std::abs(rounded - 1) < ViewLimits::snapToOne ? 1.0 : rounded;
}

ViewState zoomedAbout(const ViewState &view, double wanted, QPointF anchor)
{
    const double zoom = clampZoom(wanted);
    // Uses the clamped zoom; with the wanted one the board would slide at the zoom limits. From
    // zoom 1 to 2 about 100 with pan 0, the ratio is 2 and the pan 100 - 200 = -100, so canvas 100
    // stays at view 100.
    const double ratio = zoom / view.zoom;
    const QSizeF pan(anchor.x() - ratio * (anchor.x() - view.pan.width()),
        anchor.y() - ratio * (anchor.y() - view.pan.height()));
    return {zoom, pan};
}

QRectF visibleRect(const ViewState &view, QSizeF boardSize)
{
    return {-view.pan.width() / view.zoom, -view.pan.height() / view.zoom, boardSize.width() / view.zoom,
        boardSize.height() / view.zoom};
}

ViewState loadedView(std::optional<double> zoom, std::optional<double> panX, std::optional<double> panY)
{
    double z = zoom.value_or(1.0);
    // Without this test NaN would fail the comparison below and come out of std::min as maxZoom.
    if (!std::isfinite(z))
        z = 1.0;
    else if (z <= ViewLimits::minZoom)
        z = ViewLimits::minZoom;
    else
        z = std::min(ViewLimits::maxZoom, z);
    // Unlike snappedZoom, the test for 1 comes before rounding: a stored 1.0399 opens at 1.
    z = std::abs(z - 1) < ViewLimits::snapToOne ? 1.0 : roundZoom(z);

    const double x = panX.value_or(0);
    const double y = panY.value_or(0);
    const auto usable = [](double v) { return std::isfinite(v) && std::abs(v) < ViewLimits::maxPan; };
    // One unusable coordinate drops both, so the pan is never half stored and half default.
    const QSizeF pan = usable(x) && usable(y) ? QSizeF(x, y) : QSizeF(0, 0);
    return {z, pan};
}

// Returns nothing when the rectangle is already in the clear area; otherwise the pan that centres
// it at the same zoom. A rectangle too large for that area gets a pan on every call, even when
// already centred.
std::optional<QSizeF> revealPan(const ViewState &view, QSizeF boardSize, const QRectF &rect)
{
    const QRectF shown = view.toView(rect).normalized();
    // Clear of the window edges and of the top and bottom controls.
    const double left = 20, right = boardSize.width() - 20;
    const double top = 60, bottom = boardSize.height() - 60;
    if (shown.left() >= left && shown.right() <= right && shown.top() >= top && shown.bottom() <= bottom)
        return std::nullopt;
    const QPointF centre = rect.normalized().center();
    return QSizeF(
        boardSize.width() * 0.5 - centre.x() * view.zoom, boardSize.height() * 0.5 - centre.y() * view.zoom);
}

ViewState fittedView(const QRectF &content, QSizeF boardSize)
{
    // The content is centred in a band that starts 60 points below the top.
    const double band = std::max(100.0, boardSize.height() - 120);
    // The floor of 1 avoids dividing by zero for empty content.
    const double fit = std::min(
        boardSize.width() / std::max(1.0, content.width()), band / std::max(1.0, content.height()));
    const double zoom = std::clamp(fit * 0.92, ViewLimits::minZoom, ViewLimits::maxFitZoom);
    const QPointF centre = content.center();
    return {zoom, QSizeF(boardSize.width() * 0.5 - centre.x() * zoom, band * 0.5 + 60 - centre.y() * zoom)};
}

ViewState slideView(const QRectF &slide, QSizeF boardSize)
{
    const double fit = std::min(
        boardSize.width() / std::max(1.0, slide.width()), boardSize.height() / std::max(1.0, slide.height()));
    const double zoom = clampZoom(fit * 0.9);
    const QPointF centre = slide.center();
    return {
        zoom, QSizeF(boardSize.width() / 2 - centre.x() * zoom, boardSize.height() / 2 - centre.y() * zoom)};
}

ViewState pictureView(const QRectF &frame, QSizeF boardSize, bool focus)
{
    const double top = focus ? 0 : 52;
    const double bottom = 56;
    // At a height of 708 the band is 600 and its middle lies at 300 + 52 = 352; with focus it is
    // 652 and the middle 326.
    const double band = std::max(100.0, boardSize.height() - top - bottom);
    const double height = frame.height() <= 1 ? 1 : frame.height();
    const double fit = std::min(band / height, boardSize.width() / std::max(1.0, frame.width()));
    const double zoom = clampZoom(fit * (focus ? 0.94 : 0.86));
    const QPointF centre = frame.center();
    return {zoom, QSizeF(boardSize.width() * 0.5 - centre.x() * zoom, band * 0.5 + top - centre.y() * zoom)};
}
