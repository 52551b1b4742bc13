/*
 * Turns a pen mark into a JSON object and back; reading checks each field's type and range by
 * itself, so a bad one leaves the others usable.
 */
#include "canvas/model/note_mark.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {

// One element that is not a number empties the whole list, since skipping it would turn every
// later x into a y.
QList<double> decodePoints(const QJsonValue &value)
{
    QList<double> points;
    if (!value.isArray())
        return points;
    const QJsonArray array = value.toArray();
    points.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isDouble())
            return {};
        const double v = element.toDouble();
        // 1.2 becomes 1 and -0.3 becomes 0; NaN needs its own test because clamp would hand it
        // back unchanged.
        points.append(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0);
    }
    return points;
}

} // namespace

QJsonObject toJson(const NoteMark &mark)
{
    QJsonArray points;
    for (const double v : mark.points)
        points.append(v);
    QJsonObject object {
        {QStringLiteral("points"), points},
        {QStringLiteral("color"), mark.color},
        {QStringLiteral("width"), mark.width},
    };
    // An unset flag is left out, so it reads back as unset rather than false.
    if (mark.highlighter)
        object.insert(QStringLiteral("highlighter"), *mark.highlighter);
    return object;
}

std::optional<NoteMark> noteMarkFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    NoteMark mark;
    mark.points = decodePoints(object.value(QStringLiteral("points")));
    if (const QJsonValue color = object.value(QStringLiteral("color")); color.isString())
        mark.color = color.toString();
    // A missing width keeps 2.5, while 0.2 is raised to 0.5.
    if (const QJsonValue width = object.value(QStringLiteral("width"));
        width.isDouble() && std::isfinite(width.toDouble()))
        mark.width = std::clamp(width.toDouble(), 0.5, 60.0);
    if (const QJsonValue highlighter = object.value(QStringLiteral("highlighter")); highlighter.isBool())
        mark.highlighter = highlighter.toBool();
    return mark;
}
