#pragma once

#include "platform/timestamp.h"

#include <QByteArray>
#include <QJsonValue>
#include <QUuid>
#include <optional>

// The rules every data file of the system follows: compact JSON with "/" escaped as "\/",
// upper-case UUIDs (read in either case) and dates as seconds since 2001-01-01.
namespace JsonFormat {

QByteArray serialize(const QJsonValue &value);
// The pieces of serialize, for writers that stream their own records.
void appendValue(QByteArray &out, const QJsonValue &value);
void appendString(QByteArray &out, const QString &text);
// A non-finite number is written as 0; callers that must refuse one check first.
void appendNumber(QByteArray &out, double number);

QString uuidString(const QUuid &uuid);
// Only the plain 8-4-4-4-12 form, in either case.
std::optional<QUuid> parseUuid(const QString &text);

QJsonValue dateValue(Timestamp date);

// Strict readers: a member of the wrong type gives no value.
std::optional<QString> stringMember(const QJsonObject &object, const QString &key);
std::optional<double> numberMember(const QJsonObject &object, const QString &key);
std::optional<bool> boolMember(const QJsonObject &object, const QString &key);
std::optional<QUuid> uuidMember(const QJsonObject &object, const QString &key);
std::optional<Timestamp> dateMember(const QJsonObject &object, const QString &key);

// An optional member is absent when missing or null; a present value of the wrong type
// is an error, reported through `ok`.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key, bool &ok);
std::optional<double> optionalNumber(const QJsonObject &object, const QString &key, bool &ok);
std::optional<bool> optionalBool(const QJsonObject &object, const QString &key, bool &ok);
std::optional<Timestamp> optionalDate(const QJsonObject &object, const QString &key, bool &ok);
std::optional<QUuid> optionalUuid(const QJsonObject &object, const QString &key, bool &ok);

// A number member that is a whole number JSON holds exactly (within 9e15 of zero).
std::optional<qint64> integerMember(const QJsonObject &object, const QString &key);

} // namespace JsonFormat
