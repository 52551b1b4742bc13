#pragma once

#include <QString>

namespace AppConfig {
// The maker's web site; its pages sit under it.
inline const QString makerSite = QStringLiteral("https://tavelko.quorint.com/");
// The maker's support page, opened by the Help menu.
inline const QString supportPage = makerSite + QStringLiteral("support/");
} // namespace AppConfig
