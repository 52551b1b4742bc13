/*
 * Wraps a content widget in a glass surface and paints a shadow behind it, inside a margin of
 * `reach` that the layout keeps free on every side.
 */
#include "canvas/board/overlay_capsule.h"

#include "ui/glass_surface.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

// With a radius of 8 this needs 8 * 1.5 + 2 = 14, which `reach` just meets; a larger radius needs
// a larger reach.
static_assert(OverlayCapsule::reach >= OverlayCapsule::shadow.radius * 1.5 + 2);

OverlayCapsule::OverlayCapsule(QWidget *content, const SurfaceShape &shape, QWidget *parent)
    : QWidget(parent)
    , m_surface(new GlassSurface(content, shape, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(reach, reach, reach, reach);
    layout->addWidget(m_surface);
}

QMargins OverlayCapsule::insetsFor(const QMargins &surfaceInsets)
{
    // Results may be negative: a surface inset of 0 becomes -14, letting the shadow's margin hang
    // over the edge.
    return surfaceInsets - QMargins(reach, reach, reach, reach);
}

void OverlayCapsule::setShadowed(bool shadowed)
{
    m_shadowed = shadowed;
    update();
}

void OverlayCapsule::paintEvent(QPaintEvent *)
{
    if (!m_shadowed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    shadow.paint(painter, m_surface->shape().path(QRectF(m_surface->geometry())), devicePixelRatioF());
}
