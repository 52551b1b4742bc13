#pragma once

#include "ui/surface_shape.h"

#include <QColor>
#include <QWidget>

// The two colours of the translucent surface. Without a compositing manager the fill is
// opaque, since translucent pixels would show black instead of what lies behind.
struct SurfaceColors
{
    QColor fill;
    QColor hairline;

    bool operator==(const SurfaceColors &) const = default;
};
SurfaceColors surfaceColors(bool dark, bool translucent);

// The look every floating window and card shares: the content on a translucent fill of the
// given shape, with a faint light outline over it. It takes exactly the content's frame and
// adds nothing else: no padding, tint, shadow or interaction.
class GlassSurface : public QWidget
{
    Q_OBJECT
public:
    GlassSurface(QWidget *content, const SurfaceShape &shape, QWidget *parent = nullptr);

    const SurfaceShape &shape() const { return m_shape; }
    // A content that grows taller (a notice on more lines) may want other corners.
    void setShape(const SurfaceShape &shape);
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Hairline;

    SurfaceShape m_shape;
    QWidget *m_content = nullptr;
    Hairline *m_hairline = nullptr;
};

// The content placed on a new surface of that shape.
GlassSurface *glassSurface(QWidget *content, const SurfaceShape &shape);
