#pragma once

#include "canvas/items/item_contents.h"

#include <QFont>
#include <QRectF>
#include <QStringList>

// A link item's card: the page's preview picture when the store has one, the page title on at
// most two lines and the host under a small link symbol. Titles and hosts come from the web and
// are only ever drawn as plain text.
class LinkCardContent : public ItemContent
{
public:
    struct Layout
    {
        QRectF card; // the material card, in board points
        QRectF preview; // empty without a preview
        double radius = 12;
        QFont titleFont;
        QStringList titleLines; // at most two, the second elided
        QRectF title;
        QFont hostFont;
        QRectF symbol;
        QRectF host;
        QString hostText;
    };

    // The item's host without a leading "www.", else its address as written.
    static QString displayHost(const std::optional<QString> &url);
    // `shown`: the item's shown rectangle in board points.
    static Layout layout(const CanvasItem &item, const QRectF &shown, double zoom, bool hasPreview);

    void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const override;
    // The card as drawn: without a preview, the short card in the item's middle.
    QPainterPath shadowShape(const CanvasItem &item, const ItemPaintContext &context) const override;

private:
    static std::optional<QImage> preview(const CanvasItem &item, const ItemPaintContext &context);
};
