/*
 * Picks the frame for a window by trying the saved frame, then a step from another window, then a
 * screen's centre, and turns frames into text and back. No state is kept, so results follow from
 * the arguments alone.
 */
#include "canvas/document/canvas_window_placement.h"

#include "ui/window_utils.h"

#include <QStringList>
#include <cmath>

namespace CanvasWindowPlacement {

QRectF place(const CanvasPlacement &placement)
{
    if (placement.savedFrame) {
        // Shrinking the frame turns a plain overlap test into one of depth: a frame from x 0 to
        // 760 is tested as 60 to 700.
        const QRectF inner = placement.savedFrame->adjusted(
            onScreenMargin, onScreenMargin, -onScreenMargin, -onScreenMargin);
        for (const ScreenInfo &screen : placement.screens) {
            if (screen.visibleFrame.intersects(inner))
                return *placement.savedFrame;
        }
    }
    if (placement.cascadeFrom) {
        const QRectF &other = *placement.cascadeFrom;
        // With y growing upwards, bottom() is the upper edge. From y 100 and height 520 it is 620,
        // the new top is 592, and a height of 520 puts the origin at y 72.
        const QPointF topLeft(other.left() + cascadeStep, other.bottom() - cascadeStep);
        return QRectF(QPointF(topLeft.x(), topLeft.y() - placement.size.height()), placement.size);
    }
    const auto screen = screenContaining(placement.screens, placement.mouse, placement.mainScreenIndex);
    if (!screen)
        return QRectF(QPointF(0, 0), placement.size);
    return QRectF(centeredOrigin(screen->visibleFrame, placement.size), placement.size);
}

QString frameName(const QString &path)
{
    return QStringLiteral("Canvas ") + path;
}

QString frameString(const QRectF &frame)
{
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRectF> frameFromString(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toDouble(&ok);
        if (!ok || !std::isfinite(values[i]))
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRectF(values[0], values[1], values[2], values[3]);
}

} // namespace CanvasWindowPlacement
