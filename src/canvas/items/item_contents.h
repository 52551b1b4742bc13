#pragma once

#include "canvas/items/canvas_item_view.h"
#include "canvas/model/font_substitutes.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <array>
#include <memory>

class CanvasStore;
class QImage;
class QPainter;
struct MipChain;

// What drawing one item's content needs besides the item. The painter is set up in canvas
// units (one unit is `zoom` x `pixelRatio` device pixels, on a 72-dpi device), and the item
// handed over already carries its shown rectangle.
struct ItemPaintContext
{
    const CanvasStore *store = nullptr;
    const CanvasItemView *view = nullptr;
    double zoom = 1;
    double pixelRatio = 1;
    bool light = false;
    bool selected = false;
    // The picture's levels, ready; none while the picture is still being decoded.
    const MipChain *picture = nullptr;
    // A note draws its marks over everything else, so a change of its marks alone can be put
    // over a kept picture of the rest. Other contents draw everything whatever this says.
    enum class Layers { All, BelowMarks, Marks };
    Layers layers = Layers::All;

    // Labels, arrows and the primary text of a board follow its light flag.
    QColor primary() const { return light ? QColor(Qt::black) : QColor(Qt::white); }
};

// Draws one kind of item content. The item kinds whose own issues have not come yet draw
// through the renderer of previews and exports.
class ItemContent
{
public:
    virtual ~ItemContent() = default;
    virtual void paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const = 0;
    // The outline that casts the item's shadow, in board points at the context's zoom: what is drawn.
    virtual QPainterPath shadowShape(const CanvasItem &item, const ItemPaintContext &context) const;
};

// One content per kind; each later kind replaces its entry.
class ItemContents
{
public:
    ItemContents();

    void set(CanvasItemView::Content kind, std::shared_ptr<const ItemContent> content);
    const ItemContent &operator[](CanvasItemView::Content kind) const { return *m_contents[size_t(kind)]; }

private:
    std::array<std::shared_ptr<const ItemContent>, CanvasItemView::contentCount> m_contents;
};
