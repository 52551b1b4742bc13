#pragma once

#include <QString>

// The Reduce Motion preference, read at the moment of each animated change. Linux has no
// system-wide switch every desktop honours, so it lives in the user defaults.
namespace ReduceMotion {
inline const QString key = QStringLiteral("reduceMotion");

bool isOn();
} // namespace ReduceMotion
