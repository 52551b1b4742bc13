/*
 * Places windows and finds the pointer's screen in coordinates whose y grows upward, converting to
 * and from native ones through the platform's screens. Centring goes from the pointer's screen
 * through centeredOrigin() to setFrameOrigin(), which moves the window. Separately, an event
 * filter cuts a window to rounded corners while nothing composites the desktop.
 */
#include "ui/window_utils.h"

#include "platform/platform.h"
#include "platform/pointer.h"
#include "ui/surface_shape.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>

namespace {

// Keeps a window's shape mask in step with its size and the compositing manager.
class CornerMask : public QObject
{
public:
    // The window owns the filter as a child, so the two end together and the filter can be found
    // again by its object name.
    CornerMask(QWidget *window, double radius)
        : QObject(window)
        , m_window(window)
        , m_radius(radius)
    {
        setObjectName(name());
    }

    static QString name() { return QStringLiteral("cornerMask"); }

    void setRadius(double radius)
    {
        m_radius = radius;
        update();
    }

    void update()
    {
        // Asked at each update, so a change in compositing takes effect at the next show, resize
        // or radius change.
        if (platform().screens->isCompositing()) {
            m_window->clearMask();
            return;
        }
        const QPainterPath path = continuousRoundedRect(m_window->rect(), m_radius);
        m_window->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A mask does not grow with its window: without a new one after a resize, a larger window
        // would stay cut to its old outline.
        if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            update();
        return false;
    }

private:
    QWidget *m_window;
    double m_radius;
};

} // namespace

bool mouseInRect(const QPointF &point, const QRectF &rect)
{
    // With y growing upward, QRectF's top() is the lower edge. For a rectangle from y 0 to 100, y
    // 100 is inside and y 0 is not, so an edge shared by two stacked screens belongs to one of
    // them.
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() > rect.top()
        && point.y() <= rect.top() + rect.height();
}

std::optional<ScreenInfo> screenContaining(
    const QList<ScreenInfo> &screens, const QPointF &mouse, int mainIndex, bool firstAsLastResort)
{
    for (const ScreenInfo &screen : screens) {
        if (mouseInRect(mouse, screen.frame))
            return screen;
    }
    if (mainIndex >= 0 && mainIndex < screens.size())
        return screens[mainIndex];
    if (firstAsLastResort && !screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

std::optional<ScreenInfo> screenUnderMouse()
{
    const Screens &screens = *platform().screens;
    return screenContaining(screens.screens(), mouseLocation(), screens.mainScreenIndex());
}

QPointF mouseLocation()
{
    // A point is a rectangle of no size, flipped about the same line.
    return platform().screens->fromNative(QRectF(platform().pointer->position(), QSizeF(0, 0))).topLeft();
}

bool pointerOver(const QWidget &widget)
{
    // The native position is used unflipped, because mapFromGlobal() takes Qt's own global
    // coordinates.
    return widget.isVisible()
        && widget.rect().contains(widget.mapFromGlobal(platform().pointer->position()).toPoint());
}

QPointF centeredOrigin(const QRectF &visibleFrame, const QSizeF &size)
{
    const QPointF middle = visibleFrame.center();
    // For a visible frame from y 0 to 1000 and a window 400 high, y is 500 - 200 + 60 = 360.
    return {middle.x() - 0.5 * size.width(), middle.y() - 0.5 * size.height() + 0.06 * visibleFrame.height()};
}

void centerOnMouseScreen(QWidget *window)
{
    const auto screen = screenUnderMouse();
    if (!screen)
        return;
    setFrameOrigin(window, centeredOrigin(screen->visibleFrame, window->size()));
}

QPointF frameOrigin(const QWidget *window)
{
    return platform().screens->fromNative(QRectF(window->pos(), window->size())).topLeft();
}

void setFrameOrigin(QWidget *window, const QPointF &origin)
{
    // The whole rectangle is converted, not the point alone: the native top-left corner depends on
    // the window's height.
    const QRectF native = platform().screens->toNative(QRectF(origin, window->size()));
    window->move(native.topLeft().toPoint());
}

void roundCorners(QWidget *window, double radius)
{
    // The cast rests on the name alone, so no other direct child of the window may be called
    // cornerMask.
    auto *mask = static_cast<CornerMask *>(
        window->findChild<QObject *>(CornerMask::name(), Qt::FindDirectChildrenOnly));
    if (!mask) {
        mask = new CornerMask(window, radius);
        window->installEventFilter(mask);
    }
    // Needed for a new filter too, since its constructor applies no mask.
    mask->setRadius(radius);
}
