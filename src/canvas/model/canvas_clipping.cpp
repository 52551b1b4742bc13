/*
 * Turns copied canvas items and their picture files into one JSON object and back.
 * encodeClipping() joins the two parts as text, and decodeClipping() rebuilds them, giving up at
 * the first bad entry. Decoded items have met the type and required-key rules only; isValid() is
 * not applied.
 */
#include "canvas/model/canvas_clipping.h"

#include "platform/json_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QString canvasItemsPasteboardType = QStringLiteral("com.quorint.tavelko.items");

std::optional<QByteArray> encodeClipping(const CanvasClipping &clipping)
{
    QByteArray items("[");
    for (const CanvasItem &item : clipping.items) {
        // Beyond the opening bracket means an item is already written, so the second onwards gets
        // a comma.
        if (items.size() > 1)
            items.append(',');
        if (!appendJson(items, item))
            return std::nullopt;
    }
    items.append(']');
    QJsonObject pictures;
    for (auto it = clipping.pictures.cbegin(); it != clipping.pictures.cend(); ++it)
        pictures.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
    return QByteArray("{\"items\":") + items + ",\"pictures\":" + JsonFormat::serialize(pictures) + "}";
}

std::optional<CanvasClipping> decodeClipping(const QByteArray &data)
{
    if (data.size() > CanvasClipping::maxBytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(data);
    const QJsonObject object = document.object();
    const QJsonValue items = object.value(QStringLiteral("items"));
    const QJsonValue pictures = object.value(QStringLiteral("pictures"));
    // Broken JSON yields a null document and a missing key an undefined value, so both end here.
    if (!document.isObject() || !items.isArray() || !pictures.isObject())
        return std::nullopt;
    CanvasClipping clipping;
    for (const QJsonValue &entry : items.toArray()) {
        auto item = canvasItemFromJson(entry);
        if (!item)
            return std::nullopt;
        clipping.items.append(std::move(*item));
    }
    const QJsonObject files = pictures.toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        // Characters outside Latin-1 become "?", which is not Base64, so they abort decoding too.
        // An empty string gives an empty picture.
        const auto bytes = QByteArray::fromBase64Encoding(
            it.value().toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return std::nullopt;
        clipping.pictures.insert(it.key(), *bytes);
    }
    return clipping;
}
