#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace UrlOpener {

// Opens the address with the desktop's opener program and tells the completion, on the main
// thread, whether it took the address: the opener ends with a failure when no program does,
// where QDesktopServices only learns whether the opener started.
void open(const QUrl &url, std::function<void(bool opened)> completion,
    const QString &opener = QStringLiteral("xdg-open"));

} // namespace UrlOpener
