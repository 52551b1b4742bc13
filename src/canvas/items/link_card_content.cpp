#include "canvas/items/link_card_content.h"

#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "ui/symbol_images.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QUrl>

namespace {

// At most two lines; a longer title ends its second line with an ellipsis.
QStringList titleLines(const QString &text, const QFont &font, double width)
{
    QStringList lines;
    const QString plain = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(plain, font, const_cast<QImage *>(&canvasMetricsDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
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

QString LinkCardContent::displayHost(const std::optional<QString> &url)
{
    if (!url)
        return QString();
    const QUrl parsed(*url, QUrl::StrictMode);
    const QString host = parsed.isValid() ? parsed.host() : QString();
    if (host.isEmpty())
        return *url;
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

LinkCardContent::Layout LinkCardContent::layout(
    const CanvasItem &item, const QRectF &shown, double zoom, bool hasPreview)
{
    Layout layout;
    const double padding = 12 * zoom;
    const double spacing = 4 * zoom;
    layout.radius = 12 * zoom;
    layout.titleFont = canvasSystemFont(13 * zoom, QFont::DemiBold);
    layout.hostFont = canvasSystemFont(11 * zoom, QFont::Normal);
    layout.hostText = displayHost(item.url);
    const QString title = item.linkTitle ? *item.linkTitle : item.url ? *item.url : layout.hostText;
    const double inner = shown.width() - 2 * padding;
    layout.titleLines = titleLines(title, layout.titleFont, inner);
    const QFontMetricsF titleMetrics(layout.titleFont, &canvasMetricsDevice());
    const QFontMetricsF hostMetrics(layout.hostFont, &canvasMetricsDevice());
    const double titleHeight = titleMetrics.height() * layout.titleLines.size();
    const double rowHeight = hostMetrics.height();
    const double caption = padding + titleHeight + spacing + rowHeight + padding;

    const double top = hasPreview ? shown.top() : shown.center().y() - caption / 2;
    layout.card = hasPreview ? shown : QRectF(shown.left(), top, shown.width(), caption);
    const double captionTop = layout.card.bottom() - caption;
    if (hasPreview)
        layout.preview
            = QRectF(shown.left(), shown.top(), shown.width(), std::max(0.0, captionTop - shown.top()));
    layout.title = QRectF(shown.left() + padding, captionTop + padding, inner, titleHeight);
    const double rowTop = layout.title.bottom() + spacing;
    layout.symbol = QRectF(shown.left() + padding, rowTop, rowHeight, rowHeight);
    layout.host = QRectF(layout.symbol.right() + spacing, rowTop,
        std::max(0.0, shown.right() - padding - layout.symbol.right() - spacing), rowHeight);
    return layout;
}

std::optional<QImage> LinkCardContent::preview(const CanvasItem &item, const ItemPaintContext &context)
{
    std::optional<QImage> picture
        = item.linkImage && context.store ? context.store->linkImage(*item.linkImage) : std::nullopt;
    if (picture && picture->isNull())
        picture.reset();
    return picture;
}

QPainterPath LinkCardContent::shadowShape(const CanvasItem &item, const ItemPaintContext &context) const
{
    const double z = context.zoom;
    const Layout card = layout(item, QRectF(item.x * z, item.y * z, item.width * z, item.height * z), z,
        preview(item, context).has_value());
    QPainterPath shape;
    shape.addRoundedRect(card.card, card.radius, card.radius);
    return shape;
}

void LinkCardContent::paint(QPainter &painter, const CanvasItem &item, const ItemPaintContext &context) const
{
    const double z = context.zoom;
    const std::optional<QImage> picture = preview(item, context);
    const bool hasPreview = picture.has_value();
    painter.save();
    painter.scale(1 / z, 1 / z);
    const Layout card
        = layout(item, QRectF(item.x * z, item.y * z, item.width * z, item.height * z), z, hasPreview);
    QPainterPath shape;
    shape.addRoundedRect(card.card, card.radius, card.radius);
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillPath(shape,
        context.light ? QColor::fromRgbF(0.93f, 0.93f, 0.94f, 0.9f)
                      : QColor::fromRgbF(0.2f, 0.2f, 0.21f, 0.78f));
    if (hasPreview && !card.preview.isEmpty()) {
        // Fills the area, cropping what overflows.
        const QSizeF size
            = QSizeF(picture->size()).scaled(card.preview.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(card.preview.center() - QPointF(size.width() / 2, size.height() / 2), size);
        painter.save();
        painter.setClipRect(card.preview, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *picture);
        painter.restore();
    }
    const QColor primary = context.primary();
    const QColor secondary = withOpacity(primary, 0.55);
    painter.setFont(card.titleFont);
    painter.setPen(primary);
    const double lineHeight = card.titleLines.isEmpty() ? 0 : card.title.height() / card.titleLines.size();
    for (qsizetype i = 0; i < card.titleLines.size(); ++i)
        painter.drawText(
            QRectF(card.title.left(), card.title.top() + i * lineHeight, card.title.width(), lineHeight),
            int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, card.titleLines[i]);
    SymbolImages::draw(painter, card.symbol, QStringLiteral("link"), card.symbol.height(), secondary);
    painter.setFont(card.hostFont);
    painter.setPen(secondary);
    const QString host = QFontMetricsF(card.hostFont, painter.device())
                             .elidedText(card.hostText, Qt::ElideRight, card.host.width());
    painter.drawText(card.host, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, host);
    painter.restore();
}
