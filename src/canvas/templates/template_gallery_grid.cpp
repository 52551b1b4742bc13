// The grid area, which paints a browse step's grid over the kept picture of what lies beneath.
#include "canvas/templates/template_gallery_grid.h"

#include <QPaintEvent>
#include <QPainter>

TemplateGallery::GridArea::GridArea(TemplateGallery *gallery)
    : QWidget(gallery)
    , m_gallery(gallery)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TemplateGallery::GridArea::paintEvent(QPaintEvent *event)
{
    // See-through, it shows what the gallery painted beneath it.
    if (!testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    QPainter p(this);
    p.translate(-pos());
    m_gallery->paintFrame(p, event->region().translated(pos()), true);
    m_gallery->setGridOpaque(false);
}
