/*
 * Sizes and paints the label through the same tabular text functions, so the width a layout
 * reserves matches what is drawn.
 */
#include "ui/tabular_label.h"

#include "ui/tabular_text.h"

#include <QPainter>
#include <cmath>

TabularLabel::TabularLabel(int minimumWidth, QWidget *parent)
    : QLabel(parent)
    , m_minimumWidth(minimumWidth)
{
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize TabularLabel::sizeHint() const
{
    // Rounded up, since cutting a fractional width such as 40.2 to 40 would reserve too little.
    const int width = int(std::ceil(tabularTextWidth(font(), text())));
    return QSize(std::max(m_minimumWidth, width), fontMetrics().height());
}

void TabularLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    drawTabularText(painter, QRectF(rect()), font(), text());
}
