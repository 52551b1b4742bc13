#pragma once

#include "canvas/model/canvas_item.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// The private clipboard type that carries canvas items with their pictures.
extern const QString canvasItemsPasteboardType;

// Copied items (non-arrows first, then the arrows joining them) and the picture files they
// name, so that a paste into another canvas brings the pictures along.
struct CanvasClipping
{
    // Any application can offer the private type: larger data is refused before decoding.
    static constexpr qsizetype maxBytes = 256 * 1024 * 1024;

    QList<CanvasItem> items;
    QMap<QString, QByteArray> pictures;

    bool operator==(const CanvasClipping &other) const = default;
};

// No value when an item holds a number that cannot be written.
std::optional<QByteArray> encodeClipping(const CanvasClipping &clipping);
// Strict: both keys required, every item must decode; no value above maxBytes.
std::optional<CanvasClipping> decodeClipping(const QByteArray &data);
