/*
 * Paints a translucent panel behind a content widget and a thin outline over it. The content fills
 * the panel through a layout, while the outline is a separate child kept on top and sized by hand.
 * Both take the shape from the panel and ask for theme and compositing at each paint, so a repaint
 * is enough to follow a change.
 */
#include "ui/glass_surface.h"

#include "platform/platform.h"
#include "platform/screens.h"
#include "ui/appearance.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr double hairlineOpacity = 0.12;
// The fill stands in for a blurred material, so it is denser than the material's tint.
constexpr double fillOpacity = 0.92;

bool isCompositing()
{
    // With no screens service the answer is no, and the fill is painted opaque.
    return platform().screens && platform().screens->isCompositing();
}
} // namespace

SurfaceColors surfaceColors(bool dark, bool translucent)
{
    QColor fill = dark ? QColor(38, 38, 41) : QColor(242, 242, 245);
    fill.setAlphaF(translucent ? fillOpacity : 1.0);
    QColor hairline = Qt::white;
    hairline.setAlphaF(hairlineOpacity);
    return {fill, hairline};
}

// Drawn above the content; clicks go through it.
class GlassSurface::Hairline : public QWidget
{
public:
    explicit Hairline(GlassSurface *surface)
        : QWidget(surface)
        , m_surface(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Only the fill differs between dark and light; the outline is the same faint white in
        // both.
        QPen pen(surfaceColors(isDarkAppearance(palette()), isCompositing()).hairline, 1.0, Qt::SolidLine,
            Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Centred on the outline: the outer half falls at the edge of the frame.
        painter.drawPath(m_surface->shape().path(rect()));
    }

private:
    GlassSurface *m_surface;
};

GlassSurface::GlassSurface(QWidget *content, const SurfaceShape &shape, QWidget *parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_content(content)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    // Left out of the layout, which would otherwise place it below the content instead of over it.
    m_hairline = new Hairline(this);
    m_hairline->raise();
}

void GlassSurface::setShape(const SurfaceShape &shape)
{
    // An equal shape causes no repaint, so callers may set it repeatedly.
    if (shape == m_shape)
        return;
    m_shape = shape;
    update();
    m_hairline->update();
    // The shadow under it follows the outline.
    if (parentWidget())
        parentWidget()->update();
}

void GlassSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout sizes the outline, so it must follow the panel here; raising it again keeps it
    // above children added since.
    m_hairline->setGeometry(rect());
    m_hairline->raise();
}

void GlassSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surfaceColors(isDarkAppearance(palette()), isCompositing()).fill);
    painter.drawPath(m_shape.path(rect()));
}

GlassSurface *glassSurface(QWidget *content, const SurfaceShape &shape)
{
    return new GlassSurface(content, shape);
}
