#pragma once

#include <QJsonObject>
#include <optional>

// The board settings of one canvas, stored in "board.json".
struct CanvasMeta
{
    std::optional<double> zoom;
    std::optional<double> panX;
    std::optional<double> panY;
    std::optional<bool> focus;
    // Stored as true or left out, never false.
    std::optional<bool> light;

    bool operator==(const CanvasMeta &other) const = default;

    // The JSON keys of the fields above.
    static const QStringList &keys();
};

// No value when a number is not finite: such an object cannot be written.
std::optional<QJsonObject> toJson(const CanvasMeta &meta);
// Strict: one member of the wrong type fails the whole record.
std::optional<CanvasMeta> canvasMetaFromJson(const QJsonValue &value);
