#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// A capsule filled with one colour and its text centred on it in another, in the painter's
// font: the look of hover labels and small text buttons.
void paintTextCapsule(
    QPainter &painter, const QRectF &frame, const QColor &fill, const QColor &textColor, const QString &text);
