// The grid area, a child over the gallery's grid through which a browse step paints the grid alone.
#pragma once

#include "canvas/templates/template_gallery.h"

// Covers the grid while the gallery browses. For a browse step over a kept picture of what lies
// beneath, it is opaque to Qt, which then paints it alone: the board under the grid is not
// painted again for a step. Once painted it is see-through again, so that a change beneath is
// painted with the gallery over it, as though the area were not there.
class TemplateGallery::GridArea : public QWidget
{
public:
    explicit GridArea(TemplateGallery *gallery);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TemplateGallery *m_gallery;
};
