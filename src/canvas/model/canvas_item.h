#pragma once

#include "canvas/model/note_mark.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

// One element of a canvas: picture, note, text box, frame, ink drawing, arrow or link card.
// Its JSON object is the canvas storage format. Coordinates are canvas units, y grows downwards.
struct CanvasItem
{
    QUuid id;
    std::optional<QString> imageName;
    std::optional<QString> text;
    std::optional<QUuid> sourceID;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::optional<double> ratio;
    std::optional<qint64> quarterTurns;
    std::optional<bool> flipH;
    std::optional<bool> flipV;
    // Unit coordinates of the unturned, unmirrored picture.
    std::optional<QRectF> crop;
    std::optional<QString> kind;
    std::optional<QString> color;
    std::optional<QList<QList<double>>> strokes;
    std::optional<bool> highlighter;
    std::optional<double> stroke;
    std::optional<QString> style;
    std::optional<QString> title;
    std::optional<QString> fill;
    std::optional<QList<NoteMark>> marks;
    std::optional<QString> font;
    std::optional<double> fontSize;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<QString> textColor;
    std::optional<QString> align;
    std::optional<QUuid> from;
    std::optional<QUuid> to;
    std::optional<bool> plain;
    std::optional<QUuid> group;
    std::optional<QString> url;
    std::optional<QString> linkTitle;
    std::optional<QString> linkImage;

    bool isFrame() const { return kind == QLatin1String("frame"); }
    bool isInk() const { return kind == QLatin1String("ink"); }
    bool isArrow() const { return kind == QLatin1String("arrow"); }
    bool isNote() const { return !kind && !imageName && text && color; }
    bool isLink() const { return kind == QLatin1String("link"); }
    bool isTextBox() const { return !kind && !imageName && text && fill == QLatin1String("clear"); }

    QRectF rect() const { return QRectF(x, y, width, height); }

    // The rules an item must pass before it is taken from a file or the pasteboard.
    bool isValid() const;

    // Exact comparison: a NaN field never equals itself.
    bool operator==(const CanvasItem &other) const;

    // The JSON keys of every field, and the kinds this program draws.
    static const QSet<QString> &propertyNames();
    static const QSet<QString> &knownKinds();
};

// Brings position, size and ratio into the ranges isValid() accepts, so that no command
// writes an item the loader would drop. Non-finite values become the nearest sane ones.
void clampGeometry(CanvasItem &item);

// The picture-name rule, checked on names taken from data before any file is opened: a name the
// system itself made (isValidImageName) other than "preview.png", the canvas's own preview.
bool isValidPictureName(const QString &name);

// An http or https address with a host, in any letter case.
bool isWebURL(const std::optional<QString> &text);

// No value when a number of the item is not finite: such an item cannot be written.
std::optional<QJsonObject> toJson(const CanvasItem &item);
// Strict: required keys present, every present key of its type (null means absent).
// Keys outside propertyNames() are ignored here and handed back through `unrecognised`.
std::optional<CanvasItem> canvasItemFromJson(const QJsonValue &value, QJsonObject *unrecognised = nullptr);
// The same into a fresh item the caller holds, so that a long list is filled in place; false
// leaves `item` partly read.
bool readCanvasItem(const QJsonObject &object, CanvasItem &item, QJsonObject *unrecognised = nullptr);

// Appends the item's compact JSON, with `extra` keys after its own; false (and `out`
// unchanged) when a number is not finite.
bool appendJson(QByteArray &out, const CanvasItem &item, const QJsonObject &extra = {});
