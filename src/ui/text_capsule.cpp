/*
 * Fills a rounded rectangle whose corner radius is half the frame's height, then draws centred
 * text over it; the render hint and pen set on the way stay on the painter.
 */
#include "ui/text_capsule.h"

#include <QPainter>
#include <QPainterPath>

void paintTextCapsule(
    QPainter &painter, const QRectF &frame, const QColor &fill, const QColor &textColor, const QString &text)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.fillPath(capsule, fill);
    painter.setPen(textColor);
    painter.drawText(frame, Qt::AlignCenter, text);
}
