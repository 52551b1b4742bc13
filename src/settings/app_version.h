#pragma once

#include <QString>

namespace AppVersion {
// The version and build number this build carries; empty when the build set none.
QString shortVersion();
QString buildNumber();
// "1.2 (345)", with "1.0" and "1" standing in for a missing part.
QString bundleVersionText(const QString &shortVersion, const QString &buildNumber);
QString bundleVersionText();
// "Version 1.2 (345)".
QString aboutVersionText();
} // namespace AppVersion
