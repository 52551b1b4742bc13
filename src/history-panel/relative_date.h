#pragma once

#include "platform/timestamp.h"

#include <QString>

// An English relative date with named days and written-out units: "now", "5 minutes ago",
// "yesterday", "last week", "in 2 hours". The largest whole unit of the interval is used.
QString relativeDateText(Timestamp date, Timestamp now);
