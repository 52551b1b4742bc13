// The colours and the grid's clip that the gallery and its painter share.
#pragma once

#include "canvas/templates/template_gallery_layout.h"

#include <QColor>
#include <QRectF>

namespace TemplateGalleryLook {

inline QColor white(double opacity)
{
    QColor colour(Qt::white);
    colour.setAlphaF(opacity);
    return colour;
}

inline const QColor secondary = white(0.55);

// What the grid clips its cards to; the focused card's background reaches past its columns.
inline QRectF gridClip(const TemplateGalleryLayout &layout)
{
    return layout.grid.adjusted(-12, 0, 12, 0);
}

} // namespace TemplateGalleryLook
