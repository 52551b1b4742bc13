#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace UrlOpener {

// Opens the address with the desktop's opener program and tells the completion, on the main
// thread, whether it took the address: the opener ends with a failure when no program does,
// where QDesktopServices only learns whether the opener started.
void open(const QUrl &url, std::function<void(bool opened)> completion,
    const QString &opener = QStringLiteral("xdg-open"));

// Whether anything here can open addresses of the scheme: an application whose desktop entry or
// an association list names "x-scheme-handler/<scheme>", the browser in $BROWSER, or one of the
// browsers the opener falls back to. The opener walks the same places in shell and, on a desktop
// with many applications, takes seconds to fail; this reads them at once.
struct HandlerPlaces
{
    QStringList dataFolders; // each holds "applications"
    QStringList configFolders; // each may hold "mimeapps.list"
    QStringList browsers; // $BROWSER's programs, then the fallbacks, by name or path
};
HandlerPlaces desktopHandlerPlaces();
bool canOpen(const QString &scheme, const HandlerPlaces &places);

} // namespace UrlOpener
