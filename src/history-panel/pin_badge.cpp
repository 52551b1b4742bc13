/*
 * Draws a pin's name on a tag with a hole near its point. The badge sizes itself: sizeHint
 * measures the name, the fixed size policy holds the widget to that in a layout, and paintEvent
 * places the text with the same insets. setBadge therefore has to announce a new size as well as
 * ask for a repaint.
 */
#include "history-panel/pin_badge.h"

#include "history/pin_palette.h"
#include "ui/text_styles.h"

#include <QPainter>

namespace {
constexpr double pointDepth = 6;
constexpr double cornerRadius = 3.5;
constexpr double fontSize = 10;
constexpr double neutralFillOpacity = 0.16;
constexpr double neutralTextOpacity = 0.85;
constexpr double holeOpacity = 0.62;
} // namespace

QPainterPath luggageTagPath(const QRectF &r)
{
    const double d = 2 * cornerRadius;
    QPainterPath path;
    // The outline runs clockwise from the top of the point. Positive angles go counter-clockwise
    // in Qt, so each corner sweeps by -90.
    path.moveTo(r.left() + pointDepth, r.top());
    path.lineTo(r.right() - cornerRadius, r.top());
    path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    path.lineTo(r.right(), r.bottom() - cornerRadius);
    path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    path.lineTo(r.left() + pointDepth, r.bottom());
    path.lineTo(r.left(), r.center().y());
    path.closeSubpath();
    return path;
}

PinBadge::PinBadge(const QString &name, const std::optional<QString> &color, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_color(color)
{
    setFont(systemFont(fontSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(name);
}

void PinBadge::setBadge(const QString &name, const std::optional<QString> &color)
{
    m_name = name;
    m_color = color;
    setAccessibleName(name);
    updateGeometry();
    update();
}

QSize PinBadge::sizeHint() const
{
    const double textWidth = fontMetrics().horizontalAdvance(m_name);
    // Rounding up keeps the end of the name from being cut: a name 30.2 wide gives 13 + 30.2 + 6 =
    // 49.2, so 50 by 14.
    return {int(std::ceil(leadingInset + textWidth + trailingInset)), int(height)};
}

void PinBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<QColor> tint = pinColor(m_color);
    // Here height is the class constant 14, which hides QWidget::height().
    const QRectF tag(0, 0, width(), height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint.value_or(QColor::fromRgbF(1, 1, 1, neutralFillOpacity)));
    painter.drawPath(luggageTagPath(tag));
    painter.setBrush(QColor::fromRgbF(0, 0, 0, holeOpacity));
    // The hole spans 6 to 9 across and 5.5 to 8.5 down, clear of the text that starts at 13.
    painter.drawEllipse(QRectF(holeInset, (height - holeDiameter) / 2, holeDiameter, holeDiameter));

    QColor text = Qt::white;
    if (!tint) {
        text = palette().color(QPalette::WindowText);
        text.setAlphaF(neutralTextOpacity);
    }
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(
        tag.adjusted(leadingInset, 0, -trailingInset, 0), Qt::AlignLeft | Qt::AlignVCenter, m_name);
}
