/*
 * Computes the geometry and texts of a link card and paints them. make() works from the bottom up:
 * it wraps the title, adds up the caption's height, places the caption, and leaves what remains
 * above it to the preview. paint() then uses those stored rectangles, fonts and lines without
 * wrapping again, so a layout must come from make() before it is painted. Measuring goes through
 * canvasMetricsDevice() in both steps, which keeps the widths used for wrapping and for eliding
 * consistent.
 */
#include "canvas/model/link_card_layout.h"

#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/font_substitutes.h"
#include "history/inline_image_draw.h"
#include "platform/symbol_images.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QUrl>

namespace {

// At most two lines; a longer title ends its second line with an ellipsis.
QStringList wrappedTitle(const QString &text, const QFont &font, double width)
{
    QStringList lines;
    // One character replaces one character, so the line offsets reported by the layout also index
    // `plain`.
    const QString plain = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(plain, font, const_cast<QImage *>(&canvasMetricsDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        // The second line takes all the text from its start to the end, not just what the layout
        // put on it; eliding then adds the ellipsis only if that rest is too wide.
        if (lines.size() == 1) {
            const QString rest = plain.mid(line.textStart());
            lines.append(QFontMetricsF(font, &canvasMetricsDevice()).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(plain.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

QString LinkCardLayout::displayHost(const std::optional<QString> &url)
{
    if (!url)
        return QString();
    const QUrl parsed(*url, QUrl::StrictMode);
    const QString host = parsed.isValid() ? parsed.host() : QString();
    if (host.isEmpty())
        return *url;
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

std::optional<QImage> LinkCardLayout::picture(const CanvasItem &item, const CanvasStore *store)
{
    std::optional<QImage> image = item.linkImage && store ? store->linkImage(*item.linkImage) : std::nullopt;
    // A null image counts as no picture, so callers can take the presence of a value as "has
    // preview".
    if (image && image->isNull())
        image.reset();
    return image;
}

LinkCardLayout LinkCardLayout::make(const CanvasItem &item, const QRectF &shown, double zoom, bool hasPreview)
{
    LinkCardLayout layout;
    const double padding = 12 * zoom;
    const double spacing = 4 * zoom;
    layout.radius = 12 * zoom;
    layout.titleFont = canvasSystemFont(13 * zoom, QFont::DemiBold);
    layout.hostFont = canvasSystemFont(11 * zoom, QFont::Normal);
    layout.hostText = displayHost(item.url);
    // The title falls back to the address as written, and to an empty text when the item has
    // neither.
    const QString title = item.linkTitle ? *item.linkTitle : item.url ? *item.url : layout.hostText;
    const double inner = shown.width() - 2 * padding;
    layout.titleLines = wrappedTitle(title, layout.titleFont, inner);
    const QFontMetricsF titleMetrics(layout.titleFont, &canvasMetricsDevice());
    const QFontMetricsF hostMetrics(layout.hostFont, &canvasMetricsDevice());
    const double titleHeight = titleMetrics.height() * layout.titleLines.size();
    const double rowHeight = hostMetrics.height();
    // At zoom 1, a title 32 high and a host row 14 high give 12 + 32 + 4 + 14 + 12 = 74. On a card
    // 200 high the preview gets the upper 126.
    const double caption = padding + titleHeight + spacing + rowHeight + padding;

    // The card is the item's rectangle, so what is drawn is what its handles resize and what
    // takes clicks; without a preview the caption stands in its middle.
    layout.card = shown;
    // On a card lower than its caption this lies above the card's top; the preview height then
    // clamps to zero and paint() clips the caption to the card.
    const double captionTop = hasPreview ? shown.bottom() - caption : shown.center().y() - caption / 2;
    if (hasPreview)
        layout.preview
            = QRectF(shown.left(), shown.top(), shown.width(), std::max(0.0, captionTop - shown.top()));
    layout.title = QRectF(shown.left() + padding, captionTop + padding, inner, titleHeight);
    const double rowTop = layout.title.bottom() + spacing;
    // A square as high as the host row. At zoom 1 and row height 14 it spans 12 to 26 from the
    // left edge, so the host starts at 30.
    layout.symbol = QRectF(shown.left() + padding, rowTop, rowHeight, rowHeight);
    layout.host = QRectF(layout.symbol.right() + spacing, rowTop,
        std::max(0.0, shown.right() - padding - layout.symbol.right() - spacing), rowHeight);
    return layout;
}

void LinkCardLayout::paint(QPainter &painter, const QImage *picture, const QColor &fill,
    const QColor &primary, const QColor &secondary) const
{
    painter.save();
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    // Intersects with the caller's clip instead of replacing it, so a card partly outside the
    // painted region stays cut there.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillPath(shape, fill);
    if (picture && !picture->isNull() && !preview.isEmpty()) {
        // Fills the area, cropping what overflows.
        const QSizeF size = QSizeF(picture->size()).scaled(preview.size(), Qt::KeepAspectRatioByExpanding);
        // A 100 by 50 picture in a 240 by 126 area grows by 2.52 to 252 by 126; centring it cuts 6
        // from each side. The clip set below does the cutting, and its own save and restore keep
        // it off the caption.
        const QRectF target(preview.center() - QPointF(size.width() / 2, size.height() / 2), size);
        painter.save();
        painter.setClipRect(preview, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawImageInline(painter, target, *picture);
        painter.restore();
    }
    painter.setFont(titleFont);
    painter.setPen(primary);
    // Undoes the multiplication in make(), giving each line its own strip; the check avoids
    // dividing by zero.
    const double lineHeight = titleLines.isEmpty() ? 0 : title.height() / titleLines.size();
    for (qsizetype i = 0; i < titleLines.size(); ++i)
        painter.drawText(QRectF(title.left(), title.top() + i * lineHeight, title.width(), lineHeight),
            int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, titleLines[i]);
    SymbolImages::draw(painter, symbol, QStringLiteral("link"), symbol.height(), secondary);
    painter.setFont(hostFont);
    painter.setPen(secondary);
    // Elided here, not in make(), so `hostText` keeps the full host.
    const QString shownHost
        = QFontMetricsF(hostFont, &canvasMetricsDevice()).elidedText(hostText, Qt::ElideRight, host.width());
    painter.drawText(host, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, shownHost);
    painter.restore();
}
