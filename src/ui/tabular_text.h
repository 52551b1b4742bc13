#pragma once

#include <QFont>
#include <QString>

class QPainter;
class QRectF;

// Text whose digits all take the width of the widest digit, so counters and percentages keep
// their width as they change (the system font has no equal-width digit feature here).
double tabularTextWidth(const QFont &font, const QString &text);
// Drawn centred in `rect` with the painter's pen.
void drawTabularText(QPainter &painter, const QRectF &rect, const QFont &font, const QString &text);
