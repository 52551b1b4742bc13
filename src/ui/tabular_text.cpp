/*
 * Measures and draws text one character at a time, giving digits a cell as wide as the widest of 0
 * to 9 and other characters their own advance. Drawing starts from the measured width, so both
 * must keep to the same cell rule or the text drifts off centre.
 */
#include "ui/tabular_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {

double digitWidth(const QFontMetricsF &metrics)
{
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

double advance(const QFontMetricsF &metrics, double digits, QChar c)
{
    return c.isDigit() ? digits : metrics.horizontalAdvance(c);
}

} // namespace

double tabularTextWidth(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    const double digits = digitWidth(metrics);
    double width = 0;
    for (const QChar c : text)
        width += advance(metrics, digits, c);
    return width;
}

void drawTabularText(QPainter &painter, const QRectF &rect, const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    const double digits = digitWidth(metrics);
    painter.setFont(font);
    double x = rect.center().x() - tabularTextWidth(font, text) / 2;
    // Centres the span from ascent to descent: with ascent 12, descent 4 and a centre at y 10 the
    // baseline is 14, and the span runs from 2 to 18.
    const double baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    for (const QChar c : text) {
        const double cell = advance(metrics, digits, c);
        const double glyph = metrics.horizontalAdvance(c);
        // A narrow digit sits in the middle of its cell: one 5 wide in a cell of 8 starts 1.5 in.
        painter.drawText(QPointF(x + (cell - glyph) / 2, baseline), QString(c));
        x += cell;
    }
}
