#include "history/clip_item.h"

#include "platform/json_format.h"
#include "platform/text_utils.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {
constexpr int previewLength = 600;

bool equalStrings(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Canonically equivalent strings are equal.
    return !a || a->normalized(QString::NormalizationForm_D) == b->normalized(QString::NormalizationForm_D);
}
} // namespace

QString rawValue(ClipKind kind)
{
    switch (kind) {
    case ClipKind::Text:
        return QStringLiteral("text");
    case ClipKind::Image:
        return QStringLiteral("image");
    case ClipKind::File:
        return QStringLiteral("file");
    }
    return {};
}

std::optional<ClipKind> clipKindFromRawValue(const QString &raw)
{
    for (const ClipKind kind : {ClipKind::Text, ClipKind::Image, ClipKind::File}) {
        if (raw == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

QString ClipItem::preview() const
{
    switch (kind) {
    case ClipKind::Text:
        return TextUtils::trimmedWhitespaceAndNewlines(
            TextUtils::characterPrefix(text.value_or(QString()), previewLength));
    case ClipKind::Image:
        return QStringLiteral("Image");
    case ClipKind::File: {
        QStringList names;
        for (const QUrl &url : fileURLs())
            names.append(QFileInfo(url.path()).fileName());
        if (names.size() == 1)
            return names.first();
        return QString::number(names.size()) + QStringLiteral(" files: ") + names.join(QStringLiteral(", "));
    }
    }
    return {};
}

QList<QUrl> ClipItem::fileURLs() const
{
    QList<QUrl> urls;
    if (kind != ClipKind::File || !text)
        return urls;
    // Split at "\n" scalars only; a CR LF pair is one character and no separator.
    QString piece;
    const auto flush = [&] {
        if (!piece.isEmpty())
            urls.append(QUrl::fromLocalFile(piece));
        piece.clear();
    };
    const QString &all = *text;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all.at(i);
        const bool crlf = c == QLatin1Char('\n') && i > 0 && all.at(i - 1) == QLatin1Char('\r');
        if (c == QLatin1Char('\n') && !crlf)
            flush();
        else
            piece.append(c);
    }
    flush();
    return urls;
}

bool ClipItem::operator==(const ClipItem &other) const
{
    return id == other.id && kind == other.kind && equalStrings(text, other.text)
        && equalStrings(imageName, other.imageName) && equalStrings(fingerprint, other.fingerprint)
        && equalStrings(sourceApp, other.sourceApp) && date == other.date && pinned == other.pinned
        && pinnedAt == other.pinnedAt && equalStrings(label, other.label)
        && equalStrings(labelColor, other.labelColor);
}

bool isValidImageName(const QString &name)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,64}\\.png")));
    return pattern.match(name).hasMatch();
}

QJsonObject toJson(const ClipItem &item)
{
    QJsonObject object {
        {QStringLiteral("id"), JsonFormat::uuidString(item.id)},
        {QStringLiteral("kind"), rawValue(item.kind)},
        {QStringLiteral("fingerprint"), item.fingerprint},
        {QStringLiteral("date"), JsonFormat::dateValue(item.date)},
        {QStringLiteral("pinned"), item.pinned},
    };
    const auto put = [&object](const char *key, const std::optional<QString> &value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    put("text", item.text);
    put("imageName", item.imageName);
    put("sourceApp", item.sourceApp);
    if (item.pinnedAt)
        object.insert(QStringLiteral("pinnedAt"), JsonFormat::dateValue(*item.pinnedAt));
    put("label", item.label);
    put("labelColor", item.labelColor);
    return object;
}

std::optional<ClipItem> clipItemFromJson(const QJsonValue &value)
{
    using namespace JsonFormat;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = uuidMember(object, QStringLiteral("id"));
    const auto kindText = stringMember(object, QStringLiteral("kind"));
    const auto kind = kindText ? clipKindFromRawValue(*kindText) : std::nullopt;
    const auto fingerprint = stringMember(object, QStringLiteral("fingerprint"));
    const auto date = dateMember(object, QStringLiteral("date"));
    const auto pinned = boolMember(object, QStringLiteral("pinned"));
    if (!id || !kind || !fingerprint || !date || !pinned)
        return std::nullopt;

    bool ok = true;
    ClipItem item;
    item.id = *id;
    item.kind = *kind;
    item.text = optionalString(object, QStringLiteral("text"), ok);
    item.imageName = optionalString(object, QStringLiteral("imageName"), ok);
    item.fingerprint = *fingerprint;
    item.sourceApp = optionalString(object, QStringLiteral("sourceApp"), ok);
    item.date = *date;
    item.pinned = *pinned;
    item.pinnedAt = optionalDate(object, QStringLiteral("pinnedAt"), ok);
    item.label = optionalString(object, QStringLiteral("label"), ok);
    item.labelColor = optionalString(object, QStringLiteral("labelColor"), ok);
    if (!ok || (item.imageName && !isValidImageName(*item.imageName)))
        return std::nullopt;
    return item;
}

QByteArray encodeHistory(const QList<ClipItem> &items)
{
    QJsonArray array;
    for (const ClipItem &item : items)
        array.append(toJson(item));
    return JsonFormat::serialize(array);
}

std::optional<QList<ClipItem>> decodeHistory(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<ClipItem> items;
    items.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (auto item = clipItemFromJson(element))
            items.append(std::move(*item));
    }
    return items;
}
