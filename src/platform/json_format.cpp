/*
 * Writes JSON values as compact text and reads members back by strict type. Writing runs through
 * appendValue(), which calls itself for arrays and objects and appends everything to one buffer.
 * Reading has two layers: the functions ending in "Member" give no value for a missing or a
 * mistyped member alike, while those starting with "optional" build on them and tell the two apart
 * through `ok`. That flag is only ever lowered, so a caller sets it to true before the first read
 * and can check it once after the last.
 */
#include "platform/json_format.h"

#include <QJsonArray>
#include <QJsonObject>
#include <array>
#include <charconv>
#include <cmath>

namespace JsonFormat {

namespace {

void appendEscapedUnit(QByteArray &out, char16_t unit)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(unit));
    out.append(buffer);
}

// Expects a code point from 0x80 up that is no surrogate; appendString() handles the others
// itself. The lead byte carries the top bits and each byte after it six more: U+20AC becomes E2 82
// AC.
void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
    }
    out.append(char(0x80 | (code & 0x3F)));
}

} // namespace

void appendString(QByteArray &out, const QString &text)
{
    out.append('"');
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '/':
            out.append("\\/");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (c < 0x20) {
                appendEscapedUnit(out, c);
            } else if (c < 0x80) {
                out.append(char(c));
            } else if (QChar::isHighSurrogate(c) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
                // The two halves make one code point of four bytes, and the second is then
                // skipped: D83D DE00 becomes U+1F600, written F0 9F 98 80.
                appendUtf8(out, QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
                ++i;
            } else if (QChar::isSurrogate(c)) {
                // UTF-8 cannot hold a lone half of a pair: its escape reads back as it was.
                appendEscapedUnit(out, c);
            } else {
                appendUtf8(out, c);
            }
        }
    }
    out.append('"');
}

void appendNumber(QByteArray &out, double number)
{
    // JSON has no notation for infinity or NaN; writing one would make the whole text unreadable.
    if (!std::isfinite(number)) {
        out.append("0");
        return;
    }
    // Whole numbers of this size convert to qint64 exactly and come out as plain digits: 1e6 is
    // written 1000000, where to_chars would give 1e+06. Negative zero becomes 0.
    if (std::trunc(number) == number && std::fabs(number) < 1e15) {
        out.append(QByteArray::number(static_cast<qint64>(number)));
        return;
    }
    // The shortest digits that read back as the same double, whatever the locale; the longest such
    // text has 24 characters.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

void appendValue(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    // Undefined has no JSON form; as null the text stays valid, and the optional readers take it
    // for absent.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.append("null");
        break;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double: {
        // Integers beyond a double's exact range were read exactly; write them back so.
        const double number = value.toDouble();
        // toInteger() falls back to 0 for a double that is no whole 64-bit number, such as 1e300,
        // which then goes to appendNumber(). The limit is 2^53, from where doubles skip integers:
        // 9007199254740993 held as an integer is written unchanged, while its double would give
        // 9007199254740992.
        const qint64 integer = value.toInteger(0);
        if (integer != 0 && std::fabs(number) >= 9007199254740992.0)
            out.append(QByteArray::number(integer));
        else
            appendNumber(out, number);
        break;
    }
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array: {
        out.append('[');
        bool first = true;
        for (const QJsonValue &element : value.toArray()) {
            if (!first)
                out.append(',');
            first = false;
            appendValue(out, element);
        }
        out.append(']');
        break;
    }
    case QJsonValue::Object: {
        out.append('{');
        // A named copy, so that begin() and end() belong to the same object. QJsonObject is sorted
        // by key, so members are written in that order and not as inserted.
        const QJsonObject object = value.toObject();
        bool first = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first)
                out.append(',');
            first = false;
            appendString(out, it.key());
            out.append(':');
            appendValue(out, it.value());
        }
        out.append('}');
        break;
    }
    }
}

QByteArray serialize(const QJsonValue &value)
{
    QByteArray out;
    appendValue(out, value);
    return out;
}

QString uuidString(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

namespace {
// The value of one digit, or -1 for any other character, which parseUuid() tests before it
// combines two of them.
int hexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<QUuid> parseUuid(const QString &text)
{
    // 8-4-4-4-12 hexadecimal digits, read by hand: canvases and histories hold thousands of ids.
    if (text.size() != 36)
        return std::nullopt;
    std::array<quint8, 16> bytes {};
    qsizetype at = 0;
    // A hyphen is due before the bytes 4, 6, 8 and 10. Sixteen bytes take 32 digits and 4 hyphens,
    // exactly the 36 characters checked above, so `at + 1` stays inside the text. A hyphen
    // anywhere else fails as a digit.
    for (quint8 &byte : bytes) {
        if (at == 8 || at == 13 || at == 18 || at == 23) {
            if (text[at] != QLatin1Char('-'))
                return std::nullopt;
            ++at;
        }
        const int high = hexDigit(text[at].unicode());
        const int low = hexDigit(text[at + 1].unicode());
        if (high < 0 || low < 0)
            return std::nullopt;
        byte = quint8(high << 4 | low);
        at += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()));
}

QJsonValue dateValue(Timestamp date)
{
    return date.seconds;
}

std::optional<QString> stringMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Numbers that Qt holds as integers count as doubles here too, and beyond 2^53 they may be
// rounded.
std::optional<double> numberMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<bool> boolMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

// A missing member, a non-string and a malformed UUID all look the same here; optionalUuid() tells
// the first from the others.
std::optional<QUuid> uuidMember(const QJsonObject &object, const QString &key)
{
    const auto text = stringMember(object, key);
    return text ? parseUuid(*text) : std::nullopt;
}

std::optional<Timestamp> dateMember(const QJsonObject &object, const QString &key)
{
    const auto number = numberMember(object, key);
    return number ? std::optional(Timestamp {*number}) : std::nullopt;
}

namespace {
bool isAbsent(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull();
}
} // namespace

// An absent member leaves `ok` as it was, so one flag can serve a run of reads: null gives no
// value and no error, while the number 5 gives no value and lowers `ok`.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key, bool &ok)
{
    if (isAbsent(object, key))
        return std::nullopt;
    const auto value = stringMember(object, key);
    ok = ok && value.has_value();
    return value;
}

std::optional<double> optionalNumber(const QJsonObject &object, const QString &key, bool &ok)
{
    if (isAbsent(object, key))
        return std::nullopt;
    const auto value = numberMember(object, key);
    ok = ok && value.has_value();
    return value;
}

std::optional<bool> optionalBool(const QJsonObject &object, const QString &key, bool &ok)
{
    if (isAbsent(object, key))
        return std::nullopt;
    const auto value = boolMember(object, key);
    ok = ok && value.has_value();
    return value;
}

std::optional<Timestamp> optionalDate(const QJsonObject &object, const QString &key, bool &ok)
{
    const auto number = optionalNumber(object, key, ok);
    return number ? std::optional(Timestamp {*number}) : std::nullopt;
}

std::optional<QUuid> optionalUuid(const QJsonObject &object, const QString &key, bool &ok)
{
    const auto text = optionalString(object, key, ok);
    if (!text)
        return std::nullopt;
    const auto uuid = parseUuid(*text);
    // A string that is no UUID is an error as well; a value that is no string has already lowered
    // `ok` in optionalString().
    ok = ok && uuid.has_value();
    return uuid;
}

std::optional<qint64> integerMember(const QJsonObject &object, const QString &key)
{
    const std::optional<double> number = numberMember(object, key);
    // The bound lies just below 2^53, so an accepted number cannot be a rounded neighbour, and the
    // cast cannot overflow: -9e15 passes, 2.5 and 9007199254740993 do not.
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number || std::fabs(*number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(*number);
}

} // namespace JsonFormat
