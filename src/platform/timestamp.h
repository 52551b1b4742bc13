#pragma once

#include <QDateTime>
#include <compare>

// A point in time as seconds since 2001-01-01 00:00:00 UTC, the reference date of
// every date the system stores. A double keeps stored dates exact on a round trip.
struct Timestamp
{
    static constexpr double unixOffset = 978307200.0;

    double seconds = 0;

    static Timestamp fromUnixSeconds(double unixSeconds) { return {unixSeconds - unixOffset}; }
    static Timestamp fromDateTime(const QDateTime &dateTime);

    double unixSeconds() const { return seconds + unixOffset; }
    QDateTime toDateTime() const;
    Timestamp adding(double interval) const { return {seconds + interval}; }
    double since(Timestamp earlier) const { return seconds - earlier.seconds; }

    auto operator<=>(const Timestamp &) const = default;
};
