// The gallery's painter, which draws a frame from pictures it keeps in the gallery's two caches.
#pragma once

#include "canvas/templates/canvas_template.h"
#include "canvas/templates/template_gallery.h"
#include "canvas/templates/template_gallery_layout.h"

#include <QTransform>
#include <functional>
#include <optional>

class QPainter;
class TemplateGalleryState;

// One frame of the gallery: panel, page and cards, in panel points under the layout's transform.
class TemplateGallery::Painter
{
public:
    Painter(const TemplateGallery &gallery, QPainter &p, const TemplateGalleryLayout &layout);

    // The dimmed backdrop with the panel and its shadow on it, composed once per window size.
    // Drawn with no world transform; the panel's transform is set afterwards.
    void chrome(const QSize &window);
    void panel();
    void closeButton();
    void browse(const TemplateGalleryState &state, const QList<CanvasTemplate> &visible);
    void detail(CanvasTemplate tpl);
    // Filled rounded rectangles are rasterised once per size, corner and colour.
    void rounded(const QRectF &rect, double corner, const QColor &fill);
    void capsule(const QRectF &rect, const QColor &fill);
    // Symbols are shaped from their ligature and rasterised once per name, size, colour and box.
    void symbol(const QRectF &rect, const QString &name, double size, const QColor &colour);
    // Text is laid out and rasterised once per string, font, colour and box.
    void text(const QRectF &rect, const QString &string, const QFont &f, const QColor &colour,
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

private:
    void grid(const TemplateGalleryState &state, const QList<CanvasTemplate> &visible);
    // `focus` runs from 0 (plain) to 1 (focused) while the focused look eases in or out.
    void paintCard(CanvasTemplate tpl, const QRectF &card, double focus);
    // A card in either of its two looks, shadow and labels included, is composed once per size
    // and then copied as one picture: its shadow is no longer blended where the picture covers
    // it. Only where the card falls on whole device pixels, so that every part of it lands
    // where it would be drawn.
    bool copyComposedCard(CanvasTemplate tpl, const QRectF &card, double focus);
    void drawCard(CanvasTemplate tpl, const QRectF &card, double focus);
    void pictureArea(
        CanvasTemplate tpl, const QRectF &area, double corner, std::optional<QRectF> madeFor = {});
    // Draws an image of the panel rectangle's device size, made by `paint` on first use; one
    // made for `madeFor` instead is scaled into the rectangle.
    void drawCached(const QString &name, const QRectF &panelRect,
        const std::function<void(QPainter &, const QRectF &)> &paint, std::optional<QRectF> madeFor = {});
    // The picture kept under `key`, made on first use. It goes into the cache only once made:
    // making it draws other cached pictures, and each of those inserts into the same cache.
    QImage cached(const QString &key, const std::function<QImage()> &make) const;
    void spinner(const QPointF &centre);
    // The blurred shadow of a rounded rectangle given in panel points, drawn in device pixels
    // from a small picture kept per look. `fade` dims it while a look changes; `inside` false
    // leaves out the middle that what casts the shadow covers.
    void shadow(const QRectF &rect, double corner, double radius, QPointF offset, double opacity,
        double fade = 1, bool inside = true);

    const TemplateGallery &m_gallery;
    QPainter &m_p;
    const TemplateGalleryLayout &m_layout;
    double m_dpr;
    // Gallery coordinates on the painter's device, under which the layout's transform applies.
    QTransform m_base;
};
