#pragma once

#include "platform/timestamp.h"

#include <optional>

struct statx;

namespace FileTimes {
// When the file was created: its birth time where the file system keeps one, else its last
// modification. Absent only when the file cannot be examined at all.
std::optional<Timestamp> creationDate(const QString &path);
// The same choice made on what statx reported.
std::optional<Timestamp> creationDate(const struct statx &info);
} // namespace FileTimes
