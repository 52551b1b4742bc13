#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Zoom and pan of a board: a canvas point p shows at p * zoom + pan (view points).
struct ViewState
{
    double zoom = 1.0;
    QSizeF pan {0, 0};

    bool operator==(const ViewState &) const = default;

    QPointF toView(QPointF canvasPoint) const;
    QPointF toCanvas(QPointF viewPoint) const;
    QRectF toView(const QRectF &canvasRect) const;
};

namespace ViewLimits {
constexpr double minZoom = 0.2;
constexpr double maxZoom = 5.0;
// A fitted canvas is never enlarged beyond its natural size.
constexpr double maxFitZoom = 1.0;
// Zooms this close to 1 count as 1.
constexpr double snapToOne = 0.04;
// Pans at least this large in either component are taken as damaged settings.
constexpr double maxPan = 10'000'000;
} // namespace ViewLimits

double clampZoom(double zoom);
// Half away from zero, to two decimals.
double roundZoom(double zoom);
// The zoom a finished gesture settles on: two decimals, and exactly 1 when that is within 0.04 of 1.
double snappedZoom(double zoom);

// The view after zooming to the wanted zoom (clamped) with the view point anchor kept in place.
ViewState zoomedAbout(const ViewState &view, double wanted, QPointF anchor);

// The canvas rectangle a board of the given size shows.
QRectF visibleRect(const ViewState &view, QSizeF boardSize);

// The view board settings describe, with damaged or out-of-range values cleaned.
ViewState loadedView(std::optional<double> zoom, std::optional<double> panX, std::optional<double> panY);

// The pan that centres rect, or none when rect already shows inside the board's comfortable area.
std::optional<QSizeF> revealPan(const ViewState &view, QSizeF boardSize, const QRectF &rect);

// The view that shows content whole below the title area, never zoomed beyond 1.
ViewState fittedView(const QRectF &content, QSizeF boardSize);

// The view that shows one slide centred in the whole board.
ViewState slideView(const QRectF &slide, QSizeF boardSize);

// The view that shows one picture large, clear of the top controls (unless in focus mode)
// and of the picture pill below.
ViewState pictureView(const QRectF &frame, QSizeF boardSize, bool focus);
