#include "ui/popover.h"

#include "platform/platform.h"
#include "platform/screens.h"
#include "ui/appearance.h"
#include "ui/glass_surface.h"
#include "ui/surface_shape.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>

namespace {

bool isCompositing()
{
    return platform().screens && platform().screens->isCompositing();
}

} // namespace

Popover::Popover(QWidget *content, QWidget *anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_content(content)
    , m_anchor(anchor)
{
    setAttribute(Qt::WA_TranslucentBackground);
    content->setParent(this);
    content->move(0, arrowHeight);
}

PopoverPlacement Popover::placement(const QRect &anchor, const QSize &size, const QRect &screen)
{
    const int centre = anchor.left() + anchor.width() / 2;
    int left = centre - size.width() / 2;
    left = std::min(left, screen.left() + screen.width() - screenMargin - size.width());
    left = std::max(left, screen.left() + screenMargin);
    const int inset = cornerRadius + arrowHalfWidth;
    const int arrowX = std::clamp(centre - left, inset, std::max(inset, size.width() - inset));
    return {QRect(QPoint(left, anchor.top() + anchor.height()), size), arrowX};
}

void Popover::open()
{
    if (!m_anchor)
        return;
    setPalette(windowPalette(*m_anchor));
    m_content->resize(m_content->sizeHint());
    const QSize size(m_content->width(), m_content->height() + arrowHeight);
    const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QScreen *screen = m_anchor->screen() ? m_anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), size);
    const PopoverPlacement place = placement(anchor, size, available);
    m_arrowX = place.arrowX;
    setGeometry(place.frame);
    updateMask();
    show();
}

QPainterPath Popover::outline() const
{
    const QRectF body(0, arrowHeight, width(), height() - arrowHeight);
    QPainterPath arrow;
    arrow.moveTo(m_arrowX - arrowHalfWidth, arrowHeight + 1);
    arrow.lineTo(m_arrowX, 0);
    arrow.lineTo(m_arrowX + arrowHalfWidth, arrowHeight + 1);
    arrow.closeSubpath();
    return continuousRoundedRect(body, cornerRadius).united(arrow).simplified();
}

void Popover::updateMask()
{
    // Without a compositing manager the corners around the shape would show black.
    if (isCompositing())
        clearMask();
    else
        setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDarkAppearance(palette());
    // Opaque even with a compositing manager: without the blur the translucent fill stands for,
    // the content beneath would show through the choices.
    const SurfaceColors colors = surfaceColors(dark, false);
    // A dark edge sets the light surface off from a light board beneath it.
    const QColor edge = dark ? colors.hairline : QColor(0, 0, 0, 36);
    const QPainterPath shape = outline();
    painter.fillPath(shape, colors.fill);
    // Twice as wide and clipped: a line of one point just inside the edge.
    painter.setClipPath(shape);
    painter.strokePath(shape, QPen(edge, 2));
}

void Popover::mousePressEvent(QMouseEvent *event)
{
    // A click on the anchor only closes the popover: passed on, it would open it again.
    const bool onAnchor = m_anchor
        && QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size())
               .contains(event->globalPosition().toPoint());
    setAttribute(Qt::WA_NoMouseReplay, onAnchor);
    QWidget::mousePressEvent(event);
}

void Popover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void Popover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    Q_EMIT closed();
}
