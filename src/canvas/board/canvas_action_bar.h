#pragma once

#include "canvas/board/view_state.h"
#include "canvas/model/canvas_item.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <optional>

class CanvasStore;
class CanvasViewport;
class ItemShareButton;
class QHBoxLayout;
class StickyPickerButton;
class TextStyleBar;

// The floating row of commands beside the one selected item: reverse and restyle for an arrow,
// send back and delete for a drawing, ordering, copying and deleting for the rest, with the
// picture commands for pictures and the colour picker for notes. A text box gets its style bar
// instead. Every button works on the item's id through the store.
class CanvasActionBar : public QWidget
{
    Q_OBJECT
public:
    enum class Variant { Arrow, TextStyle, Drawing, Item };
    static constexpr int barHeight = 40;

    CanvasActionBar(
        const CanvasItem &item, CanvasStore *store, CanvasViewport *viewport, QWidget *parent = nullptr);

    static Variant variant(const CanvasItem &item);
    // The size assumed for placing and scaling the bar of an item.
    static QSizeF barSize(const CanvasItem &item);
    // The bar's centre in board points; `anchor` is the item's rectangle in canvas units (for an
    // arrow, the union of the items it joins when both exist); `width` replaces the assumed width.
    static QPointF barPosition(const CanvasItem &item, const QRectF &anchor, const ViewState &view,
        QSizeF boardSize, double scale, std::optional<double> width = std::nullopt);

    QUuid itemID() const { return m_item.id; }
    // Follows a change of the same item; the buttons are rebuilt only when their set changes.
    void setItem(const CanvasItem &item);
    // The symbols of the buttons in order, an empty entry for each separator and "swatch" for a
    // note's colour picker.
    QStringList symbols() const;
    // Draws the bar and its buttons at `scale` of their natural size, hit areas included.
    void setScale(double scale);
    double scale() const { return m_scale; }
    // The width drawn at scale 1.
    double naturalWidth() const;
    StickyPickerButton *picker() const { return m_picker; }
    TextStyleBar *textStyleBar() const { return m_textStyle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void fitTextStyleBar();
    void addButton(const QString &symbol, const QString &help, bool red, void (CanvasActionBar::*action)());
    void addDivider();
    void addShareButton();
    void fitToScale();

    void reverse();
    void toggleLineStyle();
    void remove();
    void sendToBack();
    void bringToFront();
    void copy();
    void zoomToFit();
    void duplicate();
    void crop();
    void originalSize();
    void restoreProportions();
    void rotateLeft();
    void rotateRight();
    void flipHorizontal();
    void flipVertical();

    CanvasItem m_item;
    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
    QHBoxLayout *m_row = nullptr;
    QStringList m_symbols;
    QPointer<ItemShareButton> m_share;
    double m_scale = 1;
    StickyPickerButton *m_picker = nullptr;
    TextStyleBar *m_textStyle = nullptr;
};
