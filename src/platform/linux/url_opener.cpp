/*
 * Opens addresses through an external opener program and tells beforehand whether something is
 * there to take a scheme. canOpen searches the places that desktopHandlerPlaces collects, first
 * configuration folders, then application folders, then browsers, and stops at the first hit. It
 * reads files and looks up programs but starts none. open runs the opener as a process and reports
 * through the completion, either from the opener's exit or from Qt's own attempt when the opener
 * cannot start.
 */
#include "platform/linux/url_opener.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

// The browsers xdg-open tries, in its order, when no application is set for web addresses.
const QStringList fallbackBrowsers {QStringLiteral("x-www-browser"), QStringLiteral("firefox"),
    QStringLiteral("iceweasel"), QStringLiteral("seamonkey"), QStringLiteral("mozilla"),
    QStringLiteral("epiphany"), QStringLiteral("konqueror"), QStringLiteral("chromium"),
    QStringLiteral("chromium-browser"), QStringLiteral("google-chrome"), QStringLiteral("www-browser"),
    QStringLiteral("links2"), QStringLiteral("elinks"), QStringLiteral("links"), QStringLiteral("lynx"),
    QStringLiteral("w3m")};

// Reads at most 1 MiB (1 << 20 bytes) and searches it as plain bytes; a file that cannot be opened
// counts as not naming the type.
bool fileNames(const QString &path, const QByteArray &mimeType)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(1 << 20).contains(mimeType);
}

bool folderNames(const QString &applications, const QByteArray &mimeType)
{
    // The lists come first, as a hit there saves opening the desktop entries one by one.
    for (const char *list : {"mimeapps.list", "defaults.list", "mimeinfo.cache"})
        if (fileNames(applications + QLatin1Char('/') + QLatin1String(list), mimeType))
            return true;
    QDirIterator entries(
        applications, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext())
        if (fileNames(entries.next(), mimeType))
            return true;
    return false;
}

} // namespace

UrlOpener::HandlerPlaces UrlOpener::desktopHandlerPlaces()
{
    HandlerPlaces places;
    places.dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    places.configFolders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString browser = QProcessEnvironment::systemEnvironment().value(QStringLiteral("BROWSER"));
    // An entry may carry arguments, of which only the program is kept: "firefox %s:w3m" gives
    // firefox and w3m.
    for (const QString &program : browser.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        places.browsers.append(program.section(QLatin1Char(' '), 0, 0));
    places.browsers += fallbackBrowsers;
    return places;
}

bool UrlOpener::canOpen(const QString &scheme, const HandlerPlaces &places)
{
    const QByteArray mimeType = QByteArrayLiteral("x-scheme-handler/") + scheme.toLatin1();
    for (const QString &folder : places.configFolders)
        if (fileNames(folder + QStringLiteral("/mimeapps.list"), mimeType))
            return true;
    for (const QString &folder : places.dataFolders)
        if (folderNames(folder + QStringLiteral("/applications"), mimeType))
            return true;
    // One browser found on PATH, or at its absolute path, is enough, whatever the scheme.
    for (const QString &browser : places.browsers)
        if (!QStandardPaths::findExecutable(browser).isEmpty())
            return true;
    return false;
}

void UrlOpener::open(const QUrl &url, std::function<void(bool opened)> completion, const QString &opener)
{
    // Owned by nothing: an opener that runs the browser until it closes may outlive every window.
    auto *process = new QProcess();
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // QProcess would otherwise buffer output that nobody reads for as long as the opener runs.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(
        process, &QProcess::finished, process, [process, completion](int code, QProcess::ExitStatus status) {
            completion(status == QProcess::NormalExit && code == 0);
            process->deleteLater();
        });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, url, completion](QProcess::ProcessError error) {
            // A crash is also followed by finished, which reports it. After FailedToStart finished
            // does not come, so this handler has to call the completion and delete the process
            // itself.
            if (error != QProcess::FailedToStart)
                return;
            // Without the opener, Qt still tries the browsers it knows.
            completion(QDesktopServices::openUrl(url));
            process->deleteLater();
        });
    process->start();
}
