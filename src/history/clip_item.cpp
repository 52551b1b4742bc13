/*
 * Turns history entries into JSON and back, and derives titles, file URLs and equality from an
 * entry's fields. Writing goes from encodeHistory through toJson to the serializer. Reading goes
 * the other way: decodeHistory parses the bytes and passes each object to itemFromObject, which
 * matches keys, checks types and returns a finished item or nothing. The keys in toJson and in the
 * table of memberNamed must stay equal, or written members are not read back. Nothing here keeps
 * state between calls.
 */
#include "history/clip_item.h"

#include "platform/json_format.h"
#include "platform/text_utils.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>

namespace {
constexpr int previewLength = 600;

// Absent and empty differ: no value against "" is false, two absent values are true. With both
// present, "é" as one code point equals "e" followed by a combining accent, because both decompose
// to the same sequence.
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

// Asks rawValue for each kind, so the names stored in the history file stand in one place. A new
// kind must join this list too, or its items are written but not read back. The comparison is
// case-sensitive: "Text" yields no value.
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
        // A text of "/tmp/a.txt" gives "a.txt"; two such paths give "2 files: a.txt, b.txt". An
        // item without paths gives a count of 0 and no names.
        if (names.size() == 1)
            return names.first();
        return QString::number(names.size()) + QStringLiteral(" files: ") + names.join(QStringLiteral(", "));
    }
    }
    return {};
}

// Reverses the join in HistoryStore::addFiles, which keeps the paths in the text field. Other
// kinds, and a file item without text, give an empty list.
QList<QUrl> ClipItem::fileURLs() const
{
    QList<QUrl> urls;
    if (kind != ClipKind::File || !text)
        return urls;
    // Split at "\n" scalars only; a CR LF pair is one character and no separator.
    QString piece;
    // Empty pieces are skipped, so doubled or trailing separators and an empty text add no URL.
    const auto flush = [&] {
        if (!piece.isEmpty())
            urls.append(QUrl::fromLocalFile(piece));
        piece.clear();
    };
    const QString &all = *text;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all.at(i);
        // Looks back one character: in "/a\r\n/b\n/c" the first newline follows a carriage return
        // and stays in the piece, the second splits, giving "/a\r\n/b" and "/c".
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

bool isValidImageName(QStringView name)
{
    // [A-Za-z0-9_-]{1,64} then ".png", checked by hand: every history and canvas entry is.
    const QLatin1StringView suffix(".png");
    // The length before ".png": 5 - 4 = 1 for "a.png", which passes, and 0 for ".png", which
    // fails. Names shorter than the suffix go negative and are refused before begin() + stem is
    // formed.
    const qsizetype stem = name.size() - suffix.size();
    if (stem < 1 || stem > 64 || !name.endsWith(suffix))
        return false;
    return std::all_of(name.begin(), name.begin() + stem, [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
            || u == '-';
    });
}

// An absent optional is left out of the object, not written as null; itemFromObject takes either
// form as absent. The five members set at once are the ones it requires.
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

namespace {

enum class Member {
    Id,
    Kind,
    Text,
    ImageName,
    Fingerprint,
    SourceApp,
    Date,
    Pinned,
    PinnedAt,
    Label,
    LabelColor
};

// Unknown keys give no value, and itemFromObject passes over them, so an extra member does not
// cost the item. A new member needs an entry here, in the enum and in the switch, and in
// isOptional if it may be missing.
std::optional<Member> memberNamed(const QString &key)
{
    static constexpr std::pair<QLatin1StringView, Member> names[] {{QLatin1StringView("id"), Member::Id},
        {QLatin1StringView("kind"), Member::Kind}, {QLatin1StringView("text"), Member::Text},
        {QLatin1StringView("imageName"), Member::ImageName},
        {QLatin1StringView("fingerprint"), Member::Fingerprint},
        {QLatin1StringView("sourceApp"), Member::SourceApp}, {QLatin1StringView("date"), Member::Date},
        {QLatin1StringView("pinned"), Member::Pinned}, {QLatin1StringView("pinnedAt"), Member::PinnedAt},
        {QLatin1StringView("label"), Member::Label}, {QLatin1StringView("labelColor"), Member::LabelColor}};
    for (const auto &[name, member] : names) {
        if (key == name)
            return member;
    }
    return std::nullopt;
}

// Missing or null, these leave the field absent.
bool isOptional(Member member)
{
    return member == Member::Text || member == Member::ImageName || member == Member::SourceApp
        || member == Member::PinnedAt || member == Member::Label || member == Member::LabelColor;
}

bool readString(QJsonValueConstRef value, std::optional<QString> &out)
{
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool readDate(QJsonValueConstRef value, std::optional<Timestamp> &out)
{
    if (!value.isDouble())
        return false;
    out = Timestamp {value.toDouble()};
    return true;
}

// One pass over the members: looking each key up costs more than the parse of the file.
std::optional<ClipItem> itemFromObject(const QJsonObject &object)
{
    ClipItem item;
    // Kept outside the item, whose own fields are not optional and so could not show that the
    // member never came.
    std::optional<QString> fingerprint;
    std::optional<Timestamp> date;
    bool hasId = false;
    bool hasKind = false;
    bool hasPinned = false;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const std::optional<Member> member = memberNamed(it.key());
        if (!member)
            continue;
        const QJsonValueConstRef field = it.value();
        if (field.isNull() && isOptional(*member))
            continue;
        bool ok = true;
        switch (*member) {
        case Member::Id: {
            const auto id = field.isString() ? JsonFormat::parseUuid(field.toString()) : std::nullopt;
            // One assignment sets both flags. The null id put in next never leaves this function,
            // since a false ok returns no value.
            ok = hasId = id.has_value();
            item.id = id.value_or(QUuid());
            break;
        }
        case Member::Kind: {
            const auto kind = field.isString() ? clipKindFromRawValue(field.toString()) : std::nullopt;
            ok = hasKind = kind.has_value();
            item.kind = kind.value_or(ClipKind::Text);
            break;
        }
        case Member::Text:
            ok = readString(field, item.text);
            break;
        case Member::ImageName:
            // The order matters: the name is dereferenced only once readString has filled it.
            ok = readString(field, item.imageName) && isValidImageName(*item.imageName);
            break;
        case Member::Fingerprint:
            ok = readString(field, fingerprint);
            break;
        case Member::SourceApp:
            ok = readString(field, item.sourceApp);
            break;
        case Member::Date:
            ok = readDate(field, date);
            break;
        case Member::Pinned:
            ok = hasPinned = field.isBool();
            item.pinned = field.toBool();
            break;
        case Member::PinnedAt:
            ok = readDate(field, item.pinnedAt);
            break;
        case Member::Label:
            ok = readString(field, item.label);
            break;
        case Member::LabelColor:
            ok = readString(field, item.labelColor);
            break;
        }
        // One bad member rejects the whole item, optional ones included: a label of 5 is refused,
        // while a label of null is skipped above.
        if (!ok)
            return std::nullopt;
    }
    if (!hasId || !hasKind || !fingerprint || !date || !hasPinned)
        return std::nullopt;
    item.fingerprint = std::move(*fingerprint);
    item.date = *date;
    return item;
}

} // namespace

std::optional<ClipItem> clipItemFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    return itemFromObject(value.toObject());
}

QByteArray encodeHistory(const QList<ClipItem> &items)
{
    QJsonArray array;
    for (const ClipItem &item : items)
        array.append(toJson(item));
    return JsonFormat::serialize(array);
}

// No value and an empty list mean different things to HistoryStore::load: "[]" decodes to an empty
// history, while broken JSON or an object at the top makes it set the file aside.
std::optional<QList<ClipItem>> decodeHistory(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<ClipItem> items;
    items.reserve(array.size());
    for (const QJsonValueConstRef element : array) {
        if (!element.isObject())
            continue;
        if (auto item = itemFromObject(element.toObject()))
            items.append(std::move(*item));
    }
    return items;
}
