/*
 * Turns two compile-time string macros into the version texts, each fuller text built from the
 * simpler one.
 */
#include "settings/app_version.h"

QString AppVersion::shortVersion()
{
    return QStringLiteral(TAVELKO_VERSION);
}

QString AppVersion::buildNumber()
{
    return QStringLiteral(TAVELKO_BUILD_NUMBER);
}

// Each part falls back on its own: an empty version with build "7" gives "1.0 (7)".
QString AppVersion::bundleVersionText(const QString &shortVersion, const QString &buildNumber)
{
    return (shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion) + QStringLiteral(" (")
        + (buildNumber.isEmpty() ? QStringLiteral("1") : buildNumber) + QLatin1Char(')');
}

QString AppVersion::bundleVersionText()
{
    return bundleVersionText(shortVersion(), buildNumber());
}

QString AppVersion::aboutVersionText()
{
    return QStringLiteral("Version ") + bundleVersionText();
}
