/*
 * Turns board settings into a JSON object and back, using the same five keys in both directions.
 * An unset field is left out when writing, and each direction gives either a whole record or no
 * value.
 */
#include "canvas/model/canvas_meta.h"

#include "platform/json_format.h"

#include <QStringList>
#include <cmath>

const QStringList &CanvasMeta::keys()
{
    static const QStringList names {QStringLiteral("zoom"), QStringLiteral("panX"), QStringLiteral("panY"),
        QStringLiteral("focus"), QStringLiteral("light")};
    return names;
}

std::optional<QJsonObject> toJson(const CanvasMeta &meta)
{
    QJsonObject object;
    const auto putNumber = [&object](const QString &key, std::optional<double> value) {
        // An unset field counts as success, so it adds no key and lets the chain below go on.
        if (!value)
            return true;
        object.insert(key, *value);
        // A NaN or infinity is already in the object at this point, but the false result makes the
        // caller drop the object whole.
        return std::isfinite(*value);
    };
    // One number that can't be written refuses the whole record.
    const bool finite = putNumber(QStringLiteral("zoom"), meta.zoom)
        && putNumber(QStringLiteral("panX"), meta.panX) && putNumber(QStringLiteral("panY"), meta.panY);
    if (!finite)
        return std::nullopt;
    if (meta.focus)
        object.insert(QStringLiteral("focus"), *meta.focus);
    if (meta.light)
        object.insert(QStringLiteral("light"), *meta.light);
    return object;
}

std::optional<CanvasMeta> canvasMetaFromJson(const QJsonValue &value)
{
    using namespace JsonFormat;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // All five reads share this flag, which is tested once after the last of them.
    bool ok = true;
    CanvasMeta meta;
    meta.zoom = optionalNumber(object, QStringLiteral("zoom"), ok);
    meta.panX = optionalNumber(object, QStringLiteral("panX"), ok);
    meta.panY = optionalNumber(object, QStringLiteral("panY"), ok);
    meta.focus = optionalBool(object, QStringLiteral("focus"), ok);
    meta.light = optionalBool(object, QStringLiteral("light"), ok);
    if (!ok)
        return std::nullopt;
    return meta;
}
