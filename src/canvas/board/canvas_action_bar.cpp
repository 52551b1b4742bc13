/*
 * Shows the controls for one canvas item and turns clicks into calls on the store or the viewport,
 * by the item's id. The item's variant decides what build creates; setItem builds again only when
 * that choice or the item's identity changes, and otherwise hands the new item to the controls
 * that hold one. A change of controls or scale ends in a fixed size, set by fitTextStyleBar when
 * the style bar fills the widget and by fitToScale for a row of buttons.
 */
#include "canvas/board/canvas_action_bar.h"

#include "canvas/board/bar_capsule.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/sticky_picker_button.h"
#include "canvas/board/text_style_bar.h"
#include "canvas/document/item_share_button.h"
#include "canvas/model/canvas_store.h"
#include "ui/bar_button.h"

#include <QHBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QColor red(255, 59, 48);

} // namespace

CanvasActionBar::CanvasActionBar(
    const CanvasItem &item, CanvasStore *store, CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_store(store)
    , m_viewport(viewport)
{
    setObjectName(QStringLiteral("actionBar"));
    setCursor(Qt::ArrowCursor);
    build();
}

// The first match wins, so an arrow is Arrow whatever its fill. Notes and pictures without a clear
// fill fall through to Item, where build tells them apart.
CanvasActionBar::Variant CanvasActionBar::variant(const CanvasItem &item)
{
    if (item.isArrow())
        return Variant::Arrow;
    if (item.fill == QLatin1String("clear"))
        return Variant::TextStyle;
    if (item.isInk())
        return Variant::Drawing;
    return Variant::Item;
}

// Nominal sizes at scale 1, found without building a bar. barPosition uses the width only when the
// caller passes none.
QSizeF CanvasActionBar::barSize(const CanvasItem &item)
{
    if (item.imageName)
        return {498, barHeight};
    if (item.isArrow())
        return {120, barHeight};
    if (item.isInk())
        return {110, barHeight};
    if (item.fill == QLatin1String("clear"))
        return {470, barHeight};
    if (!item.text || item.isLink())
        return {186, barHeight};
    return {230, barHeight};
}

// Returns the bar's centre. It goes 14 above the anchor if its top stays at 56 or lower on the
// board, else 54 below if that leaves 8 at the bottom edge, else near the board's top. With a
// scaled height of 40, an anchor top at 200 gives y = 200 - 14 - 20 = 166; a top at 100 would put
// the bar at 46, so it goes below.
QPointF CanvasActionBar::barPosition(const CanvasItem &item, const QRectF &anchor, const ViewState &view,
    QSizeF boardSize, double scale, std::optional<double> width)
{
    const QRectF r = view.toView(anchor);
    const QSizeF size = barSize(item);
    const double hs = size.height() * scale;
    double y = 62 + hs / 2;
    if (r.top() - 14 - hs >= 56)
        y = r.top() - 14 - hs / 2;
    else if (r.bottom() + 54 + hs <= boardSize.height() - 8)
        y = r.bottom() + 54 + hs / 2;
    // Half the scaled width, as x is a centre too.
    const double ws = width.value_or(size.width()) * scale / 2;
    double x = r.center().x();
    if (x <= ws + 8)
        x = ws + 8;
    // The right edge is applied last: on a board too narrow for the bar, its right end stays in
    // view and the left one runs out.
    return {std::min(x, boardSize.width() - ws - 8), y};
}

void CanvasActionBar::setItem(const CanvasItem &item)
{
    // These are the properties build reads to choose controls and labels, plus the id. One that
    // build comes to depend on has to be added here, or the bar keeps its old buttons.
    const bool rebuild = variant(item) != variant(m_item)
        || item.imageName.has_value() != m_item.imageName.has_value() || item.isNote() != m_item.isNote()
        || item.plain != m_item.plain || item.id != m_item.id;
    // Replaced after the comparison and before build, which reads m_item.
    m_item = item;
    if (rebuild) {
        build();
        return;
    }
    if (m_share)
        m_share->setItem(item);
    if (m_picker)
        m_picker->setItem(item);
    if (m_textStyle) {
        m_textStyle->setItem(item);
        fitTextStyleBar();
    }
}

QStringList CanvasActionBar::symbols() const
{
    return m_symbols;
}

void CanvasActionBar::build()
{
    // Deleting a layout leaves its widgets alive, so they are deleted separately. The old layout
    // has to go first, because a widget accepts no second one.
    delete m_row;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    m_symbols.clear();
    // setItem, setScale and naturalWidth test these pointers, so they must not outlive the widgets
    // just deleted.
    m_picker = nullptr;
    m_textStyle = nullptr;
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(6, 4, 6, 4);
    m_row->setSpacing(0);
    switch (variant(m_item)) {
    case Variant::Arrow: {
        // An unset plain counts as an arrow. The button shows what a click would turn the item
        // into, not what it is.
        const bool plain = m_item.plain.value_or(false);
        addButton(QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Reverse"), false,
            &CanvasActionBar::reverse);
        addButton(plain ? QStringLiteral("arrow.right") : QStringLiteral("line.diagonal"),
            plain ? QStringLiteral("Show as arrow") : QStringLiteral("Show as line"), false,
            &CanvasActionBar::toggleLineStyle);
        addButton(QStringLiteral("trash"), QStringLiteral("Delete"), true, &CanvasActionBar::remove);
        break;
    }
    case Variant::TextStyle:
        // The style bar has its own chrome and fills this one.
        m_textStyle = new TextStyleBar(m_item, m_store, this);
        m_textStyle->setScale(m_scale);
        m_textStyle->show();
        fitTextStyleBar();
        // The style bar is not in m_row, so fitToScale would find no controls and shrink the
        // widget to its margins.
        return;
    case Variant::Drawing:
        addButton(QStringLiteral("square.3.layers.3d.bottom.filled"), QStringLiteral("Send to back"), false,
            &CanvasActionBar::sendToBack);
        addButton(QStringLiteral("trash"), QStringLiteral("Delete"), true, &CanvasActionBar::remove);
        break;
    case Variant::Item:
        if (m_item.isNote()) {
            // The picker is no addButton control, so its entry in the symbol list is made by hand.
            m_symbols.append(QStringLiteral("swatch"));
            m_picker = new StickyPickerButton(m_item, m_store, this);
            m_row->addWidget(m_picker);
            addDivider();
        }
        if (m_item.imageName) {
            addButton(QStringLiteral("arrow.up.left.and.arrow.down.right"),
                QStringLiteral("Zoom to fit (double-click)"), false, &CanvasActionBar::zoomToFit);
            addButton(QStringLiteral("plus.square.on.square"), QStringLiteral("Duplicate (Ctrl+D)"), false,
                &CanvasActionBar::duplicate);
            addButton(QStringLiteral("crop"), QStringLiteral("Crop"), false, &CanvasActionBar::crop);
            addButton(QStringLiteral("1.square"), QStringLiteral("Original size"), false,
                &CanvasActionBar::originalSize);
            addButton(QStringLiteral("aspectratio"), QStringLiteral("Restore proportions"), false,
                &CanvasActionBar::restoreProportions);
            addDivider();
            addButton(QStringLiteral("rotate.left"), QStringLiteral("Rotate left"), false,
                &CanvasActionBar::rotateLeft);
            addButton(QStringLiteral("rotate.right"), QStringLiteral("Rotate right"), false,
                &CanvasActionBar::rotateRight);
            addButton(QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"),
                QStringLiteral("Flip horizontal"), false, &CanvasActionBar::flipHorizontal);
            addButton(QStringLiteral("arrow.up.and.down.righttriangle.up.righttriangle.down"),
                QStringLiteral("Flip vertical"), false, &CanvasActionBar::flipVertical);
            addDivider();
        }
        addButton(QStringLiteral("square.3.layers.3d.top.filled"), QStringLiteral("Bring to front"), false,
            &CanvasActionBar::bringToFront);
        addButton(QStringLiteral("square.3.layers.3d.bottom.filled"), QStringLiteral("Send to back"), false,
            &CanvasActionBar::sendToBack);
        addDivider();
        addButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"), false, &CanvasActionBar::copy);
        addShareButton();
        addButton(QStringLiteral("trash"), QStringLiteral("Delete"), true, &CanvasActionBar::remove);
        break;
    }
    fitToScale();
}

void CanvasActionBar::fitTextStyleBar()
{
    // At once, so the board places the bar by the width its new labels take.
    m_textStyle->adjustSize();
    setFixedSize(m_textStyle->size());
}

void CanvasActionBar::setScale(double scale)
{
    if (scale == m_scale)
        return;
    // Stored before fitting, as fitToScale reads it. Controls are resized, not built again.
    m_scale = scale;
    if (!m_textStyle) {
        fitToScale();
        return;
    }
    m_textStyle->setScale(scale);
    fitTextStyleBar();
}

double CanvasActionBar::naturalWidth() const
{
    if (m_textStyle)
        return m_textStyle->naturalWidth();
    // Takes the scale back out: a bar 345 wide at scale 1.5 gives 230. barPosition multiplies its
    // width by the scale, so it needs this unscaled one.
    return std::lround(width() / m_scale);
}

void CanvasActionBar::fitToScale()
{
    // Widgets take no transform: each control gets its natural size times the scale and draws
    // itself to fit, so what is hit is what is drawn.
    const auto scaled = [this](double length) { return int(std::lround(length * m_scale)); };
    m_row->setContentsMargins(scaled(6), scaled(4), scaled(6), scaled(4));
    // Summed from the rounded control widths, not scaled as a whole, so that rounding can't leave
    // the row a pixel short. At scale 1.5 the margins come to 9 + 9 and a 30 wide control to 45.
    int width = scaled(6) * 2;
    for (int i = 0; i < m_row->count(); ++i) {
        QWidget *control = m_row->itemAt(i)->widget();
        if (!control)
            continue;
        // The hint has to be the size at scale 1. A control that scaled its own hint would be
        // scaled twice.
        const QSize natural = control->sizeHint();
        control->setFixedSize(scaled(natural.width()), scaled(natural.height()));
        width += control->width();
    }
    setFixedSize(width, scaled(barHeight));
    // Lays the row out at once instead of waiting for the event loop.
    m_row->activate();
}

// Appends to the row and to m_symbols together, so both keep the same order. The button is a child
// of this bar, so the captured pointer stays valid as long as the button exists.
void CanvasActionBar::addButton(
    const QString &symbol, const QString &help, bool isRed, void (CanvasActionBar::*action)())
{
    m_symbols.append(symbol);
    m_row->addWidget(new BarButton(
        symbol, help, isRed ? std::optional(red) : std::nullopt, [this, action] { (this->*action)(); },
        this));
}

void CanvasActionBar::addDivider()
{
    // An empty entry stands for the divider and keeps the list in step with the row.
    m_symbols.append(QString());
    m_row->addWidget(new BarDivider(this));
}

void CanvasActionBar::addShareButton()
{
    m_symbols.append(QStringLiteral("square.and.arrow.up"));
    m_share = new ItemShareButton(m_store, m_item, this);
    m_row->addWidget(m_share);
}

void CanvasActionBar::paintEvent(QPaintEvent *)
{
    if (!m_textStyle)
        paintBarCapsule(*this);
}

void CanvasActionBar::reverse()
{
    // Without a store the click does nothing; the handlers below keep the same rule for the store
    // or the viewport.
    if (m_store)
        m_store->reverseArrow(m_item.id);
}

void CanvasActionBar::toggleLineStyle()
{
    if (m_store)
        m_store->toggleLineStyle(m_item.id);
}

void CanvasActionBar::remove()
{
    if (m_store)
        m_store->deleteItem(m_item.id);
}

void CanvasActionBar::sendToBack()
{
    if (m_store)
        m_store->sendToBack(m_item.id);
}

void CanvasActionBar::bringToFront()
{
    if (m_store)
        m_store->bringToFront(m_item.id, true);
}

void CanvasActionBar::copy()
{
    if (m_store)
        m_store->copyItem(m_item.id);
}

void CanvasActionBar::zoomToFit()
{
    if (m_viewport)
        m_viewport->zoomToImage(m_item.id);
}

void CanvasActionBar::duplicate()
{
    if (!m_store)
        return;
    // The store duplicates the whole selection, so the item must be part of it. If it is already
    // selected, the selection is left alone and its other items are duplicated too.
    if (!m_store->selectedIDs().contains(m_item.id))
        m_store->selectWithGroup(m_item.id);
    m_store->duplicateSelection();
}

void CanvasActionBar::crop()
{
    if (m_store)
        m_store->startCropping(m_item.id);
}

void CanvasActionBar::originalSize()
{
    if (m_store)
        m_store->originalSize(m_item.id);
}

void CanvasActionBar::restoreProportions()
{
    if (m_store)
        m_store->restoreProportions(m_item.id);
}

void CanvasActionBar::rotateLeft()
{
    // Turns are counted in quarters to the right, so three of them make one to the left.
    if (m_store)
        m_store->rotate(m_item.id, 3);
}

void CanvasActionBar::rotateRight()
{
    if (m_store)
        m_store->rotate(m_item.id, 1);
}

void CanvasActionBar::flipHorizontal()
{
    // The flag picks the axis: true flips horizontally, false vertically.
    if (m_store)
        m_store->flip(m_item.id, true);
}

void CanvasActionBar::flipVertical()
{
    if (m_store)
        m_store->flip(m_item.id, false);
}
