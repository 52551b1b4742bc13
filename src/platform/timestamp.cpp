/*
 * Converts to and from Qt date-times by way of Unix time, in whole milliseconds.
 */
#include "platform/timestamp.h"

#include <cmath>

Timestamp Timestamp::fromDateTime(const QDateTime &dateTime)
{
    return fromUnixSeconds(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Timestamp::toDateTime() const
{
    // Rounds to the nearest millisecond, since a double can fall just below the whole one: 1.9999
    // gives 2, not 1.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(unixSeconds() * 1000.0)), Qt::UTC);
}
