#pragma once

#include "platform/timestamp.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>
#include <optional>

// The user defaults: typed values under plain keys. Absent is distinct from every value,
// and a value stored with another type reads as absent.
class Defaults
{
public:
    virtual ~Defaults() = default;

    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

    std::optional<bool> boolValue(const QString &key) const;
    // The lenient reading of a stored flag: a number is true when not zero; a string when,
    // after blanks, a sign and zeros, it starts with Y, y, T, t or 1 to 9. Anything else,
    // or nothing, is false.
    bool boolReading(const QString &key) const;
    std::optional<qint64> intValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QStringList> stringListValue(const QString &key) const;
    std::optional<QByteArray> dataValue(const QString &key) const;
    std::optional<Timestamp> dateValue(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setData(const QString &key, const QByteArray &value);
    void setDate(const QString &key, Timestamp value);

    void remove(const QString &key);
    void removeDomain();

protected:
    // Called after every change with the whole domain.
    virtual void persist(const QJsonObject &values) { Q_UNUSED(values) }
    void load(const QJsonObject &values) { m_values = values; }

private:
    void set(const QString &key, const QJsonValue &value);
    std::optional<QJsonValue> tagged(const QString &key, const QString &tag) const;

    QJsonObject m_values;
};
