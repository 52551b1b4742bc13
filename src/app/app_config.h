#pragma once

#include <QString>

namespace AppConfig {
// The maker's support page, opened by the Help menu.
inline const QString supportPage = QStringLiteral("https://tavelko.quorint.com/support/");
} // namespace AppConfig
