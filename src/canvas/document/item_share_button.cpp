/*
 * Draws a share button and, on a click, turns its item into something shareable and opens a menu
 * for it. share() asks sourceForClick() for the source at that moment, so an item set since the
 * last click is the one used. The store is held through a QPointer and reads as null once
 * destroyed, in which case a picture yields no source and no menu opens. Hover events only set a
 * flag and request a repaint; paintEvent() does the drawing.
 */
#include "canvas/document/item_share_button.h"

#include "canvas/document/canvas_share_image.h"
#include "canvas/model/canvas_store.h"
#include "platform/symbol_images.h"
#include "ui/hover_name.h"
#include "ui/menu_look.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

ItemShareButton::ItemShareButton(CanvasStore *store, CanvasItem item, QWidget *parent)
    : QAbstractButton(parent)
    , m_store(store)
    , m_item(std::move(item))
{
    setFixedSize(side, side);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    HoverName::attach(this, QStringLiteral("Share"));
    connect(this, &QAbstractButton::clicked, this, &ItemShareButton::share);
}

std::optional<ShareMenu::ShareSource> ItemShareButton::sourceForClick(
    CanvasStore *store, const CanvasItem &item)
{
    ShareMenu::ShareSource source;
    // An item with an image name never falls back to its text: without PNG bytes or a written file
    // the result is none.
    if (item.imageName) {
        const QByteArray png = store ? store->pngData(item) : QByteArray();
        const QString path = png.isEmpty() ? QString() : CanvasShareImage::writeItemPicture(png);
        if (path.isEmpty())
            return std::nullopt;
        source.kind = ShareMenu::ShareKind::Picture;
        // The path is captured by value, because the source is used after this function has
        // returned.
        source.file = [path] { return path; };
        return source;
    }
    source.kind = ShareMenu::ShareKind::Text;
    source.text = [text = item.text.value_or(QString())] { return text; };
    return source;
}

void ItemShareButton::share()
{
    const auto source = sourceForClick(m_store, m_item);
    if (!source)
        return;
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu must outlive this call. It deletes itself when closed,
    // or goes with the button as its child.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    takeWindowLook(menu, this);
    ShareMenu::fill(*menu, ShareMenu::entries(*source));
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void ItemShareButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor label = palette().color(QPalette::WindowText);
    // Drawn smaller in a bar that is scaled down to fit a narrow window.
    const double scale = double(width()) / side;
    if (m_hovered || isDown()) {
        QColor wash = label;
        wash.setAlphaF(isDown() ? 0.16 : 0.08);
        QPainterPath shape;
        const double inset = 2 * scale;
        shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 6 * scale, 6 * scale);
        painter.fillPath(shape, wash);
    }
    // 13 points of symbol; the icon font draws its glyphs smaller than their size.
    SymbolImages::draw(painter, QRectF(rect()), QStringLiteral("square.and.arrow.up"), 17 * scale, label);
}

void ItemShareButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ItemShareButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
