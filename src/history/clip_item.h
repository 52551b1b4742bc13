#pragma once

#include "platform/timestamp.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

enum class ClipKind { Text, Image, File };

QString rawValue(ClipKind kind);
std::optional<ClipKind> clipKindFromRawValue(const QString &raw);

// One entry of the clipboard history.
struct ClipItem
{
    QUuid id;
    ClipKind kind = ClipKind::Text;
    std::optional<QString> text;
    std::optional<QString> imageName;
    QString fingerprint;
    std::optional<QString> sourceApp;
    Timestamp date;
    bool pinned = false;
    std::optional<Timestamp> pinnedAt;
    std::optional<QString> label;
    std::optional<QString> labelColor;

    // The one-line title shown in the history list.
    QString preview() const;
    QList<QUrl> fileURLs() const;

    bool operator==(const ClipItem &other) const;
};

// Moved in memory as bytes, so the history list grows and shifts without copying strings.
Q_DECLARE_TYPEINFO(ClipItem, Q_RELOCATABLE_TYPE);

// The name of a picture file the system itself made; anything else read from disk is refused,
// since the name is later joined to a folder path.
bool isValidImageName(QStringView name);

QJsonObject toJson(const ClipItem &item);
// No value when a required member is missing or any member has the wrong type.
std::optional<ClipItem> clipItemFromJson(const QJsonValue &value);

// The history file: a JSON array of items, newest first.
QByteArray encodeHistory(const QList<ClipItem> &items);
// Elements that fail to decode are dropped alone; no value when the data is not a JSON array.
std::optional<QList<ClipItem>> decodeHistory(const QByteArray &data);
