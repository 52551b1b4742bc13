/*
 * Turns the signed distance between two timestamps into words by trying units from the largest
 * down and taking the first that fits at least once. It works on elapsed seconds, not calendar
 * boundaries, so 25 hours back reads "yesterday" whatever the clock showed.
 */
#include "history-panel/relative_date.h"

#include <array>
#include <cmath>

namespace {

struct Unit
{
    double seconds;
    const char *singular;
    const char *plural;
    // The one-unit wording in the past and in the future, or none to count as usual.
    const char *lastOne;
    const char *nextOne;
};

constexpr double minute = 60;
constexpr double hour = 60 * minute;
constexpr double day = 24 * hour;

// Largest first; months and years are their calendar averages.
constexpr std::array<Unit, 7> units {{
    {365.2425 * day, "year", "years", "last year", "next year"},
    {365.2425 * day / 12, "month", "months", "last month", "next month"},
    {7 * day, "week", "weeks", "last week", "next week"},
    {day, "day", "days", "yesterday", "tomorrow"},
    {hour, "hour", "hours", nullptr, nullptr},
    {minute, "minute", "minutes", nullptr, nullptr},
    {1, "second", "seconds", nullptr, nullptr},
}};

} // namespace

QString relativeDateText(Timestamp date, Timestamp now)
{
    const double interval = date.since(now);
    const bool future = interval > 0;
    const double magnitude = std::fabs(interval);
    for (const Unit &unit : units) {
        // Rounds down: 13 days is 1.86 weeks, counts as 1 and reads "last week", while 90 seconds
        // back gives "1 minute ago".
        const auto count = qint64(std::floor(magnitude / unit.seconds));
        if (count < 1)
            continue;
        if (count == 1 && unit.lastOne)
            return QString::fromLatin1(future ? unit.nextOne : unit.lastOne);
        const QString amount
            = QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? unit.singular : unit.plural));
        return future ? QStringLiteral("in %1").arg(amount) : QStringLiteral("%1 ago").arg(amount);
    }
    // Reached when the distance is under one second in either direction.
    return QStringLiteral("now");
}
