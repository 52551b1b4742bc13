#pragma once

#include "ui/card_shadow.h"
#include "ui/surface_shape.h"

#include <QMargins>
#include <QWidget>

class GlassSurface;

// A floating pill of the board: its content on the translucent surface, in a capsule or a
// circle, over a soft shadow unless turned off. The widget reaches `reach` beyond the surface on every side
// so the shadow has room; hosts subtract it from their insets through `insetsFor`.
class OverlayCapsule : public QWidget
{
    Q_OBJECT
public:
    static constexpr CardShadow shadow {true, 0.15, 8, 2};
    static constexpr int reach = 14; // shadow.reach(), rounded up

    OverlayCapsule(
        QWidget *content, const SurfaceShape &shape = SurfaceShape::capsule(), QWidget *parent = nullptr);

    GlassSurface *surface() const { return m_surface; }
    // Pills whose look has no shadow still keep the reach, so every pill is placed alike.
    void setShadowed(bool shadowed);
    // The insets of the visible surface from the board's edges as the widget's insets.
    static QMargins insetsFor(const QMargins &surfaceInsets);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GlassSurface *m_surface = nullptr;
    bool m_shadowed = true;
};
