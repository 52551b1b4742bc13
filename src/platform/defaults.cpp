/*
 * Keeps typed settings in one JSON object in memory and passes the whole object to persist after a
 * change. Getters check the stored JSON type and give nullopt on a mismatch, without converting
 * between types. Setters go through set, which updates the object first so that persist sees the
 * new value. Byte arrays and dates travel as tagged one-member objects, which tagged unwraps.
 */
#include "platform/defaults.h"

#include "platform/json_format.h"

#include <QJsonArray>

namespace {
// Data and dates have no JSON type of their own; they are stored as one-member objects.
const QString dataTag = QStringLiteral("$data");
const QString dateTag = QStringLiteral("$date");
} // namespace

std::optional<bool> Defaults::boolValue(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

std::optional<qint64> Defaults::intValue(const QString &key) const
{
    return JsonFormat::integerMember(m_values, key);
}

std::optional<double> Defaults::doubleValue(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<QString> Defaults::stringValue(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<QStringList> Defaults::stringListValue(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isArray())
        return std::nullopt;
    // Lenient per element: one odd entry must not cost the others (the excluded applications).
    QStringList list;
    // An array without any strings gives an empty list, which is still distinct from an absent
    // key.
    for (const QJsonValue &element : value.toArray()) {
        if (element.isString())
            list.append(element.toString());
    }
    return list;
}

// Exactly one member is required, so {"$date": 12.5} yields 12.5 for the date tag, while an object
// with a second member, or with the other tag, reads as absent.
std::optional<QJsonValue> Defaults::tagged(const QString &key, const QString &tag) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (object.size() != 1 || !object.contains(tag))
        return std::nullopt;
    return object.value(tag);
}

std::optional<QByteArray> Defaults::dataValue(const QString &key) const
{
    const auto value = tagged(key, dataTag);
    if (!value || !value->isString())
        return std::nullopt;
    // Empty text gives an empty array, not an absent value. Characters outside the base64 alphabet
    // are skipped by Qt's default decoding.
    return QByteArray::fromBase64(value->toString().toLatin1());
}

std::optional<Timestamp> Defaults::dateValue(const QString &key) const
{
    const auto value = tagged(key, dateTag);
    if (!value || !value->isDouble())
        return std::nullopt;
    return Timestamp{value->toDouble()};
}

void Defaults::setBool(const QString &key, bool value)
{
    set(key, value);
}

void Defaults::setInt(const QString &key, qint64 value)
{
    set(key, static_cast<double>(value));
}

void Defaults::setDouble(const QString &key, double value)
{
    set(key, value);
}

void Defaults::setString(const QString &key, const QString &value)
{
    set(key, value);
}

void Defaults::setStringList(const QString &key, const QStringList &value)
{
    set(key, QJsonArray::fromStringList(value));
}

void Defaults::setData(const QString &key, const QByteArray &value)
{
    set(key, QJsonObject{{dataTag, QString::fromLatin1(value.toBase64())}});
}

void Defaults::setDate(const QString &key, Timestamp value)
{
    set(key, QJsonObject{{dateTag, value.seconds}});
}

// Persists even when the value equals the old one.
void Defaults::set(const QString &key, const QJsonValue &value)
{
    m_values.insert(key, value);
    persist(m_values);
}

void Defaults::remove(const QString &key)
{
    // Removing an absent key changes nothing, so persist is not called.
    if (m_values.contains(key)) {
        m_values.remove(key);
        persist(m_values);
    }
}

void Defaults::removeDomain()
{
    m_values = QJsonObject();
    persist(m_values);
}
